// The "Access" provider through the data-access layer: queries, field types,
// metadata, views and refusals, on the shared Access fixtures.
#include "dac/access/AccessDacProvider.h"
#include "core/RttiUtil.h"
#include "dac/DacConnection.h"
#include "dac/DacMetaData.h"
#include "dac/DacQuery.h"
#include "dac/access/AccessClassInit.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <map>

using namespace velmora;

// Registers the Access provider, which the Registration test then looks up as "access" and creates
// by its qualified class name.
extern "C" void VelmoraTestRegisterClasses() {
    RegisterAccessProvider();
}

namespace {

// Fixture paths are relative to the access subfolder of the shared fixtures directory.
std::string Fixture(const std::string& rel) {
    return test::FixturesDir() + "/access/" + rel;
}

// Connects in the constructor, so the connection is open as soon as the object exists, and a
// connect failure throws right there in the test.
struct TAccessConnection {
    TDacConnection Connection;
    explicit TAccessConnection(const std::string& file) {
        Connection.SetProviderName("Access");
        Connection.SetDatabase(file);
        Connection.Connect();
    }
};

// All rows of a query as text, NULL as "<NULL>".
std::vector<std::vector<std::string>> Rows(TDacConnection& c, const std::string& sql) {
    TDacQuery q(&c);
    q.SetSQL(sql);
    // The rows are read once, forward, through Eof and Next.
    q.SetUnidirectional(true);
    q.Open();
    std::vector<std::vector<std::string>> rows;
    while (!q.Eof()) {
        rows.emplace_back();
        // Each row gets one cell per field, and NULL becomes the "<NULL>" marker so it stays
        // distinct from an empty string.
        for (int i = 0; i < q.FieldCount(); ++i)
            rows.back().push_back(q.Fields(i).IsNull() ? "<NULL>" : q.Fields(i).AsString());
        q.Next();
    }
    return rows;
}

std::string One(TDacConnection& c, const std::string& sql) {
    auto rows = Rows(c, sql);
    // Returns the first cell of the first row. "<no row>" covers both an empty result and a row
    // without columns, so a test can tell no result from a NULL one.
    return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
}

// Returns the message of the Exception that Open raises, or an empty string when the query opens.
// Other exception types propagate.
std::string ErrorOf(TDacConnection& c, const std::string& sql) {
    try {
        TDacQuery q(&c);
        q.SetSQL(sql);
        q.Open();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// Each map entry becomes a restriction option; for example, {"TABLE_TYPE","VIEW"} narrows "Tables"
// to views. The metadata comes from the object CheckConnected returns.
TDacMetaTable Meta(TDacConnection& c, const std::string& kind, std::map<std::string, std::string> r = {}) {
    TDacOptions o;
    for (const auto& [k, v] : r)
        o.SetValue(k, v);
    return c.CheckConnected().GetMetaData(kind, o);
}

std::string Cell(const TDacMetaTable& t, size_t row, const char* col) {
    int c = t.ColumnIndex(col);
    // .at() makes an out-of-range row or column index throw instead of reading past the table.
    const TDacValue& v = t.Rows().at(row).at(size_t(c));
    return v.IsNull() ? "<NULL>" : ValueText(v);
}

} // namespace

TEST(AccessDacProvider, Registration) {
    // The registry is queried as "access" while the provider reports its name as "Access".
    EXPECT_TRUE(TDacProviders::IsRegistered("access"));
    auto p = TRttiUtil::CreateAs<TDacProvider>("AccessDacProvider.TAccessDacProvider");
    EXPECT_EQ(p->GetProviderName(), "Access");
}

TEST(AccessDacProvider, FieldTypesAndValues) {
    VELMORA_REQUIRE_FIXTURES();
    TAccessConnection a(Fixture("generated/types.mdb"));
    TDacQuery q(&a.Connection);
    q.SetSQL("select * from AllTypes where ID = 3");
    q.Open();
    struct Case {
        const char* Column;
        TFieldType Type;
        const char* Text;
    } cases[] = {
        {"ID", ftAutoInc, "3"},
        {"C_BOOL", ftBoolean, "True"},
        {"C_BYTE", ftByte, "0"},
        {"C_INT", ftSmallint, "-32768"},
        {"C_LONG", ftInteger, "-2147483648"},
        {"C_MONEY", ftCurrency, "1234.5678"},
        {"C_FLOAT", ftFloat, "3.4028235e+38"},
        {"C_DOUBLE", ftFloat, "1e+308"},
        {"C_DATE", ftDateTime, "1899-12-30 00:00:00"},
        {"C_BINARY", ftVarBytes, std::string(1, '\0').c_str()},
        {"C_TEXT", ftWideString, "A"},
        {"C_OLE", ftBlob, "*"},
        {"C_MEMO", ftWideMemo, "x"},
        {"C_GUID", ftGuid, "{00000000-0000-0000-0000-000000000000}"},
        {"C_NUMERIC", ftFMTBcd, "1.5"},
    };
    // Each case names a column of row 3, the type the provider must report and the value as text.
    // C_BINARY holds one zero byte, so it is compared through AsBytes, since a C string would end
    // at the NUL.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Column);
        TDacField& f = q.FieldByName(c.Column);
        // Types are compared by name so that a failure prints readable names instead of enum
        // numbers.
        EXPECT_EQ(FieldTypeName(f.DataType()), FieldTypeName(c.Type));
        if (std::string(c.Column) == "C_BINARY")
            EXPECT_EQ(f.AsBytes(), std::string(1, '\0'));
        else
            EXPECT_EQ(f.AsString(), c.Text);
    }
    // These field sizes match what the Metadata test expects as DATA_LENGTH 255 and precision 18
    // with scale 4.
    EXPECT_EQ(q.FieldByName("C_TEXT").Size(), 255);
    EXPECT_EQ(q.FieldByName("C_NUMERIC").Precision(), 18);
    EXPECT_EQ(q.FieldByName("C_NUMERIC").Scale(), 4);

    // Values a double cannot carry stay exact as text; the rest are numbers.
    EXPECT_EQ(One(a.Connection, "select C_MONEY from AllTypes where ID = 7"), "922337203685477.5807");
    EXPECT_EQ(One(a.Connection, "select C_NUMERIC from AllTypes where ID = 5"), "99999999999999.9999");
    // typeof shows the storage class: in row 3 both currency and numeric are real, while in row 7
    // the currency is text because of its 19 significant digits and the numeric stays real.
    EXPECT_EQ(One(a.Connection, "select typeof(C_MONEY) || typeof(C_NUMERIC) from AllTypes where ID = 3"),
              "realreal");
    EXPECT_EQ(One(a.Connection, "select typeof(C_MONEY) || typeof(C_NUMERIC) from AllTypes where ID = 7"),
              "textreal");
    // Equality on a currency stored as real still matches the literal 1234.5678 exactly once.
    EXPECT_EQ(One(a.Connection, "select count(*) from AllTypes where C_MONEY = 1234.5678"), "1");
    // Row 7's single-precision value reads back as 0.1, not as the longer digits of its widened
    // double.
    EXPECT_EQ(One(a.Connection, "select C_FLOAT from AllTypes where ID = 7"), "0.1");
    // Row 10's date falls before row 3's 1899-12-30 00:00:00, and its time of day still comes out
    // as 06:00.
    EXPECT_EQ(One(a.Connection, "select C_DATE from AllTypes where ID = 10"), "1899-12-29 06:00:00");
    // q is still on row 3, whose date 1899-12-30 00:00:00 is the zero of the date-time scale.
    EXPECT_DOUBLE_EQ(q.FieldByName("C_DATE").AsDateTime(), 0.0);
    // NULL and "" stay apart through SQL.
    EXPECT_EQ(One(a.Connection, "select count(*) from AllTypes where C_TEXT = ''"), "1");
    // Across the table exactly one row holds the empty string, and among rows 1 and 2 exactly one
    // holds NULL.
    EXPECT_EQ(One(a.Connection, "select count(*) from AllTypes where ID < 3 and C_TEXT is null"), "1");
}

TEST(AccessDacProvider, AccessSqlOnNorthwind) {
    VELMORA_REQUIRE_FIXTURES();
    TAccessConnection a(Fixture("real/nwind.mdb"));
    TDacConnection& c = a.Connection;
    // Brackets allow names with spaces. The counts are those of the fixture file.
    EXPECT_EQ(One(c, "select count(*) from [Order Details]"), "2155");
    EXPECT_EQ(One(c, "select top 1 ProductName from Products order by UnitPrice desc"),
              "C\xC3\xB4te de Blaye");
    EXPECT_EQ(Rows(c, "select top 5 * from Orders").size(), 5u);
    // Join and grouping.
    auto rows =
        Rows(c, "select c.CategoryName, count(*) as n from Categories c inner join Products p "
                "on c.CategoryID = p.CategoryID group by c.CategoryName order by n desc, c.CategoryName");
    ASSERT_EQ(rows.size(), 8u);
    // Groups are sorted by product count, with ties broken by name. Of the 8 groups, Confections
    // leads with 13.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Confections", "13"}));
    // Equality served from a row index gives what a full scan gives.
    EXPECT_EQ(
        One(c, "select sum(d.Quantity) from Orders o inner join [Order Details] d on d.OrderID = o.OrderID "
               "where o.ShipCountry = 'Germany'"),
        One(c,
            "select sum(d.Quantity) from Orders o inner join [Order Details] d on d.OrderID + 0 = o.OrderID "
            "where o.ShipCountry || '' = 'Germany'"));
    // A text literal compared with the numeric key still finds product 5, so the comparison
    // converts between types.
    EXPECT_EQ(One(c, "select ProductName from Products where ProductID = '5'"), "Chef Anton's Gumbo Mix");
    EXPECT_EQ(One(c, "select count(*) from Products where UnitPrice = 18"), "4");
    // The + 0 form compares an expression rather than the bare column, and both forms must give
    // the same 4 matches.
    EXPECT_EQ(One(c, "select count(*) from Products where UnitPrice = 18"),
              One(c, "select count(*) from Products where UnitPrice + 0 = 18"));
    // The #m/d/yyyy# literal is read month first: #8/4/1994# is 4 August 1994, the date that order
    // 10248 shows below.
    EXPECT_EQ(One(c, "select count(*) from Orders where OrderDate = #8/4/1994#"), "1");
    // = NULL matches no row, including rows whose Region is NULL.
    EXPECT_EQ(One(c, "select count(*) from Customers where Region = NULL"), "0");
    // Access spellings and functions.
    EXPECT_EQ(One(c, "select [FirstName] & ' ' & UCase(LastName) from Employees where EmployeeID = 1"),
              "Nancy DAVOLIO");
    // A date range and Year() must count the same 1995 orders.
    EXPECT_EQ(One(c, "select count(*) from Orders where OrderDate >= #1/1/1995# and OrderDate < #1/1/1996#"),
              One(c, "select count(*) from Orders where Year(OrderDate) = 1995"));
    EXPECT_EQ(One(c, "select count(*) from Customers where CompanyName like 'A*'"), "4");
    // [st] is a character class, and it gives the same count as the uppercase S* or T* patterns.
    EXPECT_EQ(One(c, "select count(*) from Customers where Country like '[st]*'"),
              One(c, "select count(*) from Customers where Country like 'S*' or Country like 'T*'"));
    EXPECT_EQ(One(c, "select IIf(Discontinued = True, 'gone', 'sold') from Products where ProductID = 5"),
              "gone");
    EXPECT_EQ(One(c, "select Nz(Region, '-') from Customers where CustomerID = 'ALFKI'"), "-");
    // Mid is 1-based, so Mid(name, 2, 4) takes characters 2 to 5, and & appends Len as text. For
    // ANATR this gives "na T" followed by 34.
    EXPECT_EQ(
        One(c, "select Mid(CompanyName, 2, 4) & Len(CompanyName) from Customers where CustomerID = 'ANATR'"),
        "na T34");
    EXPECT_EQ(One(c, "select Format(OrderDate, 'yyyy-mm-dd') from Orders where OrderID = 10248"),
              "1994-08-04");
    // DateSerial rolls month 14 of 1995 over into February 1996.
    EXPECT_EQ(One(c, "select DateSerial(1995, 14, 1)"), "1996-02-01 00:00:00");
    EXPECT_EQ(One(c, "select Format(1234.5, '#,##0.00')"), "1,234.50");
    // CLng(2.5) gives 2, CInt(3.5) gives 4 (halves round to even), and Val reads the leading 12
    // after the spaces: 2 + 4 + 12 = 18.
    EXPECT_EQ(One(c, "select CLng(2.5) + CInt(3.5) + Val(' 12abc')"), "18");
    // InStr is 1-based, so 5 is where the match starts within the company name.
    EXPECT_EQ(One(c, "select InStr(CompanyName, 'TRUJILLO') from Customers where CustomerID = 'ANATR'"), "5");
    // Text of the code page file with non-ASCII table names.
    EXPECT_EQ(One(c, "select count(*) from [Ums\xC3\xA4tze]"), "830");
}

TEST(AccessDacProvider, ViewsAreTheSavedSelectQueries) {
    VELMORA_REQUIRE_FIXTURES();
    TAccessConnection a(Fixture("real/nwind.mdb"));
    TDacConnection& c = a.Connection;
    // Views are listed through "Tables" restricted to TABLE_TYPE VIEW.
    TDacMetaTable views = Meta(c, "Tables", {{"TABLE_TYPE", "VIEW"}});
    std::vector<std::string> names;
    for (size_t i = 0; i < views.Rows().size(); ++i)
        names.push_back(Cell(views, i, "TABLE_NAME"));
    EXPECT_NE(std::find(names.begin(), names.end(), "Ten Most Expensive Products"), names.end());
    // A crosstab and a union query are listed, and say why they give no rows.
    for (const char* q : {"Quarterly Orders by Product", "Customers and Suppliers by City"})
        EXPECT_NE(std::find(names.begin(), names.end(), q), names.end()) << q;
    // Crosstab and union queries appear among the views, but opening one raises a message that
    // names the query's type.
    EXPECT_EQ(ErrorOf(c, "select * from [Quarterly Orders by Product]"),
              "Query \"Quarterly Orders by Product\" cannot be read: it is a crosstab query, and only select "
              "queries give rows");
    EXPECT_EQ(
        ErrorOf(c, "select * from [Customers and Suppliers by City]"),
        "Query \"Customers and Suppliers by City\" cannot be read: it is a union query, and only select "
        "queries give rows");

    auto top = Rows(c, "select * from [Ten Most Expensive Products]");
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top[0][0], "C\xC3\xB4te de Blaye");
    // The second column, the price, reads as the text 263.5.
    EXPECT_EQ(top[0][1], "263.5");
    // A view over views and joins.
    EXPECT_EQ(One(c, "select count(*) from [Sales by Category]"), "77");
    EXPECT_EQ(One(c, "select count(*) from Invoices"), "2155");

