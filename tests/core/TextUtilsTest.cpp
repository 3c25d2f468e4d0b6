/*
 * These tests check small string helpers: pieces before, after and between separators, cuts from
 * the right that clamp to the length, hex encoding, splitting and dequoting.
 */
#include "core/TextUtils.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(TextUtils, PiecesOfText) {
    // Only the first separator counts, and the result is empty when the separator is absent.
    EXPECT_EQ(TextBefore("a=b=c", "="), "a");
    EXPECT_EQ(TextBefore("abc", "="), "");
    EXPECT_EQ(TextAfter("a=b=c", "="), "b=c");
    EXPECT_EQ(TextAfter("abc", "="), "");
    EXPECT_EQ(TextBetween("x(a)y", "(", ")"), "a");
    EXPECT_EQ(RightChars("abcdef", 2), "ef");
    EXPECT_EQ(RightChars("ab", 5), "ab");
    EXPECT_EQ(DropRight("abcdef", 2), "abcd");
    EXPECT_EQ(DropRight("ab", 5), "");
    EXPECT_EQ(StripTrailingChar("a\\", '\\'), "a");
    EXPECT_EQ(StripTrailingChar("a", '\\'), "a");
    // Each byte, NUL included, becomes two uppercase hex digits.
    EXPECT_EQ(BytesToHex(std::string("\x00\x1A\xFF", 3)), "001AFF");
}

TEST(TextUtils, SplitKeepsEmptyPiecesAndTheLast) {
    std::vector<std::string> list{"old"};
    // The earlier contents of the list are replaced. The outer spaces are gone, and empty pieces
    // between separators are kept.
    SplitText("  a;b;;c  ", ';', list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "", "c"}));
    SplitText("a;", ';', list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", ""}));
}

TEST(TextUtils, Dequote) {
    struct {
        const char* In;
        const char* Out;
    } cases[] = {{"\"abc\"", "abc"}, {"\"a\"\"b\"", "a\"b"}, {"\"abc", "abc"}, {"abc\"", "abc"},
                 {"\"\"", ""},       {"abc", "abc"},         {"", ""}};
    // A doubled quote inside becomes one quote. A quote missing at either end still lets the other
    // be stripped, and unquoted text is returned unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(Dequote(c.In, '"'), c.Out) << c.In;
}
