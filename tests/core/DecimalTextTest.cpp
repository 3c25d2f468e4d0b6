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
    char buf[400];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr);
}

} // namespace

TEST(DecimalText, ShortDecimalsAndTheirDigitCounts) {
    struct Case {
        double Value;
        const char* Text; // nullptr: left to the general conversion
        int Significant;
    };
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
        int significant = -1;
        int n = ShortDecimalText(c.Value, buf, significant);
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
        const int digits = 1 + static_cast<int>(random() % 17);
        const double m = static_cast<double>(random() % static_cast<uint64_t>(std::pow(10.0, digits)));
        const double decimal = m / std::pow(10.0, static_cast<double>(random() % 22));
        for (double v : {decimal, -decimal, std::nextafter(decimal, 0.0), std::nextafter(decimal, 1e300)}) {
            char buf[24];
            int significant;
            if (int n = ShortDecimalText(v, buf, significant)) {
                ASSERT_EQ(std::string(buf, static_cast<size_t>(n)), Shortest(v)) << v;
            }
        }
    }
}