    // A parameter query and a query that reads form controls are both refused, with messages that
    // mention PARAMETERS and Forms respectively.
    std::string err = ErrorOf(c, "select * from [Employee Sales by Country]");
    EXPECT_NE(err.find("View \"Employee Sales by Country\" cannot be read"), std::string::npos) << err;
    EXPECT_NE(err.find("PARAMETERS"), std::string::npos) << err;
    err = ErrorOf(c, "select * from [Invoices Filter]");
    EXPECT_NE(err.find("View \"Invoices Filter\" cannot be read"), std::string::npos) << err;
    EXPECT_NE(err.find("Forms"), std::string::npos) << err;
}

TEST(AccessDacProvider, ReadOnly) {
    VELMORA_REQUIRE_FIXTURES();
    TAccessConnection a(Fixture("generated/types.mdb"));
    TDacConnection& c = a.Connection;
    // Every statement kind, including select into and a delete wrapped in a with clause, must
    // raise a message containing "read-only". If ExecSQL succeeds, err stays empty and the check
    // fails.
    for (const char* sql : {"insert into Parent (ID) values (1)", "update Parent set NAME = 'x'",
                            "delete from Child", "select * into Copy from Parent", "create table T (a int)",
                            "drop table Parent", "with x as (select 1) delete from Child"}) {
        std::string err;
        try {
            c.ExecSQL(sql);
        } catch (const Exception& e) {
            err = e.what();
        }
        EXPECT_NE(err.find("read-only"), std::string::npos) << sql << ": " << err;
    }
    TDacQuery q(&c);
    q.SetSQL("select * from Parent");
    // Even with cached updates requested, the result set reports that it cannot be modified, and
    // Edit raises.
    q.SetCachedUpdates(true);
    q.Open();
    EXPECT_FALSE(q.CanModify());
    EXPECT_THROW(q.Edit(), Exception);
    // Parent still has 20 rows afterwards, so none of the refused statements changed any data.
    EXPECT_EQ(One(c, "select count(*) from Parent"), "20");
}

