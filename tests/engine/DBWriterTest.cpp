// The database writer against a real DBF folder: load types, value binding
// and the guards that keep the destination intact.
#include "EngineTestSupport.h"

#include "engine/DacDBWriter.h"

namespace velmora::test {
namespace {

// Builds a six-column table T in a fresh DBF folder and a writer bound to it. Position i in
// FieldNames, FieldTypes and the per-column lists of later tests is the column index that SetValue
// takes, so all of them follow the order of the create statement.
struct TWriterFixture {
    explicit TWriterFixture(const std::string& load = "Append", const std::string& format = "dBaseVII")
        : Db(format) {
        // numeric(15,2) gives AMOUNT the width of 15 that the too-wide values in later tests
        // exceed; DAY is a date column, so any time of day is dropped.
        Db.Exec("create table T (ID integer, NAME char(20), NOTES memo, AMOUNT numeric(15,2), DAY date, "
                "OK logical)");
        Table.DBType = "DBF";
        Table.TableName = "T";
        Table.FieldNames = {"ID", "NAME", "NOTES", "AMOUNT", "DAY", "OK"};
        Table.FieldTypes = {ftInteger, ftString, ftMemo, ftFloat, ftDate, ftBoolean};
        Table.LoadType = load;
        // Used only by the Update and Upsert load types to find the row to change; the tests that
        // switch LoadType mid-test rely on it staying ID.
        Table.UpdateKey = "ID";
        // The writer keeps the connection and the table description, so Db and Table must outlive
        // it (see the member order below).
        Writer.SetConnection(&Db.Connection);
        Writer.SetTable(&Table);
    }
    // Writes one record. A shorter vector leaves the trailing columns unset; a failing SetValue or
    // Write propagates out, so callers wrap it in ErrorOf when a row is meant to fail.
    void Row(const std::vector<std::string>& values) {
        Writer.BeginRecord();
        for (size_t i = 0; i < values.size(); ++i)
            Writer.SetValue(static_cast<int>(i), values[i]);
        Writer.Write();
    }
    // Brackets the rows with BeforeWork and AfterWork. Tests that call Row directly make those two
    // calls themselves.
    void Run(const TRows& rows) {
        Writer.BeforeWork();
        for (const auto& r : rows)
            Row(r);
        Writer.AfterWork();
    }
    // Ordering by ID makes the comparison independent of the file's physical record order; cells
    // come back as text, with null as "<null>".
    TRows All() { return Db.Rows("select ID, NAME, NOTES, AMOUNT, DAY, OK from T order by ID"); }

