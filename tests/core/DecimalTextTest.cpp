/*
 * These tests check two decimal formatters. ShortDecimalText writes a double into a small buffer
 * only when it can give the shortest fixed form quickly, returning the length and the count of
 * significant digits, or 0 to leave the value to the general conversion. A random test checks that
 * any answer it gives equals std::to_chars fixed output. FixedPointText turns number text into a
 * fixed-point string for a field of given width and decimals and reports whether the result is
 * exact, rounded, too wide or not a number. Table cases and a 128-bit integer reference check its
 * half-away-from-zero rounding.
 */
#include "core/DecimalText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

using namespace velmora;

namespace {

// The shortest fixed form, which the fast text must equal whenever it answers.
std::string Shortest(double v) {
    // 400 characters hold the fixed form of every value the random test makes: nonzero magnitudes
    // lie between about 1e-21 and 1e17.
    char buf[400];
    // to_chars returns a pointer just past the last character written, so the string is built from
    // buf up to that pointer.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr);
}

} // namespace

TEST(DecimalText, ShortDecimalsAndTheirDigitCounts) {
    struct Case {
        double Value;
        const char* Text; // nullptr: left to the general conversion
        int Significant;
    };
    // The cases mark the edges: 999999999999999 (15 digits) is answered but 1e15 is not, and
    // 0.00001 is answered but 0.000009 is not. Trailing integer zeros do not count as significant,
    // so 1200 gives 2. Values with a long shortest form, such as 1.0/3, return 0.
    const Case cases[] = {
        {1234.56, "1234.56", 6},
        {-0.5, "-0.5", 1},
        {0.00001, "0.00001", 1},
        {0.1 + 0.2, nullptr, 0}, // 0.30000000000000004
        {1200, "1200", 2},
        {100000000000000, "100000000000000", 1},
        {999999999999999, "999999999999999", 15},
        {0.000009, nullptr, 0},
        {1e15, nullptr, 0},
        {1.0 / 3, nullptr, 0},
        {123456.7890123, "123456.7890123", 13},
        {-42, "-42", 2},
    };
    for (const Case& c : cases) {
        char buf[24];
        // Starts at -1 so a case whose digit count is never written fails the comparison.
        int significant = -1;
        int n = ShortDecimalText(c.Value, buf, significant);
        // A null Text means the fast path must decline by returning 0. The buffer and the digit
        // count are then not checked.
        if (!c.Text) {
            EXPECT_EQ(n, 0) << c.Value;
            continue;
        }
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.Text);
        EXPECT_EQ(significant, c.Significant) << c.Text;
    }
}

TEST(DecimalText, AgreesWithTheShortestFormOnRandomDecimalsAndNeighbours) {
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 200000; ++i) {
        // digits runs from 1 to 17, so m is a random integer below 10^digits.
        const int digits = 1 + static_cast<int>(random() % 17);
        const double m = static_cast<double>(random() % static_cast<uint64_t>(std::pow(10.0, digits)));
        // Dividing by a power of ten from 10^0 to 10^21 gives a value with a short decimal form.
        const double decimal = m / std::pow(10.0, static_cast<double>(random() % 22));
        // The negation and the two neighbouring doubles are tried as well. The neighbours only lie
        // near the short decimal, so the fast path must not answer them with its short text.
        for (double v : {decimal, -decimal, std::nextafter(decimal, 0.0), std::nextafter(decimal, 1e300)}) {
            char buf[24];
            int significant;
            // Only answered values are compared; returning 0 is always accepted here.
            if (int n = ShortDecimalText(v, buf, significant)) {
                ASSERT_EQ(std::string(buf, static_cast<size_t>(n)), Shortest(v)) << v;
            }
        }
    }
}

