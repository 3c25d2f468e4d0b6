/*
 * Pins down how TMyIniFile reads and writes session files. Section and key names match regardless
 * of case, the first line for a key wins and repeated section headers merge. Values are trimmed,
 * lose one matching pair of quotes, and are read back as UTF-8 from Windows-1252 and UTF-16LE
 * files. Writes change a key in place or add it after the last key of its section, append new
 * sections at the end, quote any value the reader would alter and never drop a line.
 * RestrictToOwner strips group and other permissions, while a plain rewrite keeps the file's mode.
 */
#include "session/MyIniFile.h"
#include "platform/Exception.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

TEST(MyIniFile, ReadsByTheProfileRules) {
    std::string file = test::MakeTempDir() + "/a.uld";
    test::WriteFileBytes(file, "[Load]\r\n"
                               "ConvertType = TableToTable \r\n"
                               "Sql=\"select 'a'\"\r\n"
                               "Quoted='x'\r\n"
                               "Half=\"x\r\n"
                               "Eq=a=b\r\n"
                               "convertType=second\r\n"
                               "noequals\r\n"
                               "[Other]\n"
                               "Key=other\n"
                               "[LOAD]\n"
                               "Late=1\n");
    TMyIniFile ini(file);
    EXPECT_TRUE(ini.SectionExists("load"));
    EXPECT_FALSE(ini.SectionExists("SourceDB"));
    // The later "convertType=second" is ignored, and the blanks around " TableToTable " are
    // trimmed.
    EXPECT_EQ(ini.ReadString("load", "CONVERTTYPE", ""), "TableToTable"); // first line wins
    EXPECT_EQ(ini.ReadString("Load", "Sql", ""), "select 'a'");
    EXPECT_EQ(ini.ReadString("Load", "Quoted", ""), "x");
    // A lone opening quote has no partner, so it stays in the value.
    EXPECT_EQ(ini.ReadString("Load", "Half", ""), "\"x");
    // Only the first '=' separates the key from the value.
    EXPECT_EQ(ini.ReadString("Load", "Eq", ""), "a=b");
    // Key exists only in [Other], so the lookup in Load gets the default.
    EXPECT_EQ(ini.ReadString("Load", "Key", "def"), "def");
    // Late sits under a second [LOAD] header, yet it is found in Load.
    EXPECT_EQ(ini.ReadString("Load", "Late", ""), "1");
    EXPECT_EQ(ini.ReadString("Other", "Key", ""), "other");
    EXPECT_EQ(ini.ReadBool("Load", "Late", false), true);
    // "TableToTable" is no integer, so ReadInteger returns the default 7.
    EXPECT_EQ(ini.ReadInteger("Load", "ConvertType", 7), 7);
    EXPECT_EQ(ini.FileName(), file);
}

TEST(MyIniFile, FilesFromOtherEncodings) {
    std::string dir = test::MakeTempDir();
    // Windows-1252, as the Windows product writes session files.
    test::WriteFileBytes(dir + "/ansi.uld", "[SourceDB]\r\nDatabase=C:\\Daten\\M\xfcller.mdb\r\n");
    EXPECT_EQ(TMyIniFile(dir + "/ansi.uld").ReadString("SourceDB", "Database", ""),
              "C:\\Daten\\M\u00fcller.mdb");
    // UTF-16LE with a byte-order mark.
    std::string utf16 = "\xff\xfe";
    // Putting a zero byte after each ASCII character gives the character's UTF-16LE form.
    for (char c : std::string("[Load]\r\nA=b\r\n"))
        utf16 += std::string{c, '\0'};
    test::WriteFileBytes(dir + "/wide.uld", utf16);
    EXPECT_EQ(TMyIniFile(dir + "/wide.uld").ReadString("Load", "A", ""), "b");
}

TEST(MyIniFile, LongValuesAndBinaryFilesRaise) {
    std::string dir = test::MakeTempDir();
    std::string file = dir + "/long.ulq";
    // A value of exactly MaxValueLength reads whole. One byte more raises, and only when that key
    // is read.
    test::WriteFileBytes(file, "[Load]\r\nSql=" + std::string(TMyIniFile::MaxValueLength, 'x') +
                                   "\r\nBig=" + std::string(TMyIniFile::MaxValueLength + 1, 'x') + "\r\n");
    TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Load", "Sql", "").size(), TMyIniFile::MaxValueLength);
    EXPECT_THROW(ini.ReadString("Load", "Big", ""), Exception);
    // The explicit length 12 keeps the embedded zero bytes, which make the file raise as soon as
    // it is opened.
    test::WriteFileBytes(dir + "/bin.uld", std::string("[Load]\r\nA=\0\x01\x02", 12));
    EXPECT_THROW(TMyIniFile(dir + "/bin.uld"), Exception);
}

