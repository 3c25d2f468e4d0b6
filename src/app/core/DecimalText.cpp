/*
 * Writes a double as the plain decimal text with the fewest fraction digits that gives back the
 * same value, for magnitudes from 1e-5 up to below 1e15, and returns the length written (0 when no
 * such text is found). It tries 0, 1, 2, ... fraction digits and takes the first count whose
 * rounded, scaled integer, divided back by the scale, equals the value exactly.
 */
#include "app/core/DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace velmora {

int ShortDecimalText(double v, char* out, int& significant) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                        1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    static constexpr uint64_t kTen[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                                        10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                                        100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                                        100000000000000ULL, 1000000000000000ULL};
    const double a = std::fabs(v);
    if (!(a >= 1e-5 && a < 1e15)) return 0;
    for (int k = 0; k < static_cast<int>(std::size(kScale)); ++k) {
        const double m = std::nearbyint(a * kScale[k]);
        if (m >= 1e15) return 0;
        // Example: 12.5 rounds to 12 at k=0 (12 != 12.5) and to 125 at k=1, which divides back
        // exactly: digits 125, fraction 1, text "12.5", significant 3.
        if (m == 0 || m / kScale[k] != a) continue;
        uint64_t digits = static_cast<uint64_t>(m);
        int fraction = k;
        while (fraction > 0 && digits % 10 == 0) {
            digits /= 10;
            --fraction;
        }
        char* p = out;
        if (v < 0) *p++ = '-';
        p = std::to_chars(p, out + 24, digits / kTen[fraction]).ptr;
        if (fraction > 0) {
            *p++ = '.';
            uint64_t rest = digits % kTen[fraction];
            for (int i = fraction - 1; i >= 0; --i, rest /= 10) p[i] = static_cast<char>('0' + rest % 10);
            p += fraction;
        }
        significant = 0;
        for (uint64_t d = digits; d > 0; d /= 10) ++significant;
        if (fraction == 0)
            for (uint64_t d = digits; d % 10 == 0 && significant > 1; d /= 10) --significant;
        return static_cast<int>(p - out);
    }
    return 0;
}

} // namespace velmora
