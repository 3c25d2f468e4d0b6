#include "core/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace velmora {

int ShortDecimalText(double v, char* out, int& significant) {
    static constexpr double kScale[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                        1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    static constexpr int64_t kTen[] = {1LL,
                                       10LL,
                                       100LL,
                                       1000LL,
                                       10000LL,
                                       100000LL,
                                       1000000LL,
                                       10000000LL,
                                       100000000LL,
                                       1000000000LL,
                                       10000000000LL,
                                       100000000000LL,
                                       1000000000000LL,
                                       10000000000000LL,
                                       100000000000000LL,
                                       1000000000000000LL,
                                       10000000000000000LL};
    const double a = std::fabs(v);
    if (!(a >= 1e-5 && a < 1e15)) return 0;
    for (int k = 0; k < static_cast<int>(std::size(kScale)); ++k) {
        const double scaled = a * kScale[k];
        if (scaled >= 1e15) return 0;
        // Exact below 2^52, so this rounds to the nearest integer.
        int64_t digits = static_cast<int64_t>(scaled + 0.5);
        if (digits >= kTen[15]) return 0;
        if (digits == 0 || static_cast<double>(digits) / kScale[k] != a) continue;
        int fraction = k;
        while (fraction > 0 && digits % 10 == 0) {
            digits /= 10;
            --fraction;
        }
        int count = 1;
        while (digits >= kTen[count])
            ++count;
        significant = count;
        if (fraction == 0)
            for (int64_t d = digits; d % 10 == 0 && significant > 1; d /= 10)
                --significant;
        // Digits from the last one back, with "0." before a pure fraction.
        const int length = (v < 0) + std::max(count - fraction, 1) + (fraction > 0 ? fraction + 1 : 0);
        char* p = out + length;
        for (int i = 0; i < fraction; ++i, digits /= 10)
            *--p = static_cast<char>('0' + digits % 10);
        if (fraction > 0) *--p = '.';
        do {
            *--p = static_cast<char>('0' + digits % 10);
            digits /= 10;
        } while (digits > 0);
        if (v < 0) *--p = '-';
        return length;
    }
    return 0;
}

} // namespace velmora
