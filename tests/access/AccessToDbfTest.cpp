// End to end: an Access query that relies on Access's meaning of +, of text
// comparison, of date arithmetic and of Currency sums, its rows written into
// a DBF table through the DBF gateway, and the table read back by python3
// dbfread. The expected values are Northwind's, as Access computes them.
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/access/AccessClassInit.h"
#include "dbf/sql/DBFClassInit.h"
#include "platform/ConsoleCommand.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace velmora;

extern "C" void VelmoraTestRegisterClasses() {
    RegisterAccessProvider();
    RegisterDBFProvider();
}

TEST(AccessToDbf, AccessValuesReachTheDbfTable) {
    VELMORA_REQUIRE_FIXTURES();
    TDacConnection access;
    access.SetProviderName("Access");
    access.SetDatabase(test::FixturesDir() + "/access/real/nwind.mdb");
    access.Connect();
    std::string folder = test::MakeTempDir("velmora-a2d");
    TDacConnection dbf;
    dbf.SetProviderName("DBF");
    dbf.SetDatabase(folder);
    dbf.SpecificOptions().SetValue("Direct", "True");
    dbf.SpecificOptions().SetValue("DBFFormat", "dBaseIII");
    dbf.Connect();
    dbf.ExecSQL("CREATE TABLE SALES (NAME CHAR(30), ORDERS NUMERIC(5,0), FREIGHT NUMERIC(12,2), "
                "LASTDAY DATE, SHIPDAYS NUMERIC(8,0))");

    TDacQuery source(&access);
    source.SetSQL(
        "SELECT FirstName + ' ' + LastName AS FullName, Count(*) AS Orders, Sum(Freight) AS Freight, "
        "Max(OrderDate + 1) AS LastDay, Sum(ShippedDate - OrderDate) AS ShipDays "
        "FROM Employees INNER JOIN Orders ON Employees.EmployeeID = Orders.EmployeeID "
        "WHERE LastName = 'davolio' GROUP BY FirstName + ' ' + LastName");
    source.SetUnidirectional(true);
    source.Open();
    TDacQuery insert(&dbf);
    insert.SetSQL("INSERT INTO SALES VALUES (:n, :o, :f, :d, :s)");
    int rows = 0;
    for (; !source.Eof(); source.Next(), ++rows) {
        // The exact sum, not 8836.639999999998.
        EXPECT_EQ(source.FieldByName("Freight").AsString(), "8836.64");
        insert.ParamByName("n").SetAsWideString(source.FieldByName("FullName").AsString());
        insert.ParamByName("o").SetAsLargeInt(source.FieldByName("Orders").AsLargeInt());
        insert.ParamByName("f").SetAsCurrency(source.FieldByName("Freight").AsFloat());
        insert.ParamByName("d").SetAsDate(source.FieldByName("LastDay").AsDateTime());
        insert.ParamByName("s").SetAsLargeInt(source.FieldByName("ShipDays").AsLargeInt());
        insert.Execute();
    }
    ASSERT_EQ(rows, 1);
    dbf.Disconnect();

    int status = -1;
    std::string out =
        RunShellCommand("/usr/bin/python3 -c \"import dbfread; "
                        "[print(r['NAME'], r['ORDERS'], r['FREIGHT'], r['LASTDAY'], r['SHIPDAYS']) "
                        "for r in dbfread.DBF('SALES.DBF')]\"",
                        folder, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "Nancy Davolio 123 8836.64 1996-06-06 931\n");
}
