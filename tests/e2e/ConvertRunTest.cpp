// Conversions run by the built program from saved sessions, read back with
// an independent DBF reader (python3 dbfread).
#include "ConvertRunSupport.h"

#include "core/TextUtils.h"
#include "platform/ConsoleCommand.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Converts the nine listed Northwind tables in one TableSetToTableSet session into each of seven
// flavours. The log must report nine tables and 4032 records, and each flavour except dBaseVII is
// compared against the Access file by a separate script.
TEST(ConvertRun, EveryTableOfNorthwindIntoEachFlavour) {
    VELMORA_REQUIRE_FIXTURES();
    // Nine names, so the checks below expect "Succeeded 9 tables" and nine lines from the
    // comparison script; Umsätze adds a non-ASCII table name.
    const std::string tables[] = {"Order Details", "Orders",    "Products",  "Shippers", "Categories",
                                  "Customers",     "Employees", "Suppliers", "Umsätze"};
    std::string selected, maps;
    for (const std::string& t : tables) {
        // Builds SelectedItems as a comma-joined list, quoting names that hold a space; after two
        // tables it reads "Order Details",Orders.
        selected += (selected.empty() ? "" : ",") + (t.find(' ') != std::string::npos ? "\"" + t + "\"" : t);
        // Builds TableMaps as "|"-joined "-1;<name>;To Be Created" entries. The std::string around
        // "-1;" is needed because the ternary yields a const char*, and adding two such pointers
        // would not concatenate.
        maps += (maps.empty() ? "" : "|") + std::string("-1;") + t + ";To Be Created";
    }
    for (const char* flavour :
         {"dBaseIII", "dBaseIV", "dBaseV", "dBaseVII", "FoxPro2", "VisualFoxPro", "HiPerSix"}) {
        // A fresh TConvertRun per flavour gives a new temporary root, so its DBF folder and log
        // hold only this flavour's run.
        TConvertRun r;
        // The vector operator+ from the support header joins the Head lines, the table-set
        // settings and kTail into one session.
        std::string s =
            r.Session("all.ula", Head("TableSetToTableSet", "TableSet", "TableSet") +
                                     std::vector<std::string>{"SourceSchema=", "ShowViews=0",
                                                              "SelectedItems=" + selected,
                                                              "DestSchema=", "LoadType=Replace",
                                                              "TableMaps=" + maps, "FieldsMaps="} +
                                     kTail);
        // ASSERT ends the test at the first flavour whose run exits nonzero, printing the flavour
        // and the run's log.
        ASSERT_EQ(r.Run("session=" + s, "real/nwind.mdb", flavour), 0) << flavour << "\n" << r.Log;
        // Log lines are matched with their "] " prefix and CR LF ending so a partial number such
        // as 90 tables cannot match.
        EXPECT_NE(r.Log.find("] Succeeded 9 tables\r\n"), std::string::npos) << flavour << "\n" << r.Log;
        EXPECT_NE(r.Log.find("] Total Convert Records: 4032\r\n"), std::string::npos) << flavour << "\n"
                                                                                      << r.Log;
        // dbfread cannot read a dBase VII header, so the comparison is skipped for that flavour
        // only.
        if (std::string(flavour) == "dBaseVII") continue; // dbfread reads no dBase VII header
        int status = -1;
        // The script gets the Access file, the DBF folder and the flavour; its exit status is
        // captured separately from its output.
        std::string out = RunShellCommand("/usr/bin/python3 '" + ::velmora::test::SourceDir() +
                                              "/tests/e2e/compare_with_mdb_export.py' '" +
                                              r.Access("real/nwind.mdb") + "' " + r.Dbf() + " " + flavour,
                                          r.Root, &status);
        EXPECT_EQ(status, 0) << flavour << "\n" << out;
        // Exactly nine output lines are expected, the same as the number of tables converted.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 9) << out;
    }
}

