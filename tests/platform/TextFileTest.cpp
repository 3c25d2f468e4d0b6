/*
 * Checks how text files are decoded to UTF-8: by byte order mark first, then as strict UTF-8, and
 * otherwise as Windows-1252. Also checks that writes and appends go out as raw UTF-8.
 */
#include "platform/TextFile.h"
#include "platform/Exception.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(TextFile, DecodesByByteOrderMarkThenUtf8ThenWindows1252) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Utf8;
    } cases[] = {
        {"utf8 bom",
         "\xEF\xBB\xBF"
         "Caf\xC3\xA9",
         "Caf\xC3\xA9"},
        {"utf16le bom",
         std::string("\xFF\xFE"
                     "C\0a\0f\0\xE9\0",
                     10),
         "Caf\xC3\xA9"},
        {"utf16be bom", std::string("\xFE\xFF\0C\0a\0f\0\xE9", 10), "Caf\xC3\xA9"},
        {"plain utf8", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"windows-1252", "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"overlong utf8 is not utf8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"empty", "", ""},
    };
    std::string dir = test::MakeTempDir();
    for (const auto& c : cases) {
        std::string file = dir + "/f.txt";
        test::WriteFileBytes(file, c.Bytes);
        EXPECT_EQ(ReadTextFileUtf8(file), c.Utf8) << c.Name;
    }
}

TEST(TextFile, WritesUtf8AndReportsMissingFiles) {
    std::string dir = test::MakeTempDir();
    WriteFileUtf8(dir + "/a.txt", "x\xC3\xA9");
    AppendFileUtf8(dir + "/a.txt", "y");
    // The file holds exactly the written bytes, so neither call adds a byte order mark.
    EXPECT_EQ(test::ReadFileBytes(dir + "/a.txt"), "x\xC3\xA9y");
    EXPECT_THROW(ReadTextFileUtf8(dir + "/missing.txt"), EPlatformError);
    // Missing parent folders are not created.
    EXPECT_THROW(WriteFileUtf8(dir + "/no/such/dir/a.txt", "x"), EPlatformError);
}
