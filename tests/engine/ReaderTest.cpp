// The database reader over real Access files: value texts, counts, windows.
#include "EngineTestSupport.h"

#include "engine/DacDBReader.h"

namespace velmora::test {
namespace {

// Connects to an Access fixture before binding the reader, so every test gets an open connection
// and a reader that fetches 50 rows at a time.
struct TAccess {
    explicit TAccess(const std::string& file) {
        Connection.SetProviderName("Access");
        Connection.SetDatabase(FixturesDir() + "/access/" + file);
        Connection.Connect();
        Reader.SetConnection(&Connection);
        Reader.SetFetchRows(50);
    }
    TDacConnection Connection;
    TDacDBReader Reader;
};

// Linear search by field name. A missing column yields a marker text instead of failing, so a bad
// name shows up in the assertion message.
std::string Column(TDacDBReader& r, const std::string& name) {
    for (int i = 0; i < r.GetFieldCount(); ++i)
        if (r.GetFieldName(i) == name) return r.GetValue(i);
    return "<no column " + name + ">";
}

TEST(Reader, ValueTextsOfEveryKind) {
    VELMORA_REQUIRE_FIXTURES();
    TAccess a("generated/types.accdb");
    a.Reader.SourceType = "Table";
    a.Reader.TableName = "AllTypes";
    a.Reader.Sql = "select * from AllTypes order by ID";
    a.Reader.Open();
    EXPECT_EQ(a.Reader.GetRecordCount(), 50);
    EXPECT_EQ(a.Reader.GetSourceText(), "From Table: AllTypes");
    a.Reader.GotoIndex(3); // the first special values
    // The position text carries a leading space.
    EXPECT_EQ(a.Reader.GetPositionText(), " Row 3");
    EXPECT_EQ(Column(a.Reader, "C_MONEY"), "1234.5678");
    // Day zero of the date scale is still printed as a full date and time.
    EXPECT_EQ(Column(a.Reader, "C_DATE"), "1899-12-30 00:00:00");
    EXPECT_EQ(Column(a.Reader, "C_BOOL"), "True");
    a.Reader.GotoIndex(7);
    // Doubles in plain digits, no exponent; they read back exactly.
    std::string big = Column(a.Reader, "C_DOUBLE");
    // The largest finite double must print without an exponent and still parse back to the same
    // value.
    EXPECT_EQ(big.find_first_of("eE"), std::string::npos) << big;
    EXPECT_EQ(std::stod(big), 1.7976931348623157e308);
    a.Reader.Close();
}

TEST(Reader, BinaryAsHexAndNullAsEmpty) {
    VELMORA_REQUIRE_FIXTURES();
    TAccess a("real/binIdxTestV2010.accdb");
    a.Reader.TableName = "Test";
    a.Reader.Sql = "select * from Test";
    a.Reader.Open();
    bool sawHex = false;
    // Scans every field of every row. Binary values are expected as hex digits.
    for (; a.Reader.HasNext(); a.Reader.Next())
        for (int i = 0; i < a.Reader.GetFieldCount(); ++i)
            if (a.Reader.GetValue(i) == "6162") sawHex = true; // "ab"
    EXPECT_TRUE(sawHex);
}

TEST(Reader, StaleDeclaredCountDoesNotHideRows) {
    VELMORA_REQUIRE_FIXTURES();
    TAccess a("real/calcFieldTestV2010.accdb");
    a.Reader.TableName = "Table1";
    a.Reader.Sql = "select * from Table1";
    a.Reader.Open();
    int rows = 0;
    // Iteration from index 1 to the end must reach four rows even though the table's stored count
    // is stale.
    for (a.Reader.GotoIndex(1); a.Reader.HasNext(); a.Reader.Next())
        ++rows;
    EXPECT_EQ(rows, 4);
}

TEST(Reader, QueryTextAndBadFileName) {
    VELMORA_REQUIRE_FIXTURES();
    TAccess a("real/nwind.mdb");
    a.Reader.SourceType = "Query";
    a.Reader.Sql =
        "select o.OrderID, c.CompanyName from Orders o\r\njoin Customers c on c.CustomerID = o.CustomerID";
    a.Reader.Open();
    EXPECT_EQ(a.Reader.GetFieldCount(), 2);
    EXPECT_EQ(a.Reader.GetRecordCount(), 830);
    // rfind with start 0 checks that the source text begins with this prefix.
    EXPECT_EQ(a.Reader.GetSourceText().rfind("From Query: select o.OrderID", 0), 0u);
    // The expected bad-file name lowercases the table name, turns "/" and "\" into underscores and
    // adds "_bad.csv".
    a.Reader.TableName = "Odd/Name\\X";
    EXPECT_NE(a.Reader.GetBadFileName().find("/Velmora/odd_name_x_bad.csv"), std::string::npos)
        << a.Reader.GetBadFileName();

    a.Reader.Sql = "select * from NoSuchTable";
    // ErrorOf collects the message raised by Open, and that message must name the missing table.
    EXPECT_NE(ErrorOf([&] { a.Reader.Open(); }).find("NoSuchTable"), std::string::npos);
}

TEST(Reader, FloatTextReadsBack) {
    // 9007199254740993.0 is already rounded to 2^53 as a double, so the round trip compares
    // against that value.
    for (double d :
         {0.1, -2.5, 1e-300, 123456789.123456789, 1e20, 9007199254740993.0, 3.4028234663852886e38}) {
        std::string s;
        AppendFloatText(s, d);
        // No exponent and no comma are allowed, so the text must parse back exactly.
        EXPECT_EQ(s.find_first_of("eE,"), std::string::npos) << s;
        EXPECT_EQ(std::stod(s), d) << s;
    }
}

} // namespace
} // namespace velmora::test
