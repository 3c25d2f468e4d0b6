// Session files as the Windows product, a hand and older versions wrote them,
// run by the built program: what they select and what the run says.
#include "ConvertRunSupport.h"

#include "core/TextUtils.h"
#include "platform/ConsoleCommand.h"

#include <filesystem>

using namespace velmora;
using namespace velmora::test;

namespace {

// A table session of nwind's `source` into `dest` with these "DestFields".
std::vector<std::string> Table(const std::string& source, const std::string& dest,
                               const std::string& fields) {
    return Head("TableToTable", "Table", "Table") +
           std::vector<std::string>{"Columns=", "SourceTable=" + source, "DestTable=" + dest, "LoadType=0",
                                    "DestFields=" + fields} +
           kTail;
}

// The worked example of a saved table session, byte for byte (CR LF, its key
// order, a log file of another machine). "SelectedFields" names a column
// that nwind does not have ("Contact Name"): the positions select columns
// 0, 1 and 3, and the command line's log file is the one written.
TEST(SessionFileRun, WorkedExampleSelectsByPosition) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables("CREATE TABLE CUSTOMERS (CUSTID CHAR(10), COMPANY CHAR(40), CONTACT CHAR(30));",
                   "real/nwind.mdb");
    std::string s = r.Session(
        "Customers.uld", {"[Load]",
                          "ConvertType=TableToTable",
                          "SourceType=Table",
                          "DestType=Table",
                          "SourceStoreType=",
                          "Columns=1|2|4",
                          "SourceSchema=",
                          "ShowViews=0",
                          "SourceTable=Customers",
                          "SelectedFields=CustomerID,CompanyName,\"Contact Name\"",
                          "DestSchema=",
                          "DestTable=CUSTOMERS",
                          "LoadType=0",
                          "SaveToSqlFile=",
                          "SqlToSqlEncoding=",
                          "DestFields=CUSTID;char(10);;NULL|COMPANY;char(40);;NULL|CONTACT;char(30);;NULL",
                          "LoadRowsType=All",
                          "LoadRows=0",
                          "SkipRows=0",
                          "ErrorsToAllow=0",
                          "LogFile=C:\\Users\\user1\\AppData\\Roaming\\Velmora\\20180319.log"});
    std::string before = ReadFileBytes(s);
    ASSERT_EQ(r.Run("session=" + s, "real/nwind.mdb"), 0) << r.Log;
    EXPECT_NE(r.Log.find("] Total Convert Records: 91\r\n"), std::string::npos) << r.Log;
    EXPECT_EQ(r.Log.find("Columns of"), std::string::npos) << r.Log;
    std::string rows = r.Rows("CUSTOMERS.DBF", "CUSTID,COMPANY,CONTACT");
    EXPECT_EQ(TConvertRun::LineCount(rows), 91u);
    EXPECT_EQ(rows.substr(0, rows.find('\n')), "ALFKI|Alfreds Futterkiste|Sales Representative");
    // The session's own log file names a Windows path: nothing went there.
    for (const auto& e : std::filesystem::recursive_directory_iterator(r.Root))
        EXPECT_EQ(e.path().string().find("20180319"), std::string::npos) << e.path();
    EXPECT_EQ(ReadFileBytes(s), before); // a run never writes its session
}