TEST(DecimalText, FixedPointTextForNumberFields) {
    struct Case {
        const char* Number;
        int Width, Decimals;
        TFixedPoint Result;
        const char* Text;
    };
    // Width counts every character of the result, including the sign, the leading zero and the
    // point, but not a plus sign. "-922337203685477.5808" needs 21 characters at 4 decimals, so
    // width 20 leaves 3 decimals and gives "-922337203685477.581". Trailing fraction zeros and the
    // sign of a rounded zero are dropped. Exponents far outside the double range still give "0" or
    // fpTooWide.
    const Case cases[] = {
        {"12.50", 10, 2, fpExact, "12.5"},
        {"  -3 ", 10, 0, fpExact, "-3"},
        {"+7", 3, 0, fpExact, "7"},
        {"0.0001", 20, 4, fpExact, "0.0001"},
        {".5", 5, 1, fpExact, "0.5"},
        {"5.", 5, 1, fpExact, "5"},
        {"-0.000", 5, 1, fpExact, "0"},
        {"1e3", 5, 0, fpExact, "1000"},
        {"1.5E-3", 10, 4, fpExact, "0.0015"},
        {"922337203685477.5807", 20, 4, fpExact, "922337203685477.5807"},
        {"99999999999999.9999", 19, 4, fpExact, "99999999999999.9999"},
        {"123456789012.3456", 20, 4, fpExact, "123456789012.3456"},
        // Half away from zero, on the decimal digits.
        {"2.675", 10, 2, fpRounded, "2.68"},
        {"-2.675", 10, 2, fpRounded, "-2.68"},
        {"0.125", 10, 2, fpRounded, "0.13"},
        {"0.9999", 10, 3, fpRounded, "1"},
        {"-0.0049", 10, 2, fpRounded, "0"},
        {"0.005", 10, 2, fpRounded, "0.01"},
        {"1.4012984643248171e-45", 20, 6, fpRounded, "0"},
        {"1e-100000000000", 20, 6, fpRounded, "0"},
        // The width leaves fewer decimals, rounded once from the given digits.
        {"-922337203685477.5808", 20, 4, fpRounded, "-922337203685477.581"},
        {"0.045", 4, 2, fpRounded, "0.05"},
        {"0.045", 3, 2, fpRounded, "0"},
        {"999.96", 4, 2, fpRounded, "1000"},
        // Integer digits that do not fit, and what is not a number.
        {"999.96", 3, 2, fpTooWide, nullptr},
        {"-100", 3, 0, fpTooWide, nullptr},
        {"1e308", 20, 8, fpTooWide, nullptr},
        {"1e999999999999", 20, 8, fpTooWide, nullptr},
        {"", 5, 0, fpNotANumber, nullptr},
        {"-", 5, 0, fpNotANumber, nullptr},
        {"1.2.3", 5, 0, fpNotANumber, nullptr},
        {"1e", 5, 0, fpNotANumber, nullptr},
        {"1 000", 5, 0, fpNotANumber, nullptr},
        {"inf", 5, 0, fpNotANumber, nullptr},
        {"0x1A", 5, 0, fpNotANumber, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Number);
        // Text is compared only when the case expects one. For fpTooWide and fpNotANumber the
        // output is not checked.
        std::string out = "untouched";
        EXPECT_EQ(FixedPointText(c.Number, c.Width, c.Decimals, out), c.Result);
        if (c.Text) {
            EXPECT_EQ(out, c.Text);
        }
    }
}

TEST(DecimalText, FixedPointRoundingAgreesWithIntegerArithmetic) {
    // m / 10^k rounded to d decimals, half away from zero, with 128-bit
    // integers as the reference.
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        // Up to 27 digits go past 64 bits but fit in __int128, since 10^27 is below 2^127.
        const int digits = 1 + static_cast<int>(random() % 27);
        __int128 m = 0;
        for (int k = 0; k < digits; ++k)
            m = m * 10 + static_cast<int>(random() % 10);
        const bool negative = random() % 2;
        // k is the number of decimals written in the text (0 to 29), and d is the number of
        // decimals asked for (0 to 11).
        const int k = static_cast<int>(random() % 30), d = static_cast<int>(random() % 12);
        std::string text;
        // The loop runs at least once, so m = 0 gives "0" rather than an empty text.
        for (__int128 t = m; t > 0 || text.empty(); t /= 10)
            text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(t % 10)));
        if (k > 0) {
            // Pads with zeros so that at least one digit stands before the point. For example, m =
            // 5 with k = 3 becomes "0005" and then "0.005".
            if (static_cast<int>(text.size()) <= k)
                text.insert(0, static_cast<size_t>(k + 1) - text.size(), '0');
            text.insert(text.size() - static_cast<size_t>(k), ".");
        }
        if (negative) text.insert(0, "-");
        __int128 r = m;
        // Rounds the magnitude half up, which is half away from zero once the sign is added. For
        // example, m = 2675, k = 3, d = 2: unit = 10 and r = (2675 + 5) / 10 = 268.
        if (k > d) {
            __int128 unit = 1;
            for (int j = 0; j < k - d; ++j)
                unit *= 10;
            r = (m + unit / 2) / unit;
        }
        // The result has at most min(k, d) decimals, so both numbers are compared at that scale.
        const int scale = std::min(k, d);
        std::string out;
        // Width 200 is never the limit here, so only the decimals bound the result.
        ASSERT_NE(FixedPointText(text, 200, d, out), fpNotANumber) << text;
        // Read the result back as an integer scaled by 10^scale (it drops
        // trailing fraction zeros).
        __int128 back = 0;
        int fraction = -1;
        // Collects the digits and skips the sign and the point, counting how many digits follow
        // the point (-1 if there is no point).
        for (char c : out) {
            if (c == '.') {
                fraction = 0;
                continue;
            }
            if (c < '0' || c > '9') continue;
            back = back * 10 + (c - '0');
            if (fraction >= 0) ++fraction;
        }
        // Puts back the dropped fraction zeros. For example, "2.5" read at scale 2 is 25, which
        // becomes 250.
        for (int j = std::max(fraction, 0); j < scale; ++j)
            back *= 10;
        // The values are compared in two halves below 10^18, because gtest cannot print __int128.
        // With r below 10^27 the high half fits in long long.
        ASSERT_EQ(static_cast<long long>(back % 1000000000000000000LL),
                  static_cast<long long>(r % 1000000000000000000LL))
            << text << " -> " << out;
        ASSERT_EQ(static_cast<long long>(back / 1000000000000000000LL),
                  static_cast<long long>(r / 1000000000000000000LL))
            << text << " -> " << out;
        // A minus sign appears only when the input was negative and the rounded value is not zero,
        // as with "-0.0049" giving "0".
        ASSERT_EQ(out[0] == '-', negative && r != 0) << text << " -> " << out;
    }
}