// Every user table of the other readable fixtures (long column names, a
// 250-column table, every Access type) is created and filled in each flavour
// by the program; no item fails, and dbfread reads the files of the
// flavours it knows.
TEST(ConvertRun, EveryTableOfTheFixturesIntoEachFlavour) {
    VELMORA_REQUIRE_FIXTURES();
    for (const char* file :
         {"real/ASampleDatabase.accdb", "generated/types.mdb", "generated/types_v2016.accdb",
          "real/test2V1997.mdb", "generated/many_tables.mdb"}) {
        // This run object only lends its temporary root and Access path to the table listing; no
        // conversion runs through it.
        TConvertRun lister;
        // mdb-tables with -1 prints one table name per line.
        std::string names = RunShellCommand("mdb-tables -1 '" + lister.Access(file) + "'", lister.Root);
        std::string selected, maps;
        size_t count = 0;
        // Splits the listing at each newline. A last name with no newline ends at names.size(),
        // and at = end + 1 then passes the size and ends the loop.
        for (size_t at = 0, end; at < names.size(); at = end + 1) {
            end = names.find('\n', at);
            if (end == std::string::npos) end = names.size();
            std::string t = names.substr(at, end - at);
            // Skips blank lines and names starting with MSys; rfind with position 0 is a prefix
            // test.
            if (t.empty() || t.rfind("MSys", 0) == 0) continue;
            ++count;
            // Names holding a space, comma or double quote are wrapped in double quotes so the
            // comma-joined SelectedItems keeps them whole.
            bool quote = t.find_first_of(" ,\"") != std::string::npos;
            selected += (selected.empty() ? "" : ",") + (quote ? "\"" + t + "\"" : t);
            maps += (maps.empty() ? "" : "|") + std::string("-1;") + t + ";To Be Created";
        }
        // A fixture with no user tables would make every later count check pass trivially, so the
        // test stops there.
        ASSERT_GT(count, 0u) << file;
        for (const char* flavour :
             {"dBaseIII", "dBaseIV", "dBaseV", "dBaseVII", "FoxPro2", "VisualFoxPro", "HiPerSix"}) {
            // Each failure below reports which fixture and flavour it came from.
            SCOPED_TRACE(std::string(file) + " " + flavour);
            TConvertRun r;
            std::string s =
                r.Session("all.ula", Head("TableSetToTableSet", "TableSet", "TableSet") +
                                         std::vector<std::string>{"SourceSchema=", "ShowViews=0",
                                                                  "SelectedItems=" + selected,
                                                                  "DestSchema=", "LoadType=Replace",
                                                                  "TableMaps=" + maps, "FieldsMaps="} +
                                         kTail);
            r.Run("session=" + s, file, flavour); // rows a flavour cannot hold make the status 1
            // The status is not checked, so success is judged by the log having no failed item and
            // by the files made.
            EXPECT_EQ(r.Log.find("Convert Failed"), std::string::npos) << r.Log;
            size_t files = 0;
            // Counts .dbf files case-insensitively, each true comparison adding one. Memo files
            // beside them have other extensions and are not counted, so the total must equal the
            // number of selected tables.
            for (const auto& e : std::filesystem::directory_iterator(r.Dbf()))
                files += LowerCase(e.path().extension().string()) == ".dbf";
            EXPECT_EQ(files, count) << r.Log;
            // dbfread reads no dBase VII header and no HiPer-Six memo reference.
            if (std::string(flavour) == "dBaseVII" || std::string(flavour) == "HiPerSix") continue;
            // For each .dbf, the script allows a missing memo file only when no sibling ending in
            // a matching memo extension (such as .FPT or .DBT) exists. It prints one line per
            // table with its record count.
            test::WriteFileBytes(r.Root + "/read.py",
                                 "import dbfread, glob, sys\n"
                                 "for p in sorted(glob.glob(sys.argv[1] + '/*.[dD][bB][fF]')):\n"
                                 "    t = dbfread.DBF(p, char_decode_errors='replace', "
                                 "ignore_missing_memofile=not glob.glob(p[:-3] + '[fFdD][pPbB][tT]'))\n"
                                 "    print(p, sum(1 for _ in t))\n");
            int status = -1;
            std::string out =
                RunShellCommand("/usr/bin/python3 " + r.Root + "/read.py " + r.Dbf(), r.Root, &status);
            // A nonzero status means dbfread failed on some file; the line count then confirms
            // every table was read.
            EXPECT_EQ(status, 0) << out;
            EXPECT_EQ(TConvertRun::LineCount(out), count) << out;
        }
    }
}