TEST(AccessDacProvider, RecordCountFromTheTableDefinition) {
    VELMORA_REQUIRE_FIXTURES();
    TAccessConnection a(Fixture("real/calcFieldTestV2010.accdb"));
    auto& pc = a.Connection.CheckConnected();
    // The header of this table is stale (3) while it holds 4 rows: the count
    // is the definition's, the rows are all delivered.
    EXPECT_EQ(pc.KnownRecordCount("select * from [Table1]"), 3);
    // A plain select of the whole table, bracketed or not and with or without a trailing
    // semicolon, gets the stored count. A where clause or an aggregate gives -1.
    EXPECT_EQ(pc.KnownRecordCount("select ID, FirstName from Table1;"), 3);
    EXPECT_EQ(pc.KnownRecordCount("select * from Table1 where ID > 1"), -1);
    EXPECT_EQ(pc.KnownRecordCount("select count(*) from Table1"), -1);
    EXPECT_EQ(Rows(a.Connection, "select * from Table1").size(), 4u);
}

TEST(AccessDacProvider, Metadata) {
    VELMORA_REQUIRE_FIXTURES();
    TAccessConnection a(Fixture("generated/types.mdb"));
    TDacConnection& c = a.Connection;
    TDacMetaTable tables = Meta(c, "Tables", {{"TABLE_TYPE", "TABLE"}});
    // The file holds 5 tables with AllTypes first, and TABLE_CATALOG is the full file path.
    ASSERT_EQ(tables.Rows().size(), 5u);
    EXPECT_EQ(Cell(tables, 0, "TABLE_NAME"), "AllTypes");
    EXPECT_EQ(Cell(tables, 0, "TABLE_CATALOG"), Fixture("generated/types.mdb"));

    // The lowercase "alltypes" still restricts the result to AllTypes, so this restriction ignores
    // case.
    TDacMetaTable cols = Meta(c, "Columns", {{"TABLE_NAME", "alltypes"}});
    std::map<std::string, size_t> at;
    for (size_t i = 0; i < cols.Rows().size(); ++i)
        at[Cell(cols, i, "COLUMN_NAME")] = i;
    struct Case {
        const char* Column;
        const char* Type;
        const char* Length;
        const char* Precision;
        const char* Scale;
        const char* Nullable;
    } cases[] = {
        {"ID", "COUNTER", "<NULL>", "<NULL>", "<NULL>", "0"},
        {"C_BOOL", "BIT", "<NULL>", "<NULL>", "<NULL>", "0"},
        {"C_BYTE", "BYTE", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_INT", "SMALLINT", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_LONG", "INTEGER", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_MONEY", "CURRENCY", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_FLOAT", "REAL", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_DOUBLE", "DOUBLE", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_DATE", "DATETIME", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_BINARY", "BINARY", "255", "<NULL>", "<NULL>", "1"},
        {"C_TEXT", "VARCHAR", "255", "<NULL>", "<NULL>", "1"},
        {"C_TEXT_NC", "VARCHAR", "100", "<NULL>", "<NULL>", "1"},
        {"C_OLE", "LONGBINARY", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_MEMO", "LONGCHAR", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_GUID", "GUID", "<NULL>", "<NULL>", "<NULL>", "1"},
        {"C_NUMERIC", "NUMERIC", "<NULL>", "18", "4", "1"},
    };
    // A length is given only for BINARY and VARCHAR, and precision and scale only for NUMERIC.
    // NULLABLE is 0 for the counter and the boolean.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Column);
        ASSERT_TRUE(at.count(k.Column));
        size_t r = at[k.Column];
        EXPECT_EQ(Cell(cols, r, "DATA_TYPE"), k.Type);
        EXPECT_EQ(Cell(cols, r, "DATA_LENGTH"), k.Length);
        EXPECT_EQ(Cell(cols, r, "DATA_PRECISION"), k.Precision);
        EXPECT_EQ(Cell(cols, r, "DATA_SCALE"), k.Scale);
        EXPECT_EQ(Cell(cols, r, "NULLABLE"), k.Nullable);
    }

    // Child has two indexes, and the composite one lists its columns in key order with the sort
    // order of each.
    TDacMetaTable idx = Meta(c, "Indexes", {{"TABLE_NAME", "Child"}});
    ASSERT_EQ(idx.Rows().size(), 2u);
    TDacMetaTable icol =
        Meta(c, "IndexColumns", {{"TABLE_NAME", "Child"}, {"INDEX_NAME", "IX_Child_Parent_Seq"}});
    ASSERT_EQ(icol.Rows().size(), 2u);
    EXPECT_EQ(Cell(icol, 0, "COLUMN_NAME"), "PARENT_ID");
    EXPECT_EQ(Cell(icol, 1, "COLUMN_NAME"), "SEQ");
    EXPECT_EQ(Cell(icol, 1, "SORT_ORDER"), "ASC");
    // INDEX_NAME narrows Indexes to one row, whose UNIQUE flag is "1".
    TDacMetaTable unique = Meta(c, "Indexes", {{"TABLE_NAME", "Parent"}, {"INDEX_NAME", "UX_Parent_CODE"}});
    ASSERT_EQ(unique.Rows().size(), 1u);
    EXPECT_EQ(Cell(unique, 0, "UNIQUE"), "1");
    // For Child, SpecialColumns gives the single key column ID.
    TDacMetaTable pk = Meta(c, "SpecialColumns", {{"TABLE_NAME", "Child"}});
    ASSERT_EQ(pk.Rows().size(), 1u);
    EXPECT_EQ(Cell(pk, 0, "COLUMN_NAME"), "ID");

    TAccessConnection nw(Fixture("real/nwind.mdb"));
    TDacMetaTable defaults =
        Meta(nw.Connection, "Columns", {{"TABLE_NAME", "Products"}, {"COLUMN_NAME", "UnitPrice"}});
    ASSERT_EQ(defaults.Rows().size(), 1u);
    // Default values come from a second database, where UnitPrice's default reads as the text 0.
    EXPECT_EQ(Cell(defaults, 0, "DEFAULT_VALUE"), "0");
}

TEST(AccessDacProvider, ConnectErrors) {
    VELMORA_REQUIRE_FIXTURES();
    // A password-protected file, a file that is not a database and a missing path must each raise
    // on Connect and leave the connection closed.
    for (const char* file : {"real/V2010_with-password.accdb", "MANIFEST.md", "real/missing.mdb"}) {
        TDacConnection c;
        c.SetProviderName("Access");
        c.SetDatabase(Fixture(file));
        EXPECT_THROW(c.Connect(), Exception) << file;
        EXPECT_FALSE(c.Connected());
    }
    // Jet 3 text in another code page.
    TDacConnection c;
    c.SetProviderName("Access");
    c.SetDatabase(Fixture("real/nwind.mdb"));
    // The CodePage option is set before Connect, so the text is decoded with code page 1251 from
    // the start.
    c.SpecificOptions().SetValue("CodePage", "1251");
    c.Connect();
    EXPECT_EQ(One(c, "select City from Customers where CustomerID = 'ANATR'"), "M\xD0\xB9xico D.F.");
}
