/*
 * Checks code-page name parsing and the converter between UTF-8 and single-byte code pages,
 * including the count of characters each direction could not map. Unmappable or invalid input
 * becomes "?" and is counted. The process-wide DBF code page setting can be read and replaced.
 */
#include "platform/CodePage.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(CodePage, ParsesTheUsualSpellings) {
    EXPECT_EQ(ParseCodePage("1252"), 1252);
    EXPECT_EQ(ParseCodePage(" cp866 "), 866);
    EXPECT_EQ(ParseCodePage("Windows-1251"), 1251);
    EXPECT_EQ(ParseCodePage("utf-8"), 65001);
    // Unknown names and empty text give 0 instead of throwing.
    EXPECT_EQ(ParseCodePage("latin"), 0);
    EXPECT_EQ(ParseCodePage(""), 0);
}

TEST(CodePage, RoundTripsAndCountsWhatTheCodePageCannotHold) {
    struct TCase {
        int CodePage;
        std::string Utf8;
        std::string Bytes;
        size_t Lost;
    } cases[] = {
        {1252, "plain ASCII", "plain ASCII", 0},
        {1252, "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80", 0}, // é, €
        {1252, "\xD0\x96 and \xE4\xB8\xAD", "? and ?", 2},     // Ж, 中
        {1251, "\xD0\x96\xD0\xB8\xD0\xB2", "\xC6\xE8\xE2", 0}, // Жив
        {866, "\xD0\x96", "\x86", 0},
        {1250,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "\xA3\xF3"
         "d\x9F",
         0}, // Łódź
    };
    for (const auto& c : cases) {
        TCodePageConverter conv(c.CodePage);
        size_t lost = 0;
        EXPECT_EQ(conv.FromUtf8(c.Utf8, &lost), c.Bytes) << c.CodePage << " " << c.Utf8;
        EXPECT_EQ(lost, c.Lost) << c.Utf8;
        // Lossy cases skip the reverse check, because "?" cannot turn back into the lost
        // characters.
        if (c.Lost == 0) {
            EXPECT_EQ(conv.ToUtf8(c.Bytes), c.Utf8);
        }
    }
}

TEST(CodePage, InvalidInputIsReplacedNotDropped) {
    TCodePageConverter conv(1252);
    size_t lost = 0;
    // A stray continuation byte in "UTF-8" input.
    EXPECT_EQ(conv.FromUtf8("a\x80z", &lost), "a?z");
    EXPECT_EQ(lost, 1u);
    // 0x81 has no character in Windows-1252.
    lost = 0;
    EXPECT_EQ(conv.ToUtf8("a\x81z", &lost), "a?z");
    EXPECT_EQ(lost, 1u);
}

TEST(CodePage, SettingComesFromEnvironmentAndCanBeReplaced) {
    // The test main does not set VELMORA_DBF_CODEPAGE, so the default holds.
    EXPECT_EQ(DbfCodePage(), 1252);
    SetDbfCodePage(1251);
    EXPECT_EQ(DbfCodePage(), 1251);
    // Restores the default so later tests in the same process see the usual setting.
    SetDbfCodePage(1252);
    // An unknown code page number fails when the converter is built, not at its first conversion.
    EXPECT_THROW(TCodePageConverter(99999), EPlatformError);
}