// Creates CUSTOMERS with a DDL script, then loads columns 1, 2 and 4 of Customers into it from a
// saved TableToTable session that appends (LoadType=0).
TEST(ConvertRun, SavedTableSessionIntoAnExistingTable) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables("CREATE TABLE CUSTOMERS (CUSTID CHAR(10), COMPANY CHAR(40), CONTACT CHAR(30));",
                   "real/nwind.mdb");
    std::string s = r.Session(
        "Customers.uld",
        Head("TableToTable", "Table", "Table") +
            std::vector<std::string>{"Columns=1|2|4", "SourceSchema=", "ShowViews=0", "SourceTable=Customers",
                                     "SelectedFields=CustomerID,CompanyName,ContactTitle",
                                     "DestSchema=", "DestTable=CUSTOMERS", "LoadType=0",
                                     "SaveToSqlFile=", "SqlToSqlEncoding=",
                                     "DestFields=CUSTID;char(10);;NULL|COMPANY;char(40);;NULL|"
                                     "CONTACT;char(30);;NULL"} +
            kTail);
    EXPECT_EQ(r.Run("session=" + s, "real/nwind.mdb"), 0) << r.Log;
    EXPECT_NE(r.Log.find("] From Table: Customers\r\n"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("] To Table: CUSTOMERS\r\n"), std::string::npos) << r.Log;
    // Only the prefix of the elapsed time is matched, since the seconds vary from run to run.
    EXPECT_NE(r.Log.find("] 91 records    Elapsed: 00:00:"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("] Total Convert Records: 91\r\n"), std::string::npos) << r.Log;
    std::string rows = r.Rows("CUSTOMERS.DBF", "CUSTID,COMPANY,CONTACT");
    EXPECT_EQ(TConvertRun::LineCount(rows), 91u);
    // The first row holds CustomerID, CompanyName and ContactTitle, mapped in order to CUSTID,
    // COMPANY and CONTACT.
    EXPECT_EQ(rows.substr(0, rows.find('\n')), "ALFKI|Alfreds Futterkiste|Sales Representative");

    // Appending again doubles the rows.
    EXPECT_EQ(r.Run("session=" + s, "real/nwind.mdb"), 0);
    // 91 rows appended a second time give 182.
    EXPECT_EQ(TConvertRun::LineCount(r.Rows("CUSTOMERS.DBF", "CUSTID")), 182u);

    // Upsert by key updates the rows that are there and adds none; a key
    // that names no field refuses the item and changes nothing.
    std::string text = test::ReadFileBytes(s);
    // Both variants start from the saved session's exact text, so every other setting stays the
    // same.
    std::string upsert = text, badKey = text;
    // "LoadType=0" is ten characters. It is replaced by the new load type plus an UpdateKey line,
    // joined with CR LF to match the session's line ends.
    upsert.replace(upsert.find("LoadType=0"), 10, "LoadType=3\r\nUpdateKey=CUSTID");
    badKey.replace(badKey.find("LoadType=0"), 10, "LoadType=2\r\nUpdateKey=NOSUCH");
    test::WriteFileBytes(r.Root + "/up.uld", upsert);
    test::WriteFileBytes(r.Root + "/bad.uld", badKey);
    EXPECT_EQ(r.Run("session=" + r.Root + "/up.uld", "real/nwind.mdb"), 0) << r.Log;
    // Every key in the upsert already exists, so the count stays at 182.
    EXPECT_EQ(TConvertRun::LineCount(r.Rows("CUSTOMERS.DBF", "CUSTID")), 182u);
    // The refused item gives exit status 1, and the log names both the missing key and the table.
    EXPECT_EQ(r.Run("session=" + r.Root + "/bad.uld", "real/nwind.mdb"), 1) << r.Log;
    EXPECT_NE(r.Log.find("Update key \"NOSUCH\" names no field of the destination table CUSTOMERS"),
              std::string::npos)
        << r.Log;
    // The refused item left the table at 182 rows.
    EXPECT_EQ(TConvertRun::LineCount(r.Rows("CUSTOMERS.DBF", "CUSTID")), 182u);
}

// A table made with a primary key keeps its keys unique: appending the same
// rows again fails each one as a row error naming its key, the rows go to
// the bad-row file, and the table keeps one row per key.
TEST(ConvertRun, RowsRepeatingAPrimaryKeyAreRowErrors) {
    VELMORA_REQUIRE_FIXTURES();
    for (const char* flavour : {"dBaseIV", "VisualFoxPro"}) {
        SCOPED_TRACE(flavour);
        TConvertRun r;
        // ORDERID is NOT NULL and is the primary key, so a second load of the same orders repeats
        // every key.
        r.CreateTables("CREATE TABLE ORDERS (ORDERID NUMERIC(10,0) NOT NULL, CUSTID CHAR(5), "
                       "CONSTRAINT pk_ORDERS PRIMARY KEY(ORDERID));",
                       "real/nwind.mdb", flavour);
        std::string s =
            r.Session("orders.uld",
                      Head("TableToTable", "Table", "Table") +
                          std::vector<std::string>{"Columns=1|2", "SourceTable=Orders", "DestTable=ORDERS",
                                                   "LoadType=0", "DestFields=ORDERID;;;|CUSTID;;;"} +
                          kTail);
        // The first load fills the empty table with all 830 orders.
        ASSERT_EQ(r.Run("session=" + s, "real/nwind.mdb", flavour), 0) << r.Log;
        EXPECT_NE(r.Log.find("] Total Convert Records: 830\r\n"), std::string::npos) << r.Log;
        EXPECT_EQ(r.Run("session=" + s, "real/nwind.mdb", flavour), 1);
        // The message shows the constraint name upper-cased (pk_ORDERS becomes PK_ORDERS), along
        // with the key value and the record already holding it.
        EXPECT_NE(r.Log.find("Duplicate key ORDERID = 10330 in primary key PK_ORDERS of " + r.Dbf() +
                             "/ORDERS.DBF: record 1 holds it already"),
                  std::string::npos)
            << r.Log;
        // The bad-row file lies under the documents folder that Run sets through
        // VELMORA_DOCUMENTS; here it is named after orders.uld.
        const std::string bad = r.Root + "/docs/Velmora/orders_bad.csv";
        EXPECT_NE(r.Log.find("Please see the Bad File: " + bad), std::string::npos) << r.Log;
        // All 830 repeated rows go to the bad-row file, while the table keeps its 830.
        EXPECT_EQ(TConvertRun::LineCount(ReadFileBytes(bad)), 830u);
        EXPECT_EQ(TConvertRun::LineCount(r.Rows("ORDERS.DBF", "ORDERID")), 830u);
    }
}

// Loads a join query into a FoxPro2 table. The {<br>} marker in the Sql line stands where the
// statement breaks onto a second line.
TEST(ConvertRun, QueryWithAJoinAndATwoLineStatement) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables("CREATE TABLE ORDCUST (ORDERID NUMERIC(10,0), COMPANY CHAR(40));", "real/nwind.mdb",
                   "FoxPro2");
    std::string s = r.Session(
        "q.ulq", Head("QueryToTable", "Query", "Table") +
                     std::vector<std::string>{"Columns=",
                                              "Sql=select o.OrderID, c.CompanyName from Orders o{<br>}"
                                              "join Customers c on c.CustomerID = o.CustomerID "
                                              "where o.OrderID < 10300 order by o.OrderID;",
                                              "DestSchema=", "DestTable=ORDCUST", "LoadType=1",
                                              "SaveToSqlFile=", "SqlToSqlEncoding=",
                                              "DestFields=ORDERID;numeric(10,0);;|COMPANY;char(40);;"} +
                     kTail);
    EXPECT_EQ(r.Run("session=" + s, "real/nwind.mdb", "FoxPro2"), 0) << r.Log;
    std::string rows = r.Rows("ORDCUST.DBF", "ORDERID,COMPANY");
    // OrderID values 10248 through 10299 pass the filter < 10300, giving 10299 - 10248 + 1 = 52
    // rows.
    EXPECT_EQ(TConvertRun::LineCount(rows), 52u) << rows;
    EXPECT_EQ(rows.substr(0, rows.find('\n')), "10248|Vins et alcools Chevalier");
    // The log echoes the start of the query as the item's source.
    EXPECT_NE(r.Log.find("From Query: select o.OrderID"), std::string::npos) << r.Log;
}

