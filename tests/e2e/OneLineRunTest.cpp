// One-line conversions and listings of the built program: tables=, query=,
// the load types, the row window, the error allowance, save_session= and
// list=, read back with an independent DBF reader (python3 dbfread).
#include "ConvertRunSupport.h"

#include "platform/TextFile.h"

using namespace velmora;
using namespace velmora::test;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(OneLineRun, TablesWithBlanksAreCreatedAndSavedAsASessionThatRunsAgain) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    std::string saved = r.Root + "/again";
    ASSERT_EQ(r.Run("'tables=Orders, order details' load=replace save_session=" + saved, "real/nwind.mdb"), 0)
        << r.Log;
    EXPECT_TRUE(Has(r.Log, "] Total Convert Records: 2985\r\n")) << r.Log;
    EXPECT_EQ(TConvertRun::LineCount(r.Rows("Order_Details.DBF", "OrderID")), 2155u);
    // The saved session names both tables and runs on its own (replace: no doubles).
    std::string text = ReadTextFileUtf8(saved + ".ula");
    EXPECT_TRUE(Has(text, "SelectedItems=\"Order Details\",Orders\r\n")) << text;
    EXPECT_TRUE(Has(text, "LoadType=Replace\r\n")) << text;
    ASSERT_EQ(r.Run("session=" + saved + ".ula", "real/nwind.mdb"), 0) << r.Log;
    EXPECT_EQ(TConvertRun::LineCount(r.Rows("Orders.DBF", "OrderID")), 830u);
}

TEST(OneLineRun, RowWindowUpdateByKeyAndQueryIntoATable) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    ASSERT_EQ(r.Run("tables=Shippers skip=1 take=1", "real/nwind.mdb"), 0) << r.Log;
    EXPECT_EQ(r.Rows("Shippers.DBF", "ShipperID,CompanyNam"), "2|United Package\n");
    // Only a skip: every row after it.
    ASSERT_EQ(r.Run("tables=Shippers skip=2 load=replace", "real/nwind.mdb"), 0) << r.Log;
    EXPECT_EQ(r.Rows("Shippers.DBF", "ShipperID"), "3\n");
    // Upsert by the key: row 3 is found again, rows 1 and 2 are added.
    ASSERT_EQ(r.Run("tables=shippers load=upsert key=ShipperID", "real/nwind.mdb"), 0) << r.Log;
    EXPECT_EQ(r.Rows("Shippers.DBF", "ShipperID"), "3\n1\n2\n");
    // A query into the existing table, its columns found by name (CompanyName
    // became the ten-character CompanyNam), saved as a .ulq session.
    ASSERT_EQ(r.Run("'query=SELECT CompanyName, ShipperID FROM Shippers WHERE ShipperID < 3' "
                    "dest_table=SHIPPERS load=replace save_session=" +
                        r.Root + "/q.ulq",
                    "real/nwind.mdb"),
              0)
        << r.Log;
    EXPECT_EQ(r.Rows("Shippers.DBF", "ShipperID,CompanyNam"), "1|Speedy Express\n2|United Package\n");
    EXPECT_TRUE(Has(ReadTextFileUtf8(r.Root + "/q.ulq"), "ConvertType=QueryToTable")) << r.Log;
}

// Wrong arguments end the run with exit status 1 and a line saying why,
// before anything is written.
TEST(OneLineRun, WrongArgumentsFailWithTheirReason) {
    VELMORA_REQUIRE_FIXTURES();
    const std::pair<const char*, const char*> cases[] = {
        {"tables=Nope", "The source has no table \"Nope\"; nothing was converted."},
        {"'tables=Zz*'", "No source table matches \"Zz*\"; nothing was converted."},
        {"tables=Orders load=merge", "load=merge is not one of append, replace, update, upsert"},
        {"tables=Orders load=update", "load=update needs key=FIELD"},
        {"tables=Orders key=OrderID", "key= serves load=update and load=upsert only"},
        {"tables=Orders skip=-1", "skip=-1 is not a whole number of 0 or more"},
        {"tables=Orders errors=x", "errors=x is not a whole number of 0 or more"},
        {"'query=SELECT * FROM Orders'", "query= needs dest_table=TABLE"},
        {"'query=SELECT * FROM Orders' dest_table=NOPE", "The destination has no table \"NOPE\""},
        {"tables=Orders save_session=x.ulq", "this conversion is saved as a .ula file"},
        {"list=both", "list=both: give list=source or list=dest."},
    };
    for (const auto& [args, why] : cases) {
        TConvertRun r;
        EXPECT_EQ(r.Run(args, "real/nwind.mdb"), 1) << args;
        EXPECT_TRUE(Has(r.Log, why)) << args << "\n" << r.Log;
        EXPECT_TRUE(std::filesystem::is_empty(r.Dbf())) << args;
    }
}

// A key that names no field, and a row that cannot be converted, fail the
// run (exit status 1) after converting what can be converted.
TEST(OneLineRun, WrongKeyAndFailingRowsGiveExitStatusOne) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    ASSERT_EQ(r.Run("tables=Shippers", "real/nwind.mdb"), 0) << r.Log;
    EXPECT_EQ(r.Run("tables=Shippers load=update key=NoSuch", "real/nwind.mdb"), 1);
    EXPECT_TRUE(Has(r.Log, "Update key \"NoSuch\" names no field")) << r.Log;
    // Columns named after no field go by position: text into the number
    // field ShipperID, so both rows fail and go to the bad-row file.
    EXPECT_EQ(r.Run("'query=SELECT CompanyName AS A, Phone AS B FROM Shippers WHERE ShipperID > 1' "
                    "dest_table=Shippers "
                    "load=replace",
                    "real/nwind.mdb"),
              1);
    EXPECT_TRUE(Has(r.Log, "2 rows can not convert.")) << r.Log;
}

TEST(OneLineRun, ListPrintsNameKindRowsAndColumns) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    ASSERT_EQ(r.Run("list=source", "real/nwind.mdb"), 0) << r.Log;
    EXPECT_TRUE(Has(r.Output, "Order Details\ttable\t2155\t5\n")) << r.Output;
    EXPECT_TRUE(Has(r.Output, "Umsätze\ttable\t830\t14\n")) << r.Output;
    EXPECT_TRUE(Has(r.Output, "Invoices\tview\t2155\t26\n")) << r.Output;
    ASSERT_EQ(r.Run("tables=Shippers,Categories", "real/nwind.mdb"), 0) << r.Log;
    ASSERT_EQ(r.Run("list=dest", "real/nwind.mdb"), 0) << r.Log;
    EXPECT_TRUE(Has(r.Output, "Shippers\ttable\t3\t3\n")) << r.Output;
    EXPECT_TRUE(Has(r.Output, "Categories\ttable\t8\t4\n")) << r.Output;
}

} // namespace