    // Declared before Table and Writer, so it is destroyed after them; Writer is destroyed first,
    // while the connection it points to still exists.
    TDbfFolder Db;
    TWriteTable Table;
    TDBFWriter Writer;
};

TEST(DBWriter, LoadTypesAppendReplaceUpdateUpsert) {
    TWriterFixture append;
    // Two Append runs on the same table add up: 2 + 1 = 3 rows.
    append.Run({{"1", "a", "x", "1.5", "2018-03-19", "true"}, {"2", "b", "y", "2", "2018-03-20", "0"}});
    append.Run({{"3", "c", "z", "3", "2018-03-21", "no"}});
    EXPECT_EQ(append.All().size(), 3u);

    // Replace empties the table once, before the first row.
    append.Table.LoadType = "Replace";
    // An empty memo stays empty text, while an empty date becomes null, as the next expectation
    // shows; "yes" reads back as True.
    append.Run({{"7", "r", "", "7", "", "yes"}});
    EXPECT_EQ(append.All(), (TRows{{"7", "r", "", "7", "<null>", "True"}}));

    // Update changes the row of the key and inserts nothing.
    append.Table.LoadType = "Update";
    // Key 99 matches no row, so that row is dropped rather than inserted; "f" reads back as False.
    append.Run({{"7", "u", "n", "8.25", "2020-01-02", "f"}, {"99", "none", "", "", "", ""}});
    EXPECT_EQ(append.All(), (TRows{{"7", "u", "n", "8.25", "2020-01-02", "False"}}));

    // Upsert: an existing key is updated, a missing one inserted; memo text
    // keeps its quotes and line breaks.
    append.Table.LoadType = "Upsert";
    // The second row leaves OK empty, so it is stored null, and its empty date is stored null too.
    append.Run(
        {{"7", "it's", "line 1\r\nline 2 'q' \"dq\"", "9", "", "t"}, {"8", "new", "a\nb", "1", "", ""}});
    EXPECT_EQ(append.All(), (TRows{{"7", "it's", "line 1\r\nline 2 'q' \"dq\"", "9", "<null>", "True"},
                                   {"8", "new", "a\nb", "1", "<null>", "<null>"}}));
}

// A Replace that ran to its end leaves the new rows only, and a memo file
// holding only their memos: the files of a table filled once with them,
// also when the rows it replaces were already marked deleted.
TEST(DBWriter, CompactedReplaceLeavesOnlyTheNewRows) {
    // The long third memo makes the old memo file much larger than the memos of the two new rows
    // need, so a size match below shows the memo file really shrank.
    const TRows first = {{"1", "a", "first memo of a", "1", "", ""},
                         {"2", "b", "first memo of b", "2", "", ""},
                         {"3", "c", std::string(3000, 'm'), "3", "", ""}};
    const TRows next = {{"7", "x", "memo of x", "7", "", ""}, {"8", "y", "", "8", "", ""}};
    for (const char* format : {"dBaseVII", "VisualFoxPro"}) {
        SCOPED_TRACE(format);
        const std::string memo = std::string(format) == "dBaseVII" ? "/T.DBT" : "/T.FPT";
        // Reference files: a fresh folder filled once with just the new rows.
        TWriterFixture once("Append", format);
        once.Run(next);
        TWriterFixture f("Append", format);
        f.Run(first);
        // All of them marked deleted, as a Replace killed before its new
        // rows leaves them: the next one deletes none but compacts.
        f.Db.Exec("delete from T");
        f.Table.LoadType = "Replace";
        // The first pass empties nothing that is still live and compacts away the three deleted
        // rows; the second pass replaces the first pass's rows and compacts again. After both,
        // contents and file sizes must match the reference.
        for (int run = 0; run < 2; ++run) {
            f.Run(next);
            f.Writer.Compact();
        }
        EXPECT_EQ(f.All(), once.All());
        for (const char* file : {"/T.DBF", memo.c_str()})
            EXPECT_EQ(ReadFileBytes(f.Db.Folder + file).size(), ReadFileBytes(once.Db.Folder + file).size())
                << file;
        // A Replace that did not reach its end keeps the old rows beside the new.
        f.Run(first);
        // The three rows of first are read back, and the DBF file stays larger than the
        // reference's two-row file.
        EXPECT_EQ(f.All().size(), 3u);
        EXPECT_GT(ReadFileBytes(f.Db.Folder + "/T.DBF").size(),
                  ReadFileBytes(once.Db.Folder + "/T.DBF").size());
    }
}

// Both load types that look rows up by key are checked.
TEST(DBWriter, UpdateKeyNamingNoFieldIsRefusedBeforeAnythingChanges) {
    for (const char* load : {"Update", "Upsert"}) {
        TWriterFixture f;
        f.Run({{"1", "keep", "", "1", "", ""}});
        f.Table.LoadType = load;
        f.Table.UpdateKey = "NOSUCH";
        // BeforeWork must throw before touching the table; ErrorOf returns the exception text, or
        // "" when nothing is thrown.
        std::string msg = ErrorOf([&] { f.Writer.BeforeWork(); });
        EXPECT_NE(msg.find("Update key \"NOSUCH\" names no field"), std::string::npos) << load << ": " << msg;
        // The one row written before is still there, so the key check runs before any change.
        EXPECT_EQ(f.All().size(), 1u) << load;
    }
}

// A Replace whose preparation fails on an unknown field must not have emptied the table first.
TEST(DBWriter, ReplaceThatCannotPrepareLeavesTheTableAlone) {
    TWriterFixture f;
    f.Run({{"1", "keep", "", "1", "", ""}});
    f.Table.LoadType = "Replace";
    f.Table.FieldNames[1] = "NOSUCHFIELD";
    EXPECT_FALSE(ErrorOf([&] { f.Writer.BeforeWork(); }).empty());
    // Restored before reading back; All uses its own select over the real column names.
    f.Table.FieldNames[1] = "NAME";
    EXPECT_EQ(f.All().size(), 1u);
}

TEST(DBWriter, NullTextsAndValueRules) {
    TWriterFixture f;
    // Only NAME has a null text of its own; row 3 shows it matched regardless of case.
    f.Table.NullTexts = {"", "-none-", "", "", "", ""};
    f.Run({
        {"1", "null", "(null)", "(12.5)", "1899-12-30", ""}, // null markers; number inside parentheses
        {"2", "NULL", "NULL", "N/A", "N/A", "N/A"},          // capitals are text; N/A is null for numbers
        {"3", "-NONE-", "text", "-", "2018-03-19 00:00:00", "Y"}, // column null text ignores case
        {"4", "x", "", "123456789012", "2018-03-19", "1"},        // 12 digits: bound as text, still stored
    });
    // Row 1 shows that "(12.5)" is stored as 12.5, that the date 1899-12-30 and an empty boolean
    // become null, and that "null" in NAME and "(null)" in NOTES become null.
    EXPECT_EQ(f.All(), (TRows{{"1", "<null>", "<null>", "12.5", "<null>", "<null>"},
                              {"2", "NULL", "NULL", "<null>", "<null>", "<null>"},
                              {"3", "<null>", "text", "<null>", "2018-03-19", "True"},
                              {"4", "x", "", "123456789012", "2018-03-19", "True"}}));
}

// Numbers handed over beside their text bind as their text would: the same
// rows arrive either way, whatever the column's null text or spelling, and
// a row the destination refuses is refused either way.
TEST(DBWriter, NumbersBesideTheirTextBindAsTheTextWould) {
    using N = TSourceNumber;
    // Each amount pairs the text with the number handed beside it; a default-built number such as
    // the one for "$7" carries no value, so only the text can be used for it.
    struct TCase {
        const char* Name;
        const char* NullText;
        std::vector<std::pair<std::string, N>> Amounts;
    } cases[] = {
        {"plain",
         "",
         {{"1", {N::snInteger, 1, 0}},
          {"-42", {N::snInteger, -42, 0}},
          {"1234567890123", {N::snInteger, 1234567890123, 0}},
          {"1234567890123456789", {N::snInteger, 1234567890123456789, 0}},
          {"0.30000000000000004", {N::snFloat, 0, 0.30000000000000004}},
          {"2.675", {N::snFloat, 0, 2.675}},
          {"0", {N::snFloat, 0, -0.0}}}},
        {"null text",
         "0",
         {{"0", {N::snInteger, 0, 0}}, {"5", {N::snInteger, 5, 0}}, {"0", {N::snFloat, 0, 0}}}},
        {"spelled", "", {{"$7", {}}, {"8", {N::snInteger, 8, 0}}, {"9.5", {N::snFloat, 0, 9.5}}}},
    };
    // Each case runs twice: with text only through SetValue, then with text and number through
    // SetSourceValue. Refused rows and the stored rows are gathered in got, and both runs must
    // produce the same list.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRows got[2];
        for (int typed = 0; typed < 2; ++typed) {
            TWriterFixture f;
            f.Table.NullTexts = {"", "", "", c.NullText, "", ""};
            f.Writer.BeforeWork();
            int id = 0;
            for (const auto& [text, number] : c.Amounts) {
                ++id;
                f.Writer.BeginRecord();
                const std::string idText = std::to_string(id);
                const N idNumber{N::snInteger, id, 0};
                for (int i = 0; i < 6; ++i) {
                    // ID takes the running id, AMOUNT the case's text, NAME a fixed "n", and every
                    // other column empty text.
                    const std::string& v = i == 0 ? idText : i == 3 ? text : std::string(i == 1 ? "n" : "");
                    if (typed)
                        f.Writer.SetSourceValue(i, v, i == 0 ? idNumber : i == 3 ? number : N{});
                    else
                        f.Writer.SetValue(i, v);
                }
                // A refused row is kept as a two-cell row of its id and the exception text, so a
                // refusal in one mode must be matched, message and all, in the other.
                try {
                    f.Writer.Write();
                } catch (const std::exception& e) {
                    got[typed].push_back({idText, e.what()});
                }
            }
            f.Writer.AfterWork();
            // The stored rows follow the refusals in got.
            for (const auto& row : f.All())
                got[typed].push_back(row);
        }
        EXPECT_EQ(got[1], got[0]);
        // Guards against an empty run passing the comparison trivially.
        EXPECT_FALSE(got[0].empty());
    }
}

TEST(DBWriter, BadValuesFailTheirRowWithTheFieldName) {
    TWriterFixture f;
    f.Writer.BeforeWork();
    f.Writer.BeginRecord();
    // SetValue checks a value as soon as it is set: unparseable boolean text fails there with a
    // message that starts with the field name and a CRLF.
    std::string boolMsg = ErrorOf([&] { f.Writer.SetValue(5, "maybe"); });
    EXPECT_EQ(boolMsg.rfind("Set value to field OK\r\n", 0), 0u) << boolMsg;
    std::string numMsg = ErrorOf([&] { f.Writer.SetValue(0, "12abc"); });
    EXPECT_EQ(numMsg.rfind("Set value to field ID\r\n", 0), 0u) << numMsg;
    // A number too wide for its field fails at Write with the statement text.
    f.Row({"1", "a", "", "1", "", ""});
    // "1234567890123456" has 16 integer digits, more than numeric(15,2) allows. It passes SetValue
    // and fails at Write, with the insert statement in the message.
    std::string wide = ErrorOf([&] { f.Row({"2", "b", "", "1234567890123456", "", ""}); });
    EXPECT_NE(wide.find("insert into T"), std::string::npos) << wide;
    // The writer goes on after a failed row: rows 1 and 3 are stored, which gives the count of 2
    // below.
    f.Row({"3", "c", "", "3", "", ""});
    f.Writer.AfterWork();
    EXPECT_EQ(f.All().size(), 2u);
}

// Values that arrive changed are counted per field and reported once after
// the run; rows that fail count nothing.
TEST(DBWriter, ChangedValuesAreCountedPerField) {
    TWriterFixture f;
    // NAME is limited to 20 characters; AMOUNT gets width 15 and 2 decimals.
    f.Table.TextLengths = {0, 20, 0, 0, 0, 0};
    f.Table.NumberWidths = {0, 0, 0, 15, 0, 0};
    f.Table.NumberDecimals = {-1, -1, -1, 2, -1, -1};
    const std::string longName(25, 'n');
    f.Writer.BeforeWork();
    // Row 1: 25 characters are cut to 20; 1.005 is rounded to 1.01; the time 10:30 is dropped.
    f.Row({"1", longName, "", "1.005", "2018-03-19 10:30:00", ""});
    f.Row({"2", "short", "", "12.5", "2018-03-19 00:00:00", ""});
    // Twenty 'A' letters followed by two more bytes go past 20, so this is the second cut name.
    // The amount -0.001 is rounded to 0, and the time 00:00:01 is dropped.
    f.Row({"3", std::string(20, 0x41) + "\xC3\xA4", "", "-0.001", "2018-03-20 00:00:01", ""});
    // Rows 5 and 6 (the latter with time 00:00:00) are written as an empty date, giving the count
    // of 2. -2.675 is rounded to -2.68, the third rounding.
    f.Row({"5", "e", "", "-2.675", "1899-12-30", ""});
    f.Row({"6", "f", "", "0.1", "1899-12-30 00:00:00", ""});
    // 1899-12-30 with 13:45:30 keeps its date but loses its time, the third such loss after rows 1
    // and 3. Row 2's 00:00:00 loses nothing, and an empty amount is stored null.
    f.Row({"7", "g", "", "", "1899-12-30 13:45:30", ""});
    EXPECT_FALSE(ErrorOf([&] {
                     // This row fails on its too-wide amount, so its long name and time of day are
                     // not counted.
                     f.Row({"4", longName, "", "1234567890123456.125", "2018-03-21 12:00:00", ""});
                 }).empty());
    f.Writer.AfterWork();
    EXPECT_EQ(f.Writer.TakeWarnings(),
              (std::vector<std::string>{
                  "Warning: field NAME: 2 values were cut to 20 characters",
                  "Warning: field AMOUNT: 3 values were rounded to 2 decimals",
                  "Warning: field DAY: 3 values lost their time of day (the field holds dates only)",
                  "Warning: field DAY: 2 values of 1899-12-30 00:00 were written empty"}));
    // TakeWarnings hands the warnings over and clears them.
    EXPECT_TRUE(f.Writer.TakeWarnings().empty());
    const TRows all = f.All();
    EXPECT_EQ(all[0][1], std::string(20, 'n'));
    std::vector<std::string> amounts, days;
    for (const auto& row : all) {
        amounts.push_back(row[3]);
        days.push_back(row[4]);
    }
    EXPECT_EQ(amounts, (std::vector<std::string>{"1.01", "12.5", "0", "-2.68", "0.1", "<null>"}));
    EXPECT_EQ(days, (std::vector<std::string>{"2018-03-19", "2018-03-19", "2018-03-20", "<null>", "<null>",
                                              "1899-12-30"}));
}

// Text is measured as the table stores it: characters its code page cannot
// hold are counted (they are written as "?"), and a field holds its length
// in bytes of that code page, cut between characters.
TEST(DBWriter, TextIsCountedInTheCodePageOfTheTable) {
    // NAME is char(5) in a dBaseIV table with the case's code page; only NAME has a length limit.
    const struct Case {
        const char* CodePage;
        std::vector<std::string> Names; // as read back
        std::vector<std::string> Warnings;
    } cases[] = {
        {"1252",
         {"???", "ääää", "?????", "Ab"},
         {"Warning: field NAME: 2 values held characters that code page 1252 cannot hold; they were written "
          "as ?",
          "Warning: field NAME: 1 values were cut to 5 characters",
          "Warning: field NOTES: 1 values held characters that code page 1252 cannot hold; they were written "
          "as ?"}},
        {"UTF-8", {"Ми", "ää", "漢", "Ab"}, {"Warning: field NAME: 3 values were cut to 5 bytes"}},
        {"1251",
         {"Мир", "????", "?????", "Ab"},
         {"Warning: field NAME: 2 values held characters that code page 1251 cannot hold; they were written "
          "as ?",
          "Warning: field NAME: 1 values were cut to 5 characters",
          "Warning: field NOTES: 1 values held characters that code page 1251 cannot hold; they were written "
          "as ?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CodePage);
        TDbfFolder db("dBaseIV", c.CodePage);
        db.Exec("create table T (ID numeric(5,0), NAME char(5), NOTES memo)");
        TWriteTable table;
        table.DBType = "DBF";
        table.TableName = "T";
        table.FieldNames = {"ID", "NAME", "NOTES"};
        table.FieldTypes = {ftInteger, ftString, ftMemo};
        table.TextLengths = {0, 5, 0};
        TDBFWriter writer;
        writer.SetConnection(&db.Connection);
        writer.SetTable(&table);
        writer.BeforeWork();
        const TRows rows = {
            {"1", "Мир", "Мир"}, {"2", "ääää", "ääkkösiä"}, {"3", "漢字仮名交じり文", ""}, {"4", "Ab", "Ab"}};
        for (const auto& row : rows) {
            writer.BeginRecord();
            for (size_t i = 0; i < row.size(); ++i)
                writer.SetValue(static_cast<int>(i), row[i]);
            writer.Write();
        }
        writer.AfterWork();
        EXPECT_EQ(writer.TakeWarnings(), c.Warnings);
        std::vector<std::string> names;
        for (const auto& row : db.Rows("select NAME from T order by ID"))
            names.push_back(row[0]);
        EXPECT_EQ(names, c.Names);
    }
}

// The width of a number field leaves fewer decimals to values with many
// integer digits; the warning says so.
TEST(DBWriter, RoundedToFitTheWidth) {
    TWriterFixture f;
    f.Table.NumberWidths = {0, 0, 0, 15, 0, 0};
    f.Table.NumberDecimals = {-1, -1, -1, 2, -1, -1};
    // 1234567890123.456 with 2 decimals would be 1234567890123.46, 16 characters, so it keeps one
    // decimal: 1234567890123.5, 15 characters. 0.125 becomes 0.13. Both count as rounded, one of
    // them to fewer decimals.
    f.Run({{"1", "a", "", "1234567890123.456", "", ""}, {"2", "b", "", "0.125", "", ""}});
    EXPECT_EQ(f.Writer.TakeWarnings(),
              (std::vector<std::string>{
                  "Warning: field AMOUNT: 2 values were rounded to 2 decimals, 1 of them to fewer to fit 15 "
                  "characters"}));
    EXPECT_EQ(f.All()[0][3], "1234567890123.5");
    EXPECT_EQ(f.All()[1][3], "0.13");
}

TEST(DBWriter, BooleanTexts) {
    // Any number other than zero counts as true, as "-1" and "2.5" show, as do the words for true
    // in several languages.
    for (const char* t : {"true", "TRUE", "yes", "Y", "t", "1", "-1", "2.5", "ja", "vrai"})
        EXPECT_TRUE(ParseBooleanText(t)) << t;
    for (const char* t : {"false", "No", "n", "F", "0", "0.0", "nein", "faux"})
        EXPECT_FALSE(ParseBooleanText(t)) << t;
    // Text that is neither a known word nor a whole number throws, including near misses such as
    // "2x" and "yess".
    for (const char* t : {"maybe", "2x", "yess"})
        EXPECT_FALSE(ErrorOf([&] { ParseBooleanText(t); }).empty()) << t;
}

TEST(DBWriter, BinaryValuesArriveAsBytes) {
    TDbfFolder db("dBaseVII");
    db.Exec("create table B (ID integer, DATA binary)");
    TWriteTable t;
    t.DBType = "DBF";
    t.TableName = "B";
    t.FieldNames = {"ID", "DATA"};
    t.FieldTypes = {ftInteger, ftBlob};
    TDBFWriter w;
    w.SetConnection(&db.Connection);
    w.SetTable(&t);
    w.BeforeWork();
    w.BeginRecord();
    w.SetValue(0, "1");
    // The text is read as hex and stored as three bytes, one of them zero. That is why the
    // expectation builds the string with an explicit length of 3.
    w.SetValue(1, "0AFF00");
    w.Write();
    w.AfterWork();
    TDacQuery q(&db.Connection);
    q.SetSQL("select DATA from B");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsBytes(), std::string("\x0A\xFF\x00", 3));
}

// 2500 rows in one run: RowCount already counts all of them before AfterWork, and the count read
// back after AfterWork shows the rows not yet committed were committed at the end.
TEST(DBWriter, CommitsAreGroupedAndTheLastOnesAreCommittedAtTheEnd) {
    TWriterFixture f;
    f.Writer.BeforeWork();
    for (int i = 1; i <= 2500; ++i)
        f.Row({std::to_string(i), "n", "", "1", "", ""});
    EXPECT_EQ(f.Writer.RowCount(), 2500);
    f.Writer.AfterWork();
    EXPECT_EQ(f.Db.Rows("select count(*) from T"), (TRows{{"2500"}}));
}

TEST(SqlCreator, ParameterNamesAndStatements) {
    std::vector<std::string> taken;
    // The space becomes "_" and the suffix _0 is added.
    EXPECT_EQ(TSqlCreator::MakeParamName("Order Date", taken), "p_Order_Date_0");
    EXPECT_EQ(TSqlCreator::MakeParamName("a/b", taken), "p_a_0");
    taken = {"p_a_0"};
    // "p_a_0" is taken, so "_1" is appended to it.
    EXPECT_EQ(TSqlCreator::MakeParamName("a", taken), "p_a_0_1");
    std::string longName(40, 'x');
    taken = {TSqlCreator::MakeParamName(longName, {})};
    // The 40-character name is cut to 26 characters, giving a 30-character parameter name.
    EXPECT_EQ(taken[0], "p_" + std::string(26, 'x') + "_0");
    // With that name taken, the next one keeps 24 characters before its "_1".
    EXPECT_EQ(TSqlCreator::MakeParamName(longName, taken), "p_" + std::string(24, 'x') + "_1");

    TWriteTable t;
    t.DBType = "DBF";
    t.TableName = "T";
    t.FieldNames = {"ID", "NAME"};
    // The key is given in lower case and still matches field ID: the update sets only NAME and
    // selects the row by ID.
    t.UpdateKey = "id";
    TSqlCreator c;
    c.SetTable(&t);
    // Called before the Build methods.
    c.PrepareSql();
    EXPECT_EQ(c.BuildInsertSql(), "insert into T (ID,NAME) \r\n  values (:p_ID_0,:p_NAME_0) ");
    EXPECT_EQ(c.BuildUpdateSql(), "update T set NAME=:p_NAME_0\r\nwhere ID=:p_ID_0 ");
    // The delete statement has no where clause; it empties the whole table.
    EXPECT_EQ(c.BuildDeleteSql(), "delete from T");
}

} // namespace
} // namespace velmora::test
