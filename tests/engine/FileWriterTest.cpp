// The flat-file writers: file names from templates, backups, quoting,
// encodings, and the SQL-script writer's literal values.
#include "EngineTestSupport.h"

#include "engine/FileWriter.h"

#include <filesystem>

namespace velmora::test {
namespace {

// std::tm counts years from 1900 and months from zero, so 118 and 2 give March 2018, and fields
// left value-initialised make minutes and seconds 00.
TEST(FileWriter, TemplateNamesAndBackup) {
    std::tm when{};
    when.tm_year = 118;
    when.tm_mon = 2;
    when.tm_mday = 19;
    when.tm_hour = 7;
    EXPECT_EQ(ExpandFileNameTemplate("out_#yyyy#.sql", when), "out_2018.sql");
    // Markers in either case expand. For this date, #YYYY# gives 2018, #MM# gives 03, #dd# gives
    // 19, #hh# gives 07, and #mi# and #ss# give 00, each padded to two digits.
    EXPECT_EQ(ExpandFileNameTemplate("x_#YYYY##MM##dd#_#hh##mi##ss#", when), "x_20180319_070000");
    // A name with no # markers passes through unchanged.
    EXPECT_EQ(ExpandFileNameTemplate("plain.sql", when), "plain.sql");

    std::string dir = MakeTempDir();
    // Two runs write to the same file name. The expected results show the second run keeping the
    // first run's file as a.csv.bak before writing its own.
    for (int run = 0; run < 2; ++run) {
        TTxtWriter w;
        w.FileName = dir + "/a.csv";
        w.FieldNames = {"A", "B"};
        w.WriteHeader = true;
        w.BeforeWork();
        w.BeginRecord();
        // Embedded quotes are expected doubled, and the CRLF inside the field is expected as a
        // single space.
        w.SetValue(0, "say \"hi\"\r\nnext");
        w.SetValue(1, std::to_string(run));
        w.Write();
        w.AfterWork();
    }
    // With no Encoding set, the expected output starts with the UTF-8 byte order mark, quotes
    // every field and ends each line with CRLF.
    EXPECT_EQ(ReadFileBytes(dir + "/a.csv"), "\xEF\xBB\xBF\"A\",\"B\"\r\n\"say \"\"hi\"\" next\",\"1\"\r\n");
    EXPECT_EQ(ReadFileBytes(dir + "/a.csv.bak"),
              "\xEF\xBB\xBF\"A\",\"B\"\r\n\"say \"\"hi\"\" next\",\"0\"\r\n");
}

TEST(FileWriter, Encodings) {
    std::string dir = MakeTempDir();
    struct TCase {
        const char* Encoding;
        std::string Bytes;
    } cases[] = {
        {"UTF-8", "\"\xC3\xA4\"\r\n"},
        {"Unicode", std::string("\xFF\xFE\"\0\xE4\0\"\0\r\0\n\0", 12)},
        {"Unicode Big Endian", std::string("\xFE\xFF\0\"\0\xE4\0\"\0\r\0\n", 12)},
    };
    for (const TCase& k : cases) {
        TTxtWriter w;
        // Explicit "UTF-8" is expected without a byte order mark. "Unicode" expects UTF-16
        // little-endian after FF FE, and "Unicode Big Endian" expects big-endian after FE FF, 12
        // bytes each.
        w.Encoding = k.Encoding;
        w.FileName = dir + "/e.csv";
        w.BeforeWork();
        w.BeginRecord();
        // The UTF-16 cases expect these two input bytes as the single code unit 0x00E4.
        w.SetValue(0, "\xC3\xA4");
        w.Write();
        w.AfterWork();
        EXPECT_EQ(ReadFileBytes(w.FileName), k.Bytes) << k.Encoding;
    }
}

TEST(FileWriter, SqlScriptWithLiteralValues) {
    std::string dir = MakeTempDir();
    TWriteTable t;
    t.DBType = "DBF";
    t.TableName = "T";
    t.FieldNames = {"ID", "NAME", "DAY", "OK", "AMOUNT"};
    t.FieldTypes = {ftInteger, ftString, ftDate, ftBoolean, ftFloat};
    // Replace is expected to put "delete from T;" ahead of the inserts.
    t.LoadType = "Replace";
    TSqlWriter w;
    w.SetTable(&t);
    w.FileNameTemplate = dir + "/out.sql";
    w.Encoding = "UTF-8";
    w.BeforeWork();
    w.BeginRecord();
    // "(7)" is expected as 7 and "yes" as 1. In this writer, CRLF in text becomes two spaces and a
    // quote is doubled.
    for (auto [i, v] : std::vector<std::pair<int, std::string>>{
             {0, "(7)"}, {1, "it's\r\nx"}, {2, "2018-03-19"}, {3, "yes"}, {4, "1.5"}})
        w.SetValue(i, v);
    w.Write();
    w.BeginRecord();
    // Each value here is expected to come out as an unquoted null: the text "null", the date
    // 1899-12-30, the empty boolean and the non-numeric "N/A".
    for (auto [i, v] : std::vector<std::pair<int, std::string>>{
             {0, "8"}, {1, "null"}, {2, "1899-12-30"}, {3, ""}, {4, "N/A"}})
        w.SetValue(i, v);
    w.Write();
    w.BeginRecord();
    // An empty date is expected as null, while "0" and the large negative amount keep their
    // digits.
    for (auto [i, v] : std::vector<std::pair<int, std::string>>{
             {0, "9"}, {1, "max"}, {2, ""}, {3, "0"}, {4, "-922337203685477.5808"}})
        w.SetValue(i, v);
    w.Write();
    w.AfterWork();
    EXPECT_EQ(ReadFileBytes(dir + "/out.sql"),
              "delete from T;\r\n"
              "insert into T (ID,NAME,DAY,OK,AMOUNT)    values (7,'it''s  x','2018-03-19',1,1.5) ;\r\n"
              "insert into T (ID,NAME,DAY,OK,AMOUNT)    values (8,null,null,null,null) ;\r\n"
              "insert into T (ID,NAME,DAY,OK,AMOUNT)    values (9,'max',null,0,-922337203685477.5808) ;\r\n");
}

} // namespace
} // namespace velmora::test