// Similar tables into one: the positions apply to each table of the set,
// whatever the names saved with the first table say.
TEST(SessionFileRun, SimilarTablesTakeThePositionsOfEveryTable) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables("CREATE TABLE ALLT (ID NUMERIC(10,0), V NUMERIC(10,0));", "generated/many_tables.mdb");
    std::string s = r.Session(
        "similar.uls",
        Head("TableSetToTable", "TableSet", "Table") +
            std::vector<std::string>{
                "SourceSchema=", "ShowViews=0", "SelectedItems=T01,T02", "Columns=1|3", "SourceTable=T01",
                "SelectedFields=ID,I_3", "DestSchema=", "DestTable=ALLT", "LoadType=0",
                "SaveToSqlFile=", "SqlToSqlEncoding=", "DestFields=ID;numeric(10,0);;|V;numeric(10,0);;"} +
            kTail);
    ASSERT_EQ(r.Run("session=" + s, "generated/many_tables.mdb"), 0) << r.Log;
    for (const char* line : {"Total Convert Records: 267", "Succeeded 2 tables", "Failed (partly) 0 tables"})
        EXPECT_NE(r.Log.find(std::string("] ") + line + "\r\n"), std::string::npos) << line << "\n" << r.Log;
    // Column 3 of each table: I_3 of T01, N_3 of T02, as mdb-export reads them.
    std::string expected =
        RunShellCommand("for t in T01 T02; do mdb-export '" + r.Access("generated/many_tables.mdb") +
                            "' $t | python3 -c \"import csv,sys\nfor row in list(csv.reader(sys.stdin))[1:]: "
                            "print(row[0] + '|' + (row[2] or 'None'))\"; done",
                        r.Root);
    EXPECT_EQ(TConvertRun::LineCount(expected), 267u) << expected;
    EXPECT_EQ(r.Rows("ALLT.DBF", "ID,V"), expected);
}

