/*
 * Formats numbers as decimal text in two ways. ShortDecimalText tries the scales 10^k for k from 0
 * to 20 and takes the first one where the rounded scaled value divides back to exactly v, then
 * writes the digits from the end; ShortestDoubleText falls back to std::to_chars when it finds
 * none. FixedPointText parses a decimal string into TDecimalDigits (0.Digits × 10^Point), rounds
 * on the digit string itself, and rounds again from the parsed digits, with fewer decimals, until
 * the text fits the width.
 */
#include "core/DecimalText.h"

#include <algorithm>
#include <charconv>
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
    // This negated form also rejects NaN, since every comparison with NaN is false.
    if (!(a >= 1e-5 && a < 1e15)) return 0;
    // The smallest k comes first, so the first match has the fewest fraction digits. For 0.1, k=0
    // gives digits 0 and is skipped; k=1 gives 1, and 1/10 == 0.1, so the answer is "0.1".
    for (int k = 0; k < static_cast<int>(std::size(kScale)); ++k) {
        const double scaled = a * kScale[k];
        if (scaled >= 1e15) return 0;
        // Exact below 2^52, so this rounds to the nearest integer.
        int64_t digits = static_cast<int64_t>(scaled + 0.5);
        if (digits >= kTen[15]) return 0;
        // The division must give back exactly a, proving that the decimal digits/10^k reads back
        // as v.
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
        // For an integer, trailing zeros do not count: 1200 gives count 4 and significant 2.
        if (fraction == 0)
            for (int64_t d = digits; d % 10 == 0 && significant > 1; d /= 10)
                --significant;
        // Digits from the last one back, with "0." before a pure fraction.
        const int length = (v < 0) + std::max(count - fraction, 1) + (fraction > 0 ? fraction + 1 : 0);
        // Writes from the end backwards. For -12.5: digits 125, fraction 1, count 3, length 1 + 2
        // + 2 = 5, giving "-12.5".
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

std::string ShortestDoubleText(double v) {
    char buf[64];
    int significant = 0;
    if (int n = ShortDecimalText(v, buf, significant)) return std::string(buf, static_cast<size_t>(n));
    // The fallback is the shortest form of std::to_chars, which may use an exponent.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

namespace {

// A number as its significant digits: value = 0.Digits x 10^Point, Digits
// without leading or trailing zeros (empty for zero).
struct TDecimalDigits {
    bool Negative = false;
    // "12.5" is stored as Digits "125" with Point 2; "0.0012" as Digits "12" with Point -2.
    std::string Digits;
    long Point = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Trims spaces and tabs, then accepts an optional sign, digits with at most one point, and an
// optional exponent; any other character leaves i short of n and fails.
bool ParseDecimal(std::string_view s, TDecimalDigits& d) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    size_t i = 0;
    const size_t n = s.size();
    d = TDecimalDigits();
    if (i < n && (s[i] == '+' || s[i] == '-')) d.Negative = s[i++] == '-';
    // pointAt is the number of digits seen before the point. leadingZeros counts every zero before
    // the first nonzero digit, including zeros after the point. For "0.0012": count 5, pointAt 1,
    // leadingZeros 3, Point = 1 - 3 = -2.
    long pointAt = -1, count = 0, leadingZeros = 0;
    bool any = false;
    for (; i < n && (IsDigit(s[i]) || s[i] == '.'); ++i) {
        if (s[i] == '.') {
            if (pointAt >= 0) return false;
            pointAt = count;
            continue;
        }
        any = true;
        if (d.Digits.empty() && s[i] == '0') {
            ++leadingZeros;
        } else {
            d.Digits += s[i];
        }
        ++count;
    }
    // A lone sign or point has no digit and fails.
    if (!any) return false;
    long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
        // "1e" and "1e-" fail; a letter after the 'e' fails later at the i != n check.
        if (i >= n) return false;
        for (; i < n && IsDigit(s[i]); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 100000000L); // far beyond any field
        if (negativeExponent) exponent = -exponent;
    }
    if (i != n) return false;
    d.Point = (pointAt < 0 ? count : pointAt) - leadingZeros + exponent;
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    // Any zero, including "-0", becomes the unsigned zero, so it prints as "0".
    if (d.Digits.empty()) d = TDecimalDigits();
    return true;
}

// Rounds to `decimals` fraction digits, half away from zero; true when a
// digit went.
bool RoundTo(TDecimalDigits& d, long decimals) {
    // For 12.345 (Digits "12345", Point 2) with 2 decimals, keep is 4; the cut digit '5' rounds
    // up, giving "1235", which is 12.35.
    const long keep = d.Point + decimals; // digits that stay
    if (keep >= static_cast<long>(d.Digits.size())) return false;
    // A negative keep means the value is below half of the smallest kept unit: 0.0009 with 2
    // decimals has Point -3, keep -1, and becomes 0. With keep 0, 0.005 rounds up to 0.01 through
    // the carry path.
    if (keep < 0) {
        d = TDecimalDigits();
        return true;
    }
    const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        size_t k = d.Digits.size();
        // The carry runs through trailing nines; when all digits are nines, a leading '1' is added
        // and the point moves. 9.99 with 1 decimal becomes Digits "1", Point 2, which is 10.
        while (k > 0 && d.Digits[k - 1] == '9')
            d.Digits[--k] = '0';
        if (k > 0) {
            ++d.Digits[k - 1];
        } else {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Point;
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty()) d = TDecimalDigits();
    return true;
}

long FractionDigits(const TDecimalDigits& d) {
    return std::max(static_cast<long>(d.Digits.size()) - d.Point, 0L);
}

// Sign and integer digits ("0" for a pure fraction).
long IntegerLength(const TDecimalDigits& d) {
    // -0.5 gives 1 + 1 = 2 for "-0".
    return (d.Negative ? 1 : 0) + std::max(d.Point, 1L);
}

} // namespace

TFixedPoint FixedPointText(std::string_view number, int width, int decimals, std::string& out,
                           int* keptDecimals) {
    TDecimalDigits given;
    if (!ParseDecimal(number, given)) return fpNotANumber;
    // Negative decimals are treated as 0.
    long kept = std::max(decimals, 0);
    TDecimalDigits d = given;
    bool rounded = RoundTo(d, kept);
    // Rounding up can lengthen the integer part (9.99 becomes 10), so every pass checks the width
    // again. "123.456" with width 5 and 4 decimals: 3 + 1 + 3 > 5, so kept becomes 1, giving
    // "123.5", which fits.
    for (;;) {
        const long integerLength = IntegerLength(d);
        if (integerLength > width) return fpTooWide;
        const long fraction = FractionDigits(d);
        if (fraction == 0 || integerLength + 1 + fraction <= width) break;
        // Rounded again from the given digits: rounding twice can differ.
        kept = std::max(width - integerLength - 1, 0L);
        d = given;
        RoundTo(d, kept);
        rounded = true;
    }
    if (keptDecimals) *keptDecimals = static_cast<int>(kept);
    out.clear();
    if (d.Negative) out += '-';
    const long size = static_cast<long>(d.Digits.size());
    // With Point at or below 0 the integer part is "0". Otherwise zeros pad a Point beyond the
    // digit count: "1e3" is Digits "1", Point 4, giving "1000".
    if (d.Point <= 0) {
        out += '0';
    } else {
        out.append(d.Digits, 0, static_cast<size_t>(std::min(d.Point, size)));
        if (d.Point > size) out.append(static_cast<size_t>(d.Point - size), '0');
    }
    // A negative Point puts zeros after the point: 0.0012 gives "0." + "00" + "12".
    if (size > d.Point) {
        out += '.';
        if (d.Point < 0) out.append(static_cast<size_t>(-d.Point), '0');
        out.append(d.Digits, static_cast<size_t>(std::max(d.Point, 0L)), std::string::npos);
    }
    return rounded ? fpRounded : fpExact;
}

} // namespace velmora
