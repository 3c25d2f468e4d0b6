// Table structures: the structure query on a real Access file, date parsers
// per database type, and the sample-row detection.
#include "db/TableStruct.h"
#include "app/DBObjectFactory.h"
#include "dac/DacConnection.h"
#include "parse/AccessDateFormatParser.h"
#include "parse/DBFDateFormatParser.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Runs f and turns any std::exception it throws into its message text, so a test can compare
// messages with EXPECT_EQ. It returns the sentinel "(no error)" when f finishes normally, which
// lets a test assert that a failure happened without naming the message. Exceptions not derived
// from std::exception are not caught and escape to the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(DBTableStruct, FillStructReadsTypesAndKindsWithoutRows) {
    VELMORA_REQUIRE_FIXTURES();
    TDBObjectFactory factory("Access");
    TDacConnection* c = factory.GetConnection();
    c->SetDatabase(test::FixturesDir() + "/access/real/nwind.mdb");
    c->Connect();

    TDBTableStruct s;
    // Setting the factory is what fills DBType and picks the date parser; the checks below show
    // that an Access factory yields an Access-specific parser.
    s.SetFactory(&factory);
    EXPECT_EQ(s.DBType, "Access");
    EXPECT_NE(dynamic_cast<TAccessDateFormatParser*>(s.DateParser()), nullptr);
    s.TableName = "Orders";
    s.FillStruct();
    EXPECT_EQ(s.FieldNames.Count(), 14u);
    // After FillStruct the working column list equals every field of the table, and no rows are
    // read.
    EXPECT_EQ(s.Columns, s.FieldNames);
    EXPECT_EQ(s.FieldDBTypes.Values("ShipName"), "varchar(40)");
    EXPECT_EQ(s.FieldKind("OrderID"), ftAutoInc);
    // The name is passed in lower case and is still expected to be found as a date column, while
    // an unknown name gives false instead of throwing.
    EXPECT_TRUE(s.IsDateColumn("orderdate"));
    EXPECT_FALSE(s.IsDateColumn("ShipName"));
    EXPECT_FALSE(s.IsDateColumn("NotAColumn"));

    // SetColumns narrows the columns that GetFieldKindNames reports, in the given order, as
    // name=kind pairs.
    s.SetColumns(TStringList{"OrderID", "Freight"});
    EXPECT_EQ(s.GetFieldKindNames(), (TStringList{"OrderID=ftAutoInc", "Freight=ftCurrency"}));
    // FieldKind, unlike IsDateColumn, throws for a name outside the columns, and the message names
    // both the field and the table.
    EXPECT_EQ(ErrorOf([&] { s.FieldKind("Nope"); }), "Field Nope is not a column of Orders");

    // A missing table fails the structure query.
    s.TableName = "No Such Table";
    EXPECT_NE(ErrorOf([&] { s.FillStruct(); }), "(no error)");

    // Clear empties columns and kinds and resets LoadType to "Replace", but keeps DBType together
    // with its parser.
    s.Clear();
    EXPECT_TRUE(s.Columns.Empty());
    EXPECT_TRUE(s.FieldKinds.empty());
    EXPECT_EQ(s.LoadType, "Replace");
    EXPECT_EQ(s.DBType, "Access"); // the parser stays with the side
}

TEST(TableStruct, DateParserFollowsDatabaseType) {
    TTableStruct s;
    TDateFormatParser* generic = s.DateParser();
    ASSERT_NE(generic, nullptr);
    s.SetDBType("Dbf");
    EXPECT_NE(dynamic_cast<TDBFDateFormatParser*>(s.DateParser()), nullptr);
    TDateFormatParser* dbf = s.DateParser();
    // Setting the same type again must keep the parser object itself, which is why the pointers
    // are compared rather than the types.
    s.SetDBType("Dbf"); // same type: same parser
    EXPECT_EQ(s.DateParser(), dbf);
    // An empty type falls back to the exact base parser class; typeid rejects any subclass here.
    s.SetDBType("");
    EXPECT_EQ(typeid(*s.DateParser()), typeid(TDateFormatParser));
}

TEST(TableStruct, ReadSourceSampleDetectsAutoDetectColumnsOnly) {
    TTableStruct s;
    s.SetDBType("Dbf");
    s.SetColumns(TStringList{"A", "B", "C"});
    // Only B is set to "Auto Detect", so only B is expected to be replaced by the sample; C keeps
    // its explicit format.
    s.DateFormats.SetValue("B", "Auto Detect");
    s.DateFormats.SetValue("C", "yyyy-mm-dd");
    EXPECT_TRUE(s.HasAutoDetect());
    TSampleRows rows = {{"x", "2024-03-01", "1"}, {"y", "2023-12-31", "2"}};
    s.ReadSourceSample(rows);
    EXPECT_FALSE(s.HasAutoDetect());
    EXPECT_NE(s.DateFormats.Values("B"), "");
    EXPECT_EQ(s.DateFormats.Values("C"), "yyyy-mm-dd");

    // A column beyond the sample's width.
    s.DateFormats.SetValue("C", "auto detect");
    TSampleRows narrow = {{"x", "2024-03-01"}};
    EXPECT_EQ(ErrorOf([&] { s.ReadSourceSample(narrow); }),
              "TTableStruct.ReadSourceSample, FieldName: C FieldIndex: 2 >  Source Column Count: 2 - 1");
}

TEST(TableStruct, ReadSourceSampleForNToNFindsDatesAndNumbers) {
    TTableStruct s;
    s.SetDBType("Dbf");
    s.SetColumns(TStringList{"D", "N1", "N2", "T"});
    // The last non-empty value other than N/A decides whether a column is numeric.
    TSampleRows rows = {
        {"2024-03-01", "12", "abc", "12"}, {"2024-03-02", "", "12", "abc"}, {"2024-03-03", "n/a", "", ""}};
    // Tracing the rule: N1 has "12", "" and "n/a", so its last usable value is "12" and it is
    // numeric; N2 ends on "12" after "abc", so it is numeric; T ends on "abc", so it is not. Only
    // D gets a date format.
    s.ReadSourceSampleForNToN(rows);
    EXPECT_TRUE(s.DateFormats.HasName("D"));
    EXPECT_FALSE(s.DateFormats.HasName("N1"));
    EXPECT_EQ(s.NumericColumns, (TStringList{"N1", "N2"}));
    // With one-column rows, N1 at index 1 is the first non-date column past the width, so it is
    // the one named in the error.
    EXPECT_EQ(
        ErrorOf([&] { s.ReadSourceSampleForNToN({{"2024-03-01"}}); }),
        "TTableStruct.ReadSourceSampleForNToN, FieldName: N1 FieldIndex: 1 >  Source Column Count: 1 - 1");
}