// Session files written by hand in the documented form (any case, blanks
// around "=", quoted values) and with the keys older versions wrote
// ("Schema", "Table", "Fields", "UnloadFields", "Tables", "Collections",
// "TableMaps", "SelectedTables") load and run.
TEST(SessionFileRun, HandWrittenAndLegacySessionsRun) {
    VELMORA_REQUIRE_FIXTURES();
    struct TCase {
        const char* Name;
        std::vector<std::string> Lines;
        const char* Table; // the DBF file the rows go to
        const char* Columns;
        size_t Rows;
        const char* FirstRow;
    } cases[] = {
        {"hand.uld",
         {"[load]", "convertType = TableToTable", "SOURCETABLE=  \"Customers\"", "Columns = 1|2|4",
          "DestTable='CUSTOMERS'", "LoadType=0",
          "DestFields=CUSTID;char(10);;NULL|COMPANY;char(40);;NULL|CONTACT;char(30);;NULL"},
         "CUSTOMERS.DBF",
         "CUSTID,COMPANY,CONTACT",
         91,
         "ALFKI|Alfreds Futterkiste|Sales Representative"},
        {"legacy.uld",
         {"[Load]", "ConvertType=TableToTable", "Schema=", "Table=Shippers", "Columns=1|2|3",
          "UnloadFields=Phone,CompanyName,ShipperID", "LoadType=1", "Fields=ID;;;|NAME;;;|PHONE;;;"},
         "Shippers.DBF",
         "ID,NAME,PHONE",
         3,
         "1|Speedy Express|(503) 555-9831"},
        {"tables.uls",
         {"[Load]", "ConvertType=TableSetToTable", "Tables=Shippers,Suppliers", "Columns=1|2",
          "Table=SHIPSUP", "LoadType=1", "Fields=ID;;;|NAME;;;"},
         "SHIPSUP.DBF",
         "ID,NAME",
         32,
         "1|Speedy Express"},
        {"collections.uls",
         {"[Load]", "ConvertType=TableSetToTable", "Collections=Suppliers", "Columns=2", "DestTable=SHIPSUP",
          "LoadType=1", "DestFields=NAME;;;"},
         "SHIPSUP.DBF",
         "NAME",
         29,
         "Exotic Liquids"},
        {"maps.uls",
         {"[Load]", "ConvertType=TableSetToTable", "TableMaps=-1#Shippers#x|0#Customers#y|-1#Suppliers#z",
          "Columns=2", "DestTable=SHIPSUP", "LoadType=1", "DestFields=NAME;;;"},
         "SHIPSUP.DBF",
         "NAME",
         32,
         "Speedy Express"},
        {"tables.ula",
         {"[Load]", "ConvertType=TableSetToTableSet", "Schema=", "SelectedTables=Shippers",
          "LoadType=Replace", "TableMaps=-1;Shippers;To Be Created"},
         "Shippers.DBF",
         "ShipperID,CompanyNam",
         3,
         "1|Speedy Express"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TConvertRun r;
        if (std::string(c.Name) != "tables.ula")
            r.CreateTables("CREATE TABLE CUSTOMERS (CUSTID CHAR(10), COMPANY CHAR(40), CONTACT CHAR(30));\n"
                           "CREATE TABLE Shippers (ID NUMERIC(6,0), NAME CHAR(40), PHONE CHAR(24));\n"
                           "CREATE TABLE SHIPSUP (ID NUMERIC(6,0), NAME CHAR(40));",
                           "real/nwind.mdb");
        std::string s = r.Session(c.Name, c.Lines);
        ASSERT_EQ(r.Run("session=" + s, "real/nwind.mdb"), 0) << r.Log;
        std::string rows = r.Rows(c.Table, c.Columns);
        EXPECT_EQ(TConvertRun::LineCount(rows), c.Rows) << rows << r.Log;
        EXPECT_EQ(rows.substr(0, rows.find('\n')), c.FirstRow) << r.Log;
    }
}

// What a failing run says, in the user's terms, in a table of cases: each
// session runs on nwind into a folder holding CUSTOMERS; the exit status and
// the lines the log must hold (in this order).
TEST(SessionFileRun, MessagesNameTheProblem) {
    VELMORA_REQUIRE_FIXTURES();
    struct TCase {
        const char* Name; // the session file; its extension gives the kind
        std::vector<std::string> Lines;
        int Status;
        std::vector<std::string> Expected;
    } cases[] = {
        {"empty.uld", {}, 1, {"The session selects no source table: \"SourceTable\" is empty."}},
        {"nosql.ulq",
         Head("QueryToTable", "Query", "Table") +
             std::vector<std::string>{"Sql=", "DestTable=CUSTOMERS", "DestFields=CUSTID;;;"},
         1,
         {"The session selects no source rows: \"Sql\" is empty."}},
        {"noitems.uls",
         Head("TableSetToTable", "TableSet", "Table") +
             std::vector<std::string>{"SelectedItems=", "DestTable=CUSTOMERS", "DestFields=CUSTID;;;"},
         1,
         {"The session selects no source tables: \"SelectedItems\" is empty."}},
        {"noitems.ula",
         Head("TableSetToTableSet", "TableSet", "TableSet") +
             std::vector<std::string>{"SelectedItems=", "LoadType=Replace", "TableMaps="},
         1,
         {"The session selects no source tables: \"SelectedItems\" is empty."}},
        // The destination table is not there, with and without fields.
        {"nodest.uld",
         Table("Shippers", "NOPE", ""),
         1,
         {"The destination table \"NOPE\" does not exist in the folder \"%DBF%\" (dBaseIV).\r\n"
          "ReadColumnCount: 3 > WriteColumnCount: 0, SourceOptions.SelectedColumnCount: 3, "
          "SourceOptions.OriginColumnCount: 3. "}},
        {"nodest2.uld",
         Table("Shippers", "NOPE", "A;;;|B;;;|C;;;"),
         1,
         {"The destination table \"NOPE\" does not exist in the folder \"%DBF%\" (dBaseIV).\r\n"
          "insert into NOPE (A,B,C) ",
          "\r\nno such table: NOPE"}},
        // The table is there, its fields are not mapped (or too few).
        {"nofields.uld",
         Table("Shippers", "CUSTOMERS", ""),
         1,
         {"No destination fields are mapped to the table \"CUSTOMERS\" in the folder \"%DBF%\" (dBaseIV).\r\n"
          "ReadColumnCount: 3 > WriteColumnCount: 0"}},
        {"fewfields.uld",
         Table("Shippers", "CUSTOMERS", "CUSTID;;;|COMPANY;;;"),
         1,
         {"The source gives 3 columns, but only 2 destination fields of the table \"CUSTOMERS\" in the "
          "folder "
          "\"%DBF%\" (dBaseIV) are mapped.\r\nReadColumnCount: 3 > WriteColumnCount: 2"}},
        // The engine's texts keep the statement, with the side in front.
        {"nosource.uld",
         Table("Nope", "CUSTOMERS", "CUSTID;;;"),
         1,
         {"Reading the source table \"Nope\" of the database \"%MDB%\" failed:\r\nselect ",
          " from [Nope]\r\nno such table: Nope"}},
        {"badquery.ulq",
         Head("QueryToTable", "Query", "Table") +
             std::vector<std::string>{"Sql=select CompanyName Country, from Customers", "DestTable=CUSTOMERS",
                                      "DestFields=CUSTID;;;"},
         1,
         {"Running the source query on the database \"%MDB%\" failed:\r\n"
          "select CompanyName Country, from Customers\r\n",
          "syntax error"}},
        {"baddest.uld",
         Table("Shippers", "CUSTOMERS", "CUSTID;;;|Contact Name;;;|COMPANY;;;"),
         1,
         {"Writing to the destination table \"CUSTOMERS\" in the folder \"%DBF%\" (dBaseIV) failed:\r\n"
          "insert into CUSTOMERS (CUSTID,Contact Name,COMPANY) ",
          "\r\nnear \"Name\": syntax error"}},
        // An item that fails before it has a name is listed with its tables.
        {"missing.uls",
         Head("TableSetToTable", "TableSet", "Table") +
             std::vector<std::string>{"SelectedItems=Shippers,Nope", "Columns=", "DestTable=CUSTOMERS",
                                      "LoadType=0", "DestFields=CUSTID;;;|COMPANY;;;|CONTACT;;;"},
         1,
         {"The table \"Nope\" that the session selects is not in the source database.",
          "] Succeeded 1 tables\r\n", "] Failed (partly) 1 tables\r\n",
          "] Item on index: 1 (source: Nope, destination: CUSTOMERS)\r\n"}},
        // Rows that fail go to the bad-row file, whose columns a line names.
        {"badrows.uld",
         Head("TableToTable", "Table", "Table") +
             std::vector<std::string>{"Columns=2|3", "SourceTable=Shippers", "DestTable=BADN", "LoadType=0",
                                      "DestFields=ID;;;|NAME;;;"},
         1,
         {"] On record index 4, Please see the Bad File: %ROOT%/docs/Velmora/shippers_bad.csv.\r\n",
          "] The bad-row file \"%ROOT%/docs/Velmora/shippers_bad.csv\" holds the columns CompanyName, Phone, "
          "in "
          "this order (no header line), for the destination fields ID, NAME.\r\n"}},
        // A script instead of the table: the log names the file written.
        {"tosql.uld",
         Table("Shippers", "CUSTOMERS", "CUSTID;;;|COMPANY;;;|CONTACT;;;") +
             std::vector<std::string>{"SaveToSqlFile=shippers.sql"},
         0,
         {"] From Table: Shippers\r\n", "] To File: shippers.sql\r\n", "] 3 records"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TConvertRun r;
        r.CreateTables("CREATE TABLE CUSTOMERS (CUSTID CHAR(10), COMPANY CHAR(40), CONTACT CHAR(30));\n"
                       "CREATE TABLE BADN (ID NUMERIC(5,0), NAME CHAR(40));",
                       "real/nwind.mdb");
        std::string s = r.Session(c.Name, c.Lines);
        EXPECT_EQ(r.Run("session=" + s, "real/nwind.mdb"), c.Status) << r.Log;
        size_t at = 0;
        for (std::string line : c.Expected) {
            line = ReplaceAll(
                ReplaceAll(ReplaceAll(line, "%DBF%", r.Dbf()), "%MDB%", r.Access("real/nwind.mdb")), "%ROOT%",
                r.Root);
            size_t found = r.Log.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n" << r.Log;
            if (found != std::string::npos) at = found + line.size();
        }
    }
}

} // namespace
