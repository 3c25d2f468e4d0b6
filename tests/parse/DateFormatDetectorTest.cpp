/*
 * Tests TDateFormatDetector, which holds 84 entries in a fixed trial order. Each entry has a
 * regular expression and a format name. Detection returns the first entry that matches:
 * DetectIndex gives its 0-based position, and Detect gives its name or "Cannot Detect". The tests
 * pin selected expressions, give each entry a text that only it matches, and show how the order
 * settles texts that several entries could take.
 */
#include "parse/DateFormatDetector.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Entries are numbered from 1 so they read as positions in the order; the test subtracts 1 to
// index Entries().
struct TSample {
    int Entry; // 1-based position in the trial order
    const char* Text;
};

// One text per entry that no earlier entry takes.
const TSample Samples[] = {
    {1, "02/Jan/2020:10:11:12 +0800"},
    {2, "Jan 2 2020 10:11PM"},
    {3, "01/02/2020"},
    {4, "2020.01.02"},
    {5, "13/02/2020"},
    {6, "31.01.2020"},
    {7, "31-01-2020"},
    {8, "5 JAN 2020"},
    {9, "jan 5, 2020"},
    {10, "10:11:12"},
    {11, "Jan 2 2020 10:11:12:123PM"},
    {12, "01-13-2020"},
    {13, "2020/01/02"},
    {14, "20200131"},
    {15, "20200131101112"},
    {16, "02 Jan 2020 10:11:12:123"},
    {17, "10:11:12:123"},
    {18, "10:11:12 PM"},
    {19, "2020-01-02 10:11:12"},
    {20, "2020-01-02 10:11"},
    {21, "20200102 10:11:12"},
    {22, "2020-01-02 10:11:12.1"},
    {23, "2020-01-02 10:11:12.12"},
    {24, "2020-01-02 10:11:12.123"},
    {25, "2020-01-02T10:11:12.123"},
    {26, "2020/01/02 10:11:12.123"},
    {27, "01/02/20"},
    {28, "20.01.02"},
    {29, "13/02/20"},
    {30, "01.02.45"},
    {31, "01-02-45"},
    {32, "5 JAN 20"},
    {33, "Jan 5, 20"},
    {34, "12-13-20"},
    {35, "45/01/02"},
    {36, "200131"},
    {37, "202001"},
    {38, "2020-01"},
    {39, "01/02/20 10:11:12 PM"},
    {40, "2020-01-02"},
    {41, "01/02/2020 10:11:12"},
    {42, "01.02.2020 10.11.12"},
    {43, "2020/01/02 10:11"},
    {44, "13/02/2020 10:11"},
    {45, "5-JAN-20"},
    {46, "2020/01/02 PM 10:11:12"},
    {47, "2020-01-02 PM 10:11:12"},
    {48, "2020-01-02-10.11.12.123456"},
    {49, "2020-01-02 10:11:12.123456"},
    {50, "2020-01-02 10:11:12.1234567"},
    {51, "2020-01-02 10:11:12.123456789"},
    {52, "2020-01-02 10:11:12.1234567 +08:00"},
    {53, "2020-01-02 10:11:12.123456+08:00"},
    {54, "Thu, 02 Jan 2020"},
    {55, "Thu, 02 Jan 2020 10:11:12 +0800"},
    {56, "Thu Jan 02 2020 10:11:12 GMT+0800"},
    {57, "Thu Jan 02 10:11:12 +0800 2020"},
    {58, "ISODate(\"2020-01-02T10:11:12Z\")"},
    {59, "2020-01-02 10:11:12+08:00"},
    {60, "2020-01-02 10:11:12Z"},
    {61, "2020-01-02T10:11:12Z"},
    {62, "2020-01-02T10:11:12.123Z"},
    {63, "2020-01-02T10:11:12.123456Z"},
    {64, "2020-01-02T10:11:12.123456"},
    {65, "2020-01-02T10:11:12+08:00"},
    {66, "2020-01-02T10:11:12.123+08:00"},
    {67, "31.01.2020."},
    {68, "31.01.2020. 10:11:12"},
    {69, "31.01.2020 10:11:12"},
    {70, "2020/01/02 10:11:12"},
    {71, "01/02/20 10:11:12"},
    {72, "01/02/2020 10:11:12 PM"},
    {73, "13/02/2020 10:11:12 PM"},
    {74, "01/02/20 10:11 PM"},
    {75, "13/02/2020 10.11"},
    {76, "2020_01_02_10:11:12"},
    {77, "2020_01_02 10:11:12"},
    {78, "2020_01_02 10_11_12"},
    {79, "2020:01:02"},
    {80, "2020:01:02 10:11:12"},
    {81, "2020:01:02 10:11:12+08:00"},
    {82, "0.5"},
    {83, "45000"},
    {84, "45000.25"},
};

} // namespace