// Loads two source tables, Orders and Umsätze, through one column mapping into a single
// VisualFoxPro table.
TEST(ConvertRun, SimilarTablesIntoOneTable) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables(
        "CREATE TABLE ALLORD (ORDERID INTEGER, CUSTID CHAR(5), ORDERED DATETIME, FREIGHT NUMERIC(10,2));",
        "real/nwind.mdb", "VisualFoxPro");
    std::string s = r.Session(
        "all.uls",
        Head("TableSetToTable", "TableSet", "Table") +
            std::vector<std::string>{
                "SourceSchema=", "ShowViews=0", "SelectedItems=Orders,Umsätze", "Columns=1|2|4|8",
                "SourceTable=Orders", "SelectedFields=OrderID,CustomerID,OrderDate,Freight",
                "DestSchema=", "DestTable=ALLORD", "LoadType=1", "SaveToSqlFile=", "SqlToSqlEncoding=",
                "DestFields=ORDERID;integer;;|CUSTID;char(5);;|ORDERED;datetime;;|"
                "FREIGHT;numeric(10,2);;"} +
            kTail);
    EXPECT_EQ(r.Run("session=" + s, "real/nwind.mdb", "VisualFoxPro"), 0) << r.Log;
    std::string rows = r.Rows("ALLORD.DBF", "ORDERID,CUSTID,ORDERED,FREIGHT");
    // With the 830 Orders rows seen in the primary key test, 1660 leaves 830 from Umsätze.
    EXPECT_EQ(TConvertRun::LineCount(rows), 1660u);
    // The leading newline means this row is matched on a line other than the first.
    EXPECT_NE(rows.find("\n10248|VINET|1994-08-04 00:00:00|32.38\n"), std::string::npos);
    // Each summary line is matched whole, with its "] " prefix and CR LF ending.
    for (const char* line : {"Total 2 tables", "Converted 2 tables", "Succeeded 2 tables",
                             "Failed (partly) 0 tables", "Total Convert Records: 1660"})
        EXPECT_NE(r.Log.find(std::string("] ") + line + "\r\n"), std::string::npos) << line << "\n" << r.Log;
}

