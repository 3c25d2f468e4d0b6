/*
 * Checks the ASCII-only string helpers: trimming, case changes and case-insensitive comparisons.
 */
#include "platform/StringUtil.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(StringUtil, TrimTakesEveryControlByteAndSpaceFromTheEnds) {
    struct {
        const char* In;
        const char* Both;
        const char* Left;
        const char* Right;
    } cases[] = {{"  a b \t\r\n", "a b", "a b \t\r\n", "  a b"},
                 {"\x01x\x1f", "x", "x\x1f", "\x01x"},
                 {"   ", "", "", ""},
                 {"", "", "", ""},
                 {"\xC3\xA4 ", "\xC3\xA4", "\xC3\xA4 ", "\xC3\xA4"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.In), c.Both) << c.In;
        EXPECT_EQ(TrimLeft(c.In), c.Left) << c.In;
        EXPECT_EQ(TrimRight(c.In), c.Right) << c.In;
    }
}

TEST(StringUtil, CaseChangesAsciiLettersOnly) {
    // Non-ASCII bytes pass through unchanged in both directions.
    EXPECT_EQ(LowerCase("AbC-1\xC3\x84"), "abc-1\xC3\x84");
    EXPECT_EQ(UpperCase("aBc-1\xC3\xA4"), "ABC-1\xC3\xA4");
}

TEST(StringUtil, ComparisonsIgnoreCase) {
    EXPECT_TRUE(SameText("Velmora", "vELMORA"));
    EXPECT_TRUE(SameText("", ""));
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_FALSE(SameText("abc", "abd"));
    // StartsText and EndsText take the prefix or suffix first and the text second, while
    // ContainsText takes the text first. A needle longer than the text never matches.
    EXPECT_TRUE(StartsText("sess", "Session=a.ula"));
    EXPECT_FALSE(StartsText("session=a", "sess"));
    EXPECT_TRUE(EndsText(".ULA", "a.ula"));
    EXPECT_FALSE(EndsText(".ula", "ula"));
    EXPECT_TRUE(ContainsText("Hello World", "O w"));
    EXPECT_FALSE(ContainsText("Hello", "World"));
}
