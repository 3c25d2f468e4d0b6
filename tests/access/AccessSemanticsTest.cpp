// Access SQL keeps its Access meaning on the "Access" provider: + on text,
// text compared without regard to case, date arithmetic, exact Currency
// sums, Round, Format, CStr, the date functions and Expr1000 names, checked
// on Northwind with the values Access gives. Also the saved queries of a
// newer file and the database password of a Jet 4 file.
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/DacScript.h"
#include "dac/access/AccessClassInit.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/resource.h>

using namespace velmora;

extern "C" void VelmoraTestRegisterClasses() {
    RegisterAccessProvider();
}

namespace {

std::string Fixture(const std::string& rel) {
    return test::FixturesDir() + "/access/real/" + rel;
}

struct TOpened {
    TDacConnection Connection;
    explicit TOpened(const std::string& file, const std::string& password = "") {
        Connection.SetProviderName("Access");
        Connection.SetDatabase(Fixture(file));
        Connection.SetPassword(password);
        Connection.Connect();
    }
};

struct TResult {
    std::vector<std::string> Names;
    std::vector<std::vector<std::string>> Rows;
};

TResult Query(TDacConnection& c, const std::string& sql) {
    TDacQuery q(&c);
    q.SetSQL(sql);
    q.SetUnidirectional(true);
    q.Open();
    TResult r;
    for (int i = 0; i < q.FieldCount(); ++i)
        r.Names.push_back(q.Fields(i).FieldName());
    for (; !q.Eof(); q.Next()) {
        r.Rows.emplace_back();
        for (int i = 0; i < q.FieldCount(); ++i)
            r.Rows.back().push_back(q.Fields(i).IsNull() ? "<NULL>" : q.Fields(i).AsString());
    }
    return r;
}

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

// Each row: an expression over order 10330 (OrderDate 1994-11-16, ShippedDate
// 1994-11-28, Freight 12.75) and employee 1 (Nancy Davolio), and the value
// Access shows for it.
TEST(AccessSemantics, ExpressionsGiveTheAccessValue) {
    VELMORA_REQUIRE_FIXTURES();
    TOpened nw("nwind.mdb");
    struct Case {
        const char* Expression;
        const char* Access;
    } cases[] = {
        // + joins text; Null + text is Null while & treats Null as "".
        {"FirstName + ' ' + LastName", "Nancy Davolio"},
        {"Region + 'x'", "WA"
                         "x"},
        {"Null + LastName", "<NULL>"},
        {"'1' + '2'", "12"},
        {"Employees.EmployeeID + 1", "2"},
        // Dates are numbers of days.
        {"OrderDate + 1", "1994-11-17 00:00:00"},
        {"1 + OrderDate", "1994-11-17 00:00:00"},
        {"OrderDate - 1.5", "1994-11-14 12:00:00"},
        {"ShippedDate - OrderDate", "12"},
        {"#1/1/2000 18:00# - #1/1/2000 06:00#", "0.5"},
        // A comparison shown as a value is True (-1) or False (0); with Null it is Null.
        {"Freight > 10", "-1"},
        {"LastName like 'd*' and Freight < 10", "0"},
        {"Null = 1", "<NULL>"},
        // Decimal, not binary, arithmetic; / divides as floating point.
        {"0.1 + 0.2", "0.3"},
        {"Freight * 3", "38.25"},
        // Currency keeps its digits beyond a double's.
        {"CCur('123456789012.3456')", "123456789012.3456"},
        {"CCur('922337203685477.5807')", "922337203685477.5807"},
        {"CCur('922337203685477.5807') - 0.0007", "922337203685477.58"},
        {"7 / 2", "3.5"},
        {"7 \\ 2", "3"},
        {"7 mod 2", "1"},
        {"2 ^ 3 ^ 2 + 1", "65"},
        // Round halves to even.
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Round(-2.5)", "-2"},
        {"Round(2.345, 2)", "2.34"},
        {"Round(Freight, 1)", "12.8"},
        // The named formats (English, United States) and custom patterns.
        {"Format(1234.5, 'Standard')", "1,234.50"},
        {"Format(1234.5, 'Currency')", "$1,234.50"},
        {"Format(-1234.5, 'Currency')", "($1,234.50)"},
        {"Format(0.256, 'Percent')", "25.60%"},
        {"Format(3, 'Fixed')", "3.00"},
        {"Format(1234.567, 'Scientific')", "1.23E+03"},
        {"Format(True, 'Yes/No')", "Yes"},
        {"Format(5, '00')", "05"},
        {"Format(2.675, '0.00')", "2.68"},
        {"Format(-3, '0;(0)')", "(3)"},
        {"Format(#1/1/2000 13:05#, 'hh:nn AM/PM')", "01:05 PM"},
        {"Format(OrderDate, 'Long Date')", "Wednesday, November 16, 1994"},
        {"Format(OrderDate, 'Medium Date')", "16-Nov-94"},
        {"Format(OrderDate, 'Short Date')", "11/16/1994"},
        {"Format(OrderDate, 'yyyy-mm-dd')", "1994-11-16"},
        // CStr writes booleans, numbers and dates as Access does.
        {"CStr(True)", "True"},

        {"CStr(0.1 + 0.2)", "0.3"},
        {"CStr(1 / 3)", "0.333333333333333"},
        {"CStr(OrderDate)", "11/16/1994"},
        {"'Ordered ' & OrderDate", "Ordered 11/16/1994"},
        // DateAdd, DateDiff, DatePart with the usual intervals.
        {"DateAdd('m', 1, #1/31/2000#)", "2000-02-29 00:00:00"},
        {"DateAdd('yyyy', -1, OrderDate)", "1993-11-16 00:00:00"},
        {"DateAdd('h', -1, OrderDate)", "1994-11-15 23:00:00"},
        {"DateAdd('ww', 2, OrderDate)", "1994-11-30 00:00:00"},
        {"DateDiff('d', OrderDate, ShippedDate)", "12"},
        {"DateDiff('m', OrderDate, ShippedDate)", "0"},
        {"DateDiff('yyyy', #12/31/1999#, #1/1/2000#)", "1"},
        {"DateDiff('ww', #11/12/1994#, #11/13/1994#)", "1"},
        {"DateDiff('n', #1/1/2000 10:59#, #1/1/2000 11:01#)", "2"},
        {"DatePart('q', OrderDate)", "4"},
        {"DatePart('w', OrderDate)", "4"},
        {"DatePart('y', OrderDate)", "320"},
        {"DatePart('ww', #1/1/2000#)", "1"},
        {"Weekday(OrderDate, 2)", "3"},
    };
    for (const auto& c : cases) {
        std::string sql = std::string("select ") + c.Expression +
                          " from Orders, Employees where OrderID = 10330 and Employees.EmployeeID = 1";
        TResult r;
        std::string err = ErrorOf([&] { r = Query(nw.Connection, sql); });
        ASSERT_EQ(err, "") << c.Expression;
        ASSERT_EQ(r.Rows.size(), 1u) << c.Expression;
        EXPECT_EQ(r.Rows[0][0], c.Access) << c.Expression;
        EXPECT_EQ(r.Names[0], "Expr1000") << c.Expression;
    }
    // Yes/No columns are booleans too.
    EXPECT_EQ(Query(nw.Connection, "select CStr(Discontinued) from Products where ProductID = 5").Rows[0][0],
              "True");
    EXPECT_NE(ErrorOf([&] { Query(nw.Connection, "select 'a' - 1"); }).find("Type mismatch"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { Query(nw.Connection, "select 1 / 0"); }).find("Division by zero"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { Query(nw.Connection, "select DateAdd('x', 1, Date())"); }).find("no interval"),
              std::string::npos);
}

TEST(AccessSemantics, TextComparesWithoutRegardToCase) {
    VELMORA_REQUIRE_FIXTURES();
    TOpened nw("nwind.mdb");
    TDacConnection& c = nw.Connection;
    auto one = [&](const std::string& sql) { return Query(c, sql).Rows.at(0).at(0); };
    EXPECT_EQ(one("select count(*) from Employees where LastName = 'davolio'"), "1");
    EXPECT_EQ(one("select count(*) from Employees where LastName in ('DAVOLIO', 'fuller')"), "2");
    EXPECT_EQ(one("select count(*) from Employees where LastName like 'DAV*'"), "1");
    // Also where no column brings its comparison: expressions and literals.
    EXPECT_EQ(one("select count(*) from Employees where UCase(LastName) = 'davolio'"), "1");
    EXPECT_EQ(one("select count(*) from Employees where 'abc' = 'ABC' and 'abc' < 'ABD'"), "9");
    // Beyond ASCII: é and É are one letter in two cases.
    EXPECT_EQ(one("select count(*) from Customers where City = 'm\xC3\xA9xico d.f.'"), "5");
    EXPECT_EQ(one("select count(*) from Customers where City like 'M\xC3\x89X*'"), "5");
    EXPECT_EQ(one("select count(*) from Customers where City like '[l]ule[\xC3\x85]'"), "1");
    EXPECT_EQ(one("select count(*) from Customers where City like '[l]ULE\xC3\x85'"), "1");
    // Joins on text match across case as well (the row index folds case).
    EXPECT_EQ(one("select count(*) from Customers, (select LCase(CustomerID) as k from Orders) o "
                  "where Customers.CustomerID = o.k"),
              "830");
    // GROUP BY, DISTINCT and ORDER BY put "Davolio" and "DAVOLIO" together.
    const std::string both =
        "(select LastName as x from Employees union all select UCase(LastName) from Employees)";
    EXPECT_EQ(one("select count(*) from (select distinct x from " + both + ")"), "9");
    TResult groups = Query(c, "select x, count(*) as n from " + both + " group by x");
    ASSERT_EQ(groups.Rows.size(), 9u);
    EXPECT_EQ(groups.Rows[0][1], "2");
    TResult sorted = Query(c, "select x from " + both + " order by x");
    ASSERT_EQ(sorted.Rows.size(), 18u);
    for (size_t i : {0, 1})
        EXPECT_TRUE(sorted.Rows[i][0] == "Buchanan" || sorted.Rows[i][0] == "BUCHANAN") << sorted.Rows[i][0];
}

TEST(AccessSemantics, CurrencySumsAreExact) {
    VELMORA_REQUIRE_FIXTURES();
    TOpened nw("nwind.mdb");
    TDacConnection& c = nw.Connection;
    EXPECT_EQ(Query(c, "select Sum(Freight) from Orders").Rows[0][0], "64942.69");
    EXPECT_EQ(Query(c, "select Avg(Freight) from Orders where OrderID in (10330, 10331)").Rows[0][0],
              "11.47");
    // The saved query "Order Subtotals" sums CCur(...) per order.
    EXPECT_EQ(Query(c, "select Subtotal from [Order Subtotals] where OrderID = 10250").Rows[0][0], "1552.6");
    EXPECT_EQ(Query(c, "select count(*) from [Order Subtotals]").Rows[0][0], "830");
    // Grouped sums stay exact too.
    EXPECT_EQ(Query(c, "select Sum(Freight) from Orders group by ShipVia order by 1").Rows[0][0], "16185.33");
}

// Outer joins find unmatched rows by row id, which must stay the same in
// every scan; DISTINCTROW over the fields of one of two joined tables keeps
// one row per record of that table.
TEST(AccessSemantics, OuterJoinsAndDistinctRow) {
    VELMORA_REQUIRE_FIXTURES();
    TOpened nw("nwind.mdb");
    auto one = [&](const std::string& sql) { return Query(nw.Connection, sql).Rows.at(0).at(0); };
    EXPECT_EQ(
        one("select count(*) from Customers right join Orders on Customers.CustomerID = Orders.CustomerID"),
        "830");
    EXPECT_EQ(
        one("select count(*) from Customers full join Orders on Customers.CustomerID = Orders.CustomerID"),
        "832"); // FISSA and PARIS never ordered
    // Customers with orders in 1995.
    EXPECT_EQ(one("select count(*) from [Quarterly Orders]"), "84");
}

// Saved select queries of an Access 2007 file, which writes no query type for them.
TEST(AccessSemantics, SavedQueriesOfANewerFile) {
    VELMORA_REQUIRE_FIXTURES();
    TOpened sample("ASampleDatabase.accdb");
    struct Case {
        const char* Query;
        size_t Rows;
        const char* FirstRow;
    } cases[] = {
        {"qryComputerHardwareInOwnerOrder", 24,
         "30054|Admin & Accounts|Computer Hardware|GEO Blast|Surger 350 XL|2560"},
        {"qryCostsSummedByOwner", 14, "Admin & Accounts|Computer Hardware|16332"},
        {"qryGSTCalculations", 65,
         "30050|GEO Rocket|220ZX|1997-09-02 00:00:00|1995.5|1635.655737704918|359.844262295082"},
    };
    for (const auto& c : cases) {
        TResult r = Query(sample.Connection, std::string("select * from ") + c.Query);
        ASSERT_EQ(r.Rows.size(), c.Rows) << c.Query;
        std::string first;
        for (const auto& v : r.Rows[0])
            first += (first.empty() ? "" : "|") + v;
        EXPECT_EQ(first, c.FirstRow) << c.Query;
    }
    EXPECT_EQ(Query(sample.Connection, "select * from qryCostsSummedByOwner").Names[2], "SumOfCost");
}

// A Jet file that records its password and an ACE file encrypted under it.
TEST(AccessSemantics, DatabasePasswordIsChecked) {
    VELMORA_REQUIRE_FIXTURES();
    for (const std::string file : {"V2000_with-password.mdb", "office-agile-4.4.accdb"}) {
        SCOPED_TRACE(file);
        EXPECT_NE(
            ErrorOf([&] { TOpened o(file); }).find("is protected by a database password: give its password"),
            std::string::npos);
        EXPECT_NE(ErrorOf([&] { TOpened o(file, "Password"); }).find("the password given is not valid"),
                  std::string::npos);
        TOpened right(file, "password");
        TResult r = Query(right.Connection, "select Data & '!' from Table1 where ID > 1 order by ID desc");
        ASSERT_EQ(r.Rows.size(), 2u);
        EXPECT_EQ(r.Rows[0][0], "Three!");
    }
    // A file without a password opens whatever is given.
    TOpened plain("testV2000.mdb", "anything");
    EXPECT_TRUE(plain.Connection.Connected());
}

// A script's own result set is forward-only: a statement over 200,000 rows
// does not hold them (it once took 177 MB).
TEST(AccessSemantics, ScriptsStreamTheirResultSets) {
    VELMORA_REQUIRE_FIXTURES();
    TDacConnection c;
    c.SetProviderName("Access");
    c.SetDatabase(test::FixturesDir() + "/access/generated/bench_200k.mdb");
    c.Connect();
    auto peakKb = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return long(u.ru_maxrss);
    };
    long before = peakKb();
    TDacScript script(&c);
    script.SetSQL("SELECT * FROM Sales; SELECT * FROM Sales WHERE NOTE IS NOT NULL");
    script.Execute();
    EXPECT_LT(peakKb() - before, 40 * 1024);
}