TEST(MyIniFile, ValuesTheReaderWouldChangeAreQuoted) {
    std::string file = test::MakeTempDir() + "/q.uls";
    TMyIniFile ini(file);
    // Quotes, leading or trailing blanks and a lone quote would each be altered by the reader's
    // trimming and unquoting. Each is therefore written quoted and must come back unchanged.
    for (std::string v : {"\"Order Details\"", "'a'", " lead", "trail ", "plain", "\"half", "a \"b\" c"}) {
        ini.WriteString("Load", "V", v);
        EXPECT_EQ(TMyIniFile(file).ReadString("Load", "V", ""), v);
    }
    ini.WriteString("Load", "V", "plain");
    // The repeated writes left a single key line, and a plain value is written bare.
    EXPECT_EQ(test::ReadFileBytes(file), "[Load]\r\nV=plain\r\n");
}

TEST(MyIniFile, WritesInPlaceAndNeverRemovesLines) {
    std::string dir = test::MakeTempDir();
    std::string file = dir + "/w.uld";
    test::WriteFileBytes(file, "[Load]\r\nLoadType=0\r\nUpdateKey=ID\r\n\r\n[Other]\r\nK=v\r\n");
    {
        TMyIniFile ini(file);
        // "load" finds the existing Load section, so LoadType is replaced in place. LogFile goes
        // after UpdateKey but before the blank line, and the new TargetDB section is appended
        // after a blank line, with false written as 0.
        ini.WriteString("load", "LoadType", "2");
        ini.WriteString("Load", "LogFile", "/tmp/x.log");
        ini.WriteBool("TargetDB", "UseSSH", false);
    }
    EXPECT_EQ(test::ReadFileBytes(file), "[Load]\r\nLoadType=2\r\nUpdateKey=ID\r\nLogFile=/tmp/x.log\r\n\r\n"
                                         "[Other]\r\nK=v\r\n\r\n[TargetDB]\r\nUseSSH=0\r\n");

    // The name is normalised, and the file first comes into being with the write.
    TMyIniFile fresh(dir + "/sub/../new.uld");
    EXPECT_EQ(fresh.FileName(), dir + "/new.uld");
    fresh.WriteString("Load", "A", "1");
    EXPECT_EQ(test::ReadFileBytes(dir + "/new.uld"), "[Load]\r\nA=1\r\n");
    // A line break in a value raises rather than splitting the value over two lines.
    EXPECT_THROW(fresh.WriteString("Load", "Sql", "a\r\nb"), Exception);
    TMyIniFile nowhere(dir + "/nodir/x.uld");
    // Writing into a directory that does not exist raises EPlatformError.
    EXPECT_THROW(nowhere.WriteString("Load", "A", "1"), EPlatformError);
}

TEST(MyIniFile, OwnerOnlyFiles) {
    namespace fs = std::filesystem;
    std::string dir = test::MakeTempDir();
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;

    TMyIniFile created(dir + "/p.uld");
    // Restricting before the first write makes the new file owner-only from the start.
    created.RestrictToOwner();
    created.WriteString("SourceDB", "Password", "00");
    EXPECT_EQ(fs::status(dir + "/p.uld").permissions() & others, fs::perms::none);

    test::WriteFileBytes(dir + "/q.uld", "[Load]\r\n");
    // Others get read access first, so the check below shows RestrictToOwner removing it from an
    // existing file, and the write after it keeps it removed.
    fs::permissions(dir + "/q.uld", fs::perms::others_read, fs::perm_options::add);
    TMyIniFile existing(dir + "/q.uld");
    existing.RestrictToOwner();
    EXPECT_EQ(fs::status(dir + "/q.uld").permissions() & others, fs::perms::none);
    existing.WriteString("Load", "A", "1");
    EXPECT_EQ(fs::status(dir + "/q.uld").permissions() & others, fs::perms::none);

    // Without a password a rewrite keeps the file's own mode.
    test::WriteFileBytes(dir + "/r.uld", "[Load]\r\n");
    fs::permissions(dir + "/r.uld", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TMyIniFile plain(dir + "/r.uld");
    plain.WriteString("Load", "A", "1");
    EXPECT_EQ(fs::status(dir + "/r.uld").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