// Loads Table1 of an Access 2010 fixture; both the DBF and the log's per-table line must show four
// records.
TEST(ConvertRun, RowsBeyondTheDeclaredCountAreConverted) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables("CREATE TABLE T1 (ID NUMERIC(6,0), FIRST CHAR(30), LAST CHAR(30));",
                   "real/calcFieldTestV2010.accdb");
    std::string s = r.Session(
        "calc.uld", Head("TableToTable", "Table", "Table") +
                        std::vector<std::string>{
                            "Columns=1|2|3", "SourceSchema=", "ShowViews=0", "SourceTable=Table1",
                            "SelectedFields=", "DestSchema=", "DestTable=T1", "LoadType=1",
                            "SaveToSqlFile=", "SqlToSqlEncoding=", "DestFields=ID;;;|FIRST;;;|LAST;;;"} +
                        kTail);
    EXPECT_EQ(r.Run("session=" + s, "real/calcFieldTestV2010.accdb"), 0) << r.Log;
    EXPECT_EQ(TConvertRun::LineCount(r.Rows("T1.DBF", "ID")), 4u) << r.Log;
    EXPECT_NE(r.Log.find("] 4 records    Elapsed:"), std::string::npos) << r.Log;
}

// A workspace file lists session paths one per line. The first session has non-numeric Columns and
// no destination, yet the second still loads.
TEST(ConvertRun, WorkspaceGoesOnAfterASessionThatCannotLoadAndFails) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables("CREATE TABLE T1 (ID NUMERIC(6,0));", "real/calcFieldTestV2010.accdb");
    std::string bad = r.Session("bad.uld", Head("TableToTable", "Table", "Table") +
                                               std::vector<std::string>{"Columns=x|y", "SourceTable=Table1"});
    std::string good =
        r.Session("good.uld", Head("TableToTable", "Table", "Table") +
                                  std::vector<std::string>{"Columns=1", "SourceTable=Table1", "DestTable=T1",
                                                           "LoadType=1", "DestFields=ID;;;"} +
                                  kTail);
    // The workspace lists the paths returned by Session, with the bad session first.
    test::WriteFileBytes(r.Root + "/work.txt", bad + "\n" + good + "\n");
    // One failed session is enough to make the whole workspace exit with status 1.
    EXPECT_EQ(r.Run("workspace=" + r.Root + "/work.txt", "real/calcFieldTestV2010.accdb"), 1) << r.Log;
    EXPECT_EQ(TConvertRun::LineCount(r.Rows("T1.DBF", "ID")), 4u) << r.Log;
    EXPECT_NE(r.Log.find("[error]"), std::string::npos) << r.Log;
}

