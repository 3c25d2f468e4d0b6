// Verification of a run (verify=1): the rows an item wrote are read back
// from real DBF tables and compared with the source rows as converted.
#include "EngineTestSupport.h"

#include "engine/ConvertItem.h"
#include "engine/DacDBWriter.h"
#include "engine/IterativeConverter.h"
#include "engine/ValueCanon.h"

#include <cstdlib>

namespace velmora::test {
namespace {

class TVerifyItem : public TConvertItem {
public:
    TVerifyItem(TDataReader* r, TDataWriter* w) {
        SetReader(r);
        SetWriter(w);
    }
};

// A test's statement between the write and the read-back (see WriteVerifier.h).
struct TPlantedChange {
    explicit TPlantedChange(const std::string& sql) { setenv("VELMORA_VERIFY_TEST_SQL", sql.c_str(), 1); }
    ~TPlantedChange() { unsetenv("VELMORA_VERIFY_TEST_SQL"); }
};

const std::vector<std::string> kNames = {"ID", "NAME", "NOTES", "AMOUNT", "DAY", "OK"};

// A table of the common types, written the way a session writes it.
struct TVerifyRun {
    TVerifyRun(const std::string& format, const std::string& load, const std::string& codePage = "1252")
        : Db(format, codePage) {
        Db.Exec("create table T (ID numeric(5,0), NAME char(5), NOTES memo, AMOUNT numeric(10,2), DAY date, "
                "OK logical)");
        Table.DBType = "DBF";
        Table.TableName = "T";
        Table.FieldNames = kNames;
        Table.FieldTypes = {ftInteger, ftString, ftMemo, ftFloat, ftDate, ftBoolean};
        Table.TextLengths = {0, 5, 0, 0, 0, 0};
        Table.NumberWidths = {5, 0, 0, 10, 0, 0};
        Table.NumberDecimals = {0, -1, -1, 2, -1, -1};
        Table.LoadType = load;
        Table.UpdateKey = "ID";
        Writer.SetConnection(&Db.Connection);
        Writer.SetTable(&Table);
    }
    // Converts the rows with verification; the item's outcome.
    TVerifyResult Run(const TRows& rows, long long skip = 0) {
        TMemoryReader reader(kNames, rows);
        TVerifyItem item(&reader, &Writer);
        if (skip > 0) {
            item.LoadRowsType = "Part";
            item.SkipRows = skip;
            item.LoadRows = -1;
        }
        TGridDataConverter c;
        c.SetConvertItem(&item);
        c.SetVerify(true);
        c.Execute();
        Warnings = c.Status().Warnings;
        if (!c.VerifyResult()) ADD_FAILURE() << "not verified";
        return c.VerifyResult().value_or(TVerifyResult());
    }
    TDbfFolder Db;
    TWriteTable Table;
    TDBFWriter Writer;
    std::vector<std::string> Warnings;
};

std::vector<std::string> Lines(const TVerifyResult& r) {
    return r.Lines();
}

// Rows whose values the destination keeps only in part: a cut text, text
// outside code page 1252 (written as "?"), rounded amounts, a time of day in
// a date field, midnight of 1899-12-30 (written empty), blanks, nulls and
// logicals in several spellings. Every flavour keeps them as the run said.
const TRows kValues = {
    {"1", "Smithson", "memo text", "1.005", "2018-03-19 10:30:00", "true"},
    {"2", "Мир", "Ελληνικά", "12.5", "2018-03-19", "N"},
    {"3", "ab  ", "", "-2.675", "1899-12-30", ""},
    {"4", "", "line 1\r\nline 2", "", "", "yes"},
    {"5", "e", "trailing  ", "1234567.891", "2020-02-29 23:59:59", "0"},
};

TEST(Verify, RowsAsConvertedPassInEveryFlavourAndLoadType) {
    for (const char* format :
         {"dBaseIII", "dBaseIV", "dBaseV", "dBaseVII", "FoxPro2", "VisualFoxPro", "HiPerSix"})
        for (const char* load : {"Append", "Replace", "Upsert"}) {
            SCOPED_TRACE(std::string(format) + " " + load);
            TVerifyRun run(format, load);
            // Rows there before: Append keeps them ahead of the new ones,
            // Replace removes them, Upsert updates rows 1 and 2 in place.
            ASSERT_TRUE(run.Run({{"1", "old", "", "1", "", ""}, {"2", "old", "", "2", "", ""}}).Passed());
            TVerifyResult r = run.Run(kValues);
            EXPECT_EQ(Lines(r), std::vector<std::string>{"Verified: 5 rows"});
            EXPECT_FALSE(run.Warnings.empty()); // the changes were counted
        }
}

TEST(Verify, VisualFoxProTypesAndAUtf8Table) {
    TDbfFolder db("VisualFoxPro", "UTF-8");
    db.Exec("create table V (ID integer, AT datetime, PRICE currency, RATE double, NAME char(5))");
    TWriteTable t;
    t.DBType = "DBF";
    t.TableName = "V";
    t.FieldNames = {"ID", "AT", "PRICE", "RATE", "NAME"};
    t.FieldTypes = {ftInteger, ftDateTime, ftCurrency, ftFloat, ftString};
    t.TextLengths = {0, 0, 0, 0, 5};
    t.NumberWidths = {0, 0, 0, 0, 0};
    t.NumberDecimals = {0, -1, 4, -1, -1};
    TDBFWriter w;
    w.SetConnection(&db.Connection);
    w.SetTable(&t);
    TMemoryReader reader(t.FieldNames, {{"1", "2018-03-19 10:30:15", "12.34567", "0.1", "漢字仮名"},
                                        {"2", "", "-922337203685477.5807", "1e-300", "ab"},
                                        {"3", "1999-12-31", "0", "-0", "äöü"}});
    TVerifyItem item(&reader, &w);
    TGridDataConverter c;
    c.SetConvertItem(&item);
    c.SetVerify(true);
    c.Execute();
    ASSERT_TRUE(c.VerifyResult());
    EXPECT_EQ(c.VerifyResult()->Lines(), std::vector<std::string>{"Verified: 3 rows"});
}

// A change planted between the write and the read-back is listed with its
// source row (numbered as the run numbers them: after the window's skipped
// rows, counting a row that failed), field and both values.
TEST(Verify, ChangedMissingAndExtraRowsAreListed) {
    const TRows rows = {{"1", "a", "", "1", "", ""},
                        {"2", "b", "", "12abc", "", ""}, // fails: not a number
                        {"3", "c", "", "3", "2018-01-02", "T"},
                        {"4", "d", "", "4", "", ""}};
    {
        TVerifyRun run("dBaseIV", "Append");
        TPlantedChange change("update T set NAME = 'zz', DAY = null where ID = 3");
        TRows window = {{"0", "skip", "", "0", "", ""}};
        window.insert(window.end(), rows.begin(), rows.end());
        TVerifyResult r = run.Run(window, 1);
        EXPECT_EQ(r.Status, TVerifyResult::vsDifferences);
        EXPECT_EQ(Lines(r),
                  (std::vector<std::string>{"Verification: 1 of 3 rows differ; the first differences:",
                                            "Row 3, field NAME: source \"c\", destination \"zz\"",
                                            "Row 3, field DAY: source \"2018-01-02\", destination null"}));
    }
    {
        TVerifyRun run("dBaseIV", "Replace");
        TPlantedChange change("delete from T where ID = 4");
        EXPECT_EQ(Lines(run.Run(rows)),
                  (std::vector<std::string>{"Verification: 1 of 3 rows differ; the first differences:",
                                            "Row 4: not found in the destination"}));
    }
    {
        TVerifyRun run("dBaseIV", "Append");
        TPlantedChange change("insert into T (ID, NAME) values (9, 'x')");
        EXPECT_EQ(Lines(run.Run(rows)),
                  (std::vector<std::string>{"Verification: 1 of 3 rows differ; the first differences:",
                                            "The destination holds 1 row more than the run wrote"}));
    }
    // Upsert finds its rows by the key.
    const std::pair<const char*, const char*> byKey[] = {
        {"update T set ID = 11 where ID = 1", "Row 1: not found in the destination (ID \"1\")"},
        {"update T set AMOUNT = 3.5 where ID = 3", "Row 3, field AMOUNT: source \"3\", destination \"3.5\""}};
    for (const auto& [sql, line] : byKey) {
        TVerifyRun run("VisualFoxPro", "Upsert");
        ASSERT_TRUE(run.Run(rows).Passed());
        TPlantedChange change(sql);
        EXPECT_EQ(
            Lines(run.Run(rows)),
            (std::vector<std::string>{"Verification: 1 of 3 rows differ; the first differences:", line}));
    }
}

// Update: rows whose key finds no destination row wrote nothing and are
// said apart; the rows it changed are found again by the key.
TEST(Verify, UpdateComparesTheRowsItChanged) {
    TVerifyRun run("FoxPro2", "Append");
    ASSERT_TRUE(run.Run({{"1", "a", "", "1", "", ""}, {"2", "b", "", "2", "", ""}}).Passed());
    run.Table.LoadType = "Update";
    TVerifyResult r = run.Run({{"2", "bb", "x", "2.5", "", "T"}, {"7", "none", "", "", "", ""}});
    EXPECT_EQ(Lines(r), (std::vector<std::string>{"Verified: 1 row",
                                                  "Verification: 1 row found no destination row to update"}));
    TPlantedChange change("update T set NOTES = 'other' where ID = 2");
    r = run.Run({{"2", "bb", "x", "2.5", "", "T"}});
    EXPECT_EQ(Lines(r),
              (std::vector<std::string>{"Verification: 1 of 1 row differs; the first differences:",
                                        "Row 1, field NOTES: source \"x\", destination \"other\""}));
}

// What values compare equal once they went through a field of that form.
TEST(Verify, CanonicalFormsOfValues) {
    auto text = [](const char* s) { return TDacValue::FromText(s); };
    const struct {
        TCanonField Field;
        int CodePage;
        TDacValue Bound, Read;
        bool Equal;
    } cases[] = {
        {{TCanonKind::Text, 5}, 1252, text("abcdefg"), text("abcde"), true},
        {{TCanonKind::Text, 5}, 1252, text("ab  "), text("ab"), true},
        {{TCanonKind::Text, 5}, 1252, text("Мир"), text("???"), true},
        {{TCanonKind::Text, 5}, 1252, TDacValue(), text(""), true},
        {{TCanonKind::Text, 5}, 1252, text("abd"), text("abc"), false},
        {{TCanonKind::Text, 5}, 1252, text(" ab"), text("ab"), false},
        {{TCanonKind::Text, 5}, 65001, text("漢字仮名"), text("漢"), true},
        {{TCanonKind::Text, 2}, 0, text("äöü"), text("äö"), true},
        {{TCanonKind::Number, 0}, 0, TDacValue::FromInt(5), TDacValue::FromFloat(5.0), true},
        {{TCanonKind::Number, 0}, 0, text(" 12.50"), TDacValue::FromFloat(12.5), true},
        {{TCanonKind::Number, 0}, 0, TDacValue::FromFloat(-0.0), TDacValue::FromInt(0), true},
        {{TCanonKind::Number, 0}, 0, TDacValue::FromFloat(1.23), TDacValue::FromFloat(1.24), false},
        {{TCanonKind::Number, 0},
         0,
         TDacValue::FromInt(9007199254740993),
         TDacValue::FromFloat(9007199254740992.0),
         false},
        {{TCanonKind::Number, 0}, 0, TDacValue(), TDacValue::FromInt(0), false},
        {{TCanonKind::Number, 0}, 0, text("  "), TDacValue(), true},
        {{TCanonKind::Date, 0}, 0, text("2018-03-19 10:30:00"), text("2018-03-19"), true},
        {{TCanonKind::Date, 0}, 0, text("2018-03-19"), text("2018-03-20"), false},
        {{TCanonKind::DateTime, 0}, 0, text("2018-03-19 10:30:00"), TDacValue::FromFloat(43178.4375), true},
        {{TCanonKind::DateTime, 0}, 0, text("2018-03-19 10:30:00"), text("2018-03-19"), false},
        {{TCanonKind::Boolean, 0}, 0, text("yes"), TDacValue::FromInt(1), true},
        {{TCanonKind::Boolean, 0}, 0, TDacValue::FromInt(0), TDacValue::FromInt(1), false},
        {{TCanonKind::Bytes, 3},
         0,
         TDacValue::FromBlob(std::string("\x01\x02\x03\x04", 4)),
         TDacValue::FromBlob("\x01\x02\x03"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ValueText(c.Bound) + " / " + ValueText(c.Read));
        TValueCanon canon({c.Field}, c.CodePage);
        std::string a, b;
        canon.Append(a, 0, c.Bound);
        canon.Append(b, 0, c.Read);
        EXPECT_EQ(a == b, c.Equal);
        std::uint64_t ha = 0, hb = 0;
        canon.Hash(ha, 0, c.Bound);
        canon.Hash(hb, 0, c.Read);
        EXPECT_EQ(ha == hb, c.Equal);
    }
}

} // namespace
} // namespace velmora::test