TEST(DateFormatDetector, ExpressionsFollowTheTokenRules) {
    TDateFormatDetector detector;
    const auto& e = detector.Entries();
    // This is an ASSERT because the fixed indices below would read past the end of a shorter list.
    ASSERT_EQ(e.size(), 84u);
    EXPECT_EQ(
        e[0].Expression,
        "^([1|2][0-9]|3[0-1]|0?[0-9])/([^\\d\\s\\-\\\\]*)/(\\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):"
        "(0?[0-9]|[1-5][0-9])\\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$");
    EXPECT_EQ(e[13].Expression, "^(\\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$");
    EXPECT_EQ(e[18].Expression,
              "^(\\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\\s+(2[0-4]|1[0-9]|0?[0-9]):"
              "([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$");
    EXPECT_EQ(e[53].Expression,
              "^\\w{3},\\s+([1|2][0-9]|3[0-1]|0?[0-9])\\s+([^\\d\\s\\-\\\\]*)\\s+(\\d{4})$");
    // The irregular entries.
    EXPECT_EQ(
        e[25].Expression,
        "^(\\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):"
        "(0?[0-9]|[1-5][0-9])\\.(\\d{3})$");
    // The ISODate entry only anchors its prefix. The OrderSettlesAmbiguity cases show that
    // "IsoDate" and "isodate(anything at all" still match it, so matching ignores case.
    EXPECT_EQ(e[57].Expression, "^ISODATE");
    // Compact formats take two-digit months; "yyyy-mm" is one of them.
    EXPECT_EQ(e[37].Expression, "^(\\d{4})-(1[0-2]|0[0-9])$");
    // Entry 51 is the nine-digit fraction form, the only one whose expression holds "(\d{9})".
    EXPECT_EQ(e[50].Expression.find("(\\d{9})") != std::string::npos, true);
    // The last three entries take spreadsheet serial numbers: a bare fraction, up to five digits,
    // and both together.
    EXPECT_EQ(e[81].FormatName, "Excel Time");
    EXPECT_EQ(e[81].Expression, "^0\\.(\\d*)$");
    EXPECT_EQ(e[82].Expression, "^(\\d{1,5})$");
    EXPECT_EQ(e[83].Expression, "^(\\d{1,5})\\.(\\d*)$");
}

// Passing means no earlier entry takes the sample. On failure, the message prints the name that
// was detected.
TEST(DateFormatDetector, EveryReachableEntryHasASample) {
    TDateFormatDetector detector;
    const auto& entries = detector.Entries();
    for (const auto& s : Samples) {
        SCOPED_TRACE(s.Text);
        EXPECT_EQ(detector.DetectIndex(s.Text) + 1, s.Entry) << detector.Detect(s.Text);
        EXPECT_EQ(detector.Detect(s.Text), entries[s.Entry - 1].FormatName);
    }
}

// The cases show that surrounding blanks are ignored and that empty or all-blank text is not
// detected. Out-of-range pieces fail; for example, month 13 in "20201301" fails. "2020-1-2"
// matches because the dashed month and day allow one digit, while "2020-1" fails because the
// compact "yyyy-mm" entry needs two.
TEST(DateFormatDetector, OrderSettlesAmbiguity) {
    const struct {
        const char* Text;
        const char* Format;
    } cases[] = {
        {"  jan 5, 2020  ", "mon dd, yyyy"},
        {"5 JAN 2020", "dd mon yyyy"},
        {"5-JAN-20", "dd-mon-yy"},
        {"2020-01-02 10:11:12.123", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"2020/01/02 10:11:12.123", "yyyy.mm.dd hh24:mi:ss.fff"},
        {"isodate(anything at all", "ISODate"},
        {"IsoDate", "ISODate"},
        {"20201301", "Cannot Detect"},
        {"45000", "Excel Date"},
        {"45000.25", "Excel DateTime"},
        {"0.5", "Excel Time"},
        {"2020-1-2", "yyyy-mm-dd"},
        {"2020-1", "Cannot Detect"},
        {"", "Cannot Detect"},
        {"   ", "Cannot Detect"},
        {"01/02/2020", "mm/dd/yyyy"},
        {"13/02/2020", "dd/mm/yyyy"},
        {"20200131", "yyyymmdd"},
        {"200101", "yymmdd"},
        {"202013", "Cannot Detect"},
        {"123456789", "Cannot Detect"},
        {"abc", "Cannot Detect"},
        // The day piece's class "[1|2]" takes a "|" too.
        {"|5/02/2020", "dd/mm/yyyy"},
        // Day names are word characters, digits included.
        {"123, 02 Jan 2020", "dy, dd mon yyyy"},
    };
    // One detector serves every case; detection keeps no state that carries from one call to the
    // next.
    TDateFormatDetector detector;
    for (const auto& c : cases)
        EXPECT_EQ(detector.Detect(c.Text), c.Format) << "'" << c.Text << "'";
}