// A source table that does not exist fails its item, gives exit status 1 and is named in the log.
TEST(ConvertRun, MissingTableFailsTheItemAndTheExitStatus) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables("CREATE TABLE T1 (ID NUMERIC(6,0));", "real/nwind.mdb");
    std::string s =
        r.Session("gone.uld", Head("TableToTable", "Table", "Table") +
                                  std::vector<std::string>{"Columns=1", "SourceTable=NoSuchTable",
                                                           "DestTable=T1", "LoadType=1", "DestFields=ID;;;"} +
                                  kTail);
    EXPECT_EQ(r.Run("session=" + s, "real/nwind.mdb"), 1) << r.Log;
    EXPECT_NE(r.Log.find("NoSuchTable"), std::string::npos) << r.Log;
    // The shell's output must not show a segmentation fault, so the program ends on its own rather
    // than crashing.
    EXPECT_EQ(r.Output.find("Segmentation"), std::string::npos);
}

} // namespace

// A query session whose SQL relies on Access's meaning of + on text, of text
// compared without regard to case, of date arithmetic and of Currency sums:
// the DBF table holds the values Access shows.
TEST(ConvertRun, QuerySessionWithAccessExpressions) {
    // Full names come from + on text, and 'davolio' matches Davolio only under case-insensitive
    // comparison. LASTDAY is one day after each employee's latest order, and SHIPDAYS sums the
    // days from order to shipment.
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables("CREATE TABLE SALES (NAME CHAR(30), ORDERS NUMERIC(5,0), FREIGHT NUMERIC(12,2), "
                   "LASTDAY DATE, SHIPDAYS NUMERIC(8,0));",
                   "real/nwind.mdb", "dBaseIII");
    std::string s = r.Session(
        "sales.ulq",
        Head("QueryToTable", "Query", "Table") +
            std::vector<std::string>{
                "Columns=",
                "Sql=SELECT FirstName + ' ' + LastName AS FullName, Count(*) AS Orders, Sum(Freight) AS "
                "Freight, "
                "Max(OrderDate + 1) AS LastDay, Sum(ShippedDate - OrderDate) AS ShipDays "
                "FROM Employees INNER JOIN Orders ON Employees.EmployeeID = Orders.EmployeeID "
                "WHERE LastName IN ('davolio', 'FULLER') GROUP BY FirstName + ' ' + LastName "
                "ORDER BY 1;",
                "DestSchema=", "DestTable=SALES", "LoadType=1", "SaveToSqlFile=", "SqlToSqlEncoding=",
                "DestFields=NAME;char(30);;|ORDERS;numeric(5,0);;|FREIGHT;numeric(12,2);;|LASTDAY;date;;|"
                "SHIPDAYS;numeric(8,0);;"} +
            kTail);
    EXPECT_EQ(r.Run("session=" + s, "real/nwind.mdb", "dBaseIII"), 0) << r.Log;
    // ORDER BY 1 sorts by full name, so Andrew Fuller comes before Nancy Davolio.
    EXPECT_EQ(r.Rows("SALES.DBF", "NAME,ORDERS,FREIGHT,LASTDAY,SHIPDAYS"),
              "Andrew Fuller|96|8696.41|1996-06-05|749\n"
              "Nancy Davolio|123|8836.64|1996-06-06|931\n")
        << r.Log;
}
