// Replace as the program runs it: the table ends with exactly the new rows
// and no memo blocks of the old ones, however often it runs; a row window
// that selects none of the source's rows leaves the table as it was; a pack
// that fails ends the item partly.
#include "ConvertRunSupport.h"

#include <filesystem>

using namespace velmora;
using namespace velmora::test;

namespace {

// One table into one, with load type Replace (1) or Append (0).
std::vector<std::string> TableSession(const std::string& source, const std::string& dest,
                                      const std::string& fields, const std::string& loadType,
                                      const std::string& window) {
    return Head("TableToTable", "Table", "Table") +
           std::vector<std::string>{"Columns=1|2|3",        "SourceTable=" + source,
                                    "DestTable=" + dest,    "LoadType=" + loadType,
                                    "DestFields=" + fields, window,
                                    "ErrorsToAllow=0",      "LogFile="};
}

// Records, deleted records and the IDs of the live ones, as dbfread reads them.
std::string Census(TConvertRun& r, const std::string& file, const std::string& id) {
    WriteFileBytes(r.Root + "/census.py", "import sys, dbfread\n"
                                          "t = dbfread.DBF(sys.argv[1], char_decode_errors='replace')\n"
                                          "ids = [str(rec[sys.argv[2]]) for rec in t]\n"
                                          "print(t.header.numrecords, len(t.deleted), ','.join(ids))\n");
    return RunShellCommand("/usr/bin/python3 " + r.Root + "/census.py " + r.Dbf() + "/" + file + " " + id,
                           r.Root);
}

} // namespace

// Employees of nwind.mdb replaced into itself again and again: the table and
// its memo file stay the size of the first load, nothing deleted is left,
// the values are those of the source (compared with mdb-export).
TEST(ReplaceRun, RepeatedReplaceKeepsTheTableTheSizeOfOneLoad) {
    VELMORA_REQUIRE_FIXTURES();
    for (const char* flavour : {"FoxPro2", "VisualFoxPro", "dBaseIV"}) {
        SCOPED_TRACE(flavour);
        const std::string memo = std::string(flavour) == "dBaseIV" ? "Employees.DBT" : "Employees.FPT";
        TConvertRun r;
        const std::string session = r.Session(
            "e.ula", Head("TableSetToTableSet", "TableSet", "TableSet") +
                         std::vector<std::string>{"SourceSchema=", "ShowViews=0", "SelectedItems=Employees",
                                                  "DestSchema=", "LoadType=Replace",
                                                  "TableMaps=-1;Employees;To Be Created", "FieldsMaps="} +
                         kTail);
        ASSERT_EQ(r.Run("session=" + session, "real/nwind.mdb", flavour), 0) << r.Log;
        const auto tableSize = std::filesystem::file_size(r.Dbf() + "/Employees.DBF");
        const auto memoSize = std::filesystem::file_size(r.Dbf() + "/" + memo);
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(r.Run("session=" + session, "real/nwind.mdb", flavour), 0) << r.Log;
            EXPECT_NE(r.Log.find("] 9 records    Elapsed: "), std::string::npos) << r.Log;
        }
        EXPECT_EQ(std::filesystem::file_size(r.Dbf() + "/Employees.DBF"), tableSize);
        EXPECT_EQ(std::filesystem::file_size(r.Dbf() + "/" + memo), memoSize);
        EXPECT_EQ(Census(r, "Employees.DBF", "EmployeeID"), "9 0 1,2,3,4,5,6,7,8,9\n");
        if (std::string(flavour) != "dBaseIV") { // dbfread takes dBase IV memo blocks for 512 bytes
            EXPECT_NE(RunShellCommand("/usr/bin/python3 '" + SourceDir() +
                                          "/tests/e2e/compare_with_mdb_export.py' '" +
                                          r.Access("real/nwind.mdb") + "' " + r.Dbf() + " " + flavour,
                                      r.Root)
                          .find("Employees            9 rows  OK"),
                      std::string::npos);
        }
    }
}

// Parent of types.mdb (20 rows) replacing PW through a row window: a window
// beyond the last row or of no rows fails the item and leaves PW byte for
// byte; an empty source empties it; Append takes what the window selects.
TEST(ReplaceRun, WindowThatSelectsNoRowLeavesTheTable) {
    VELMORA_REQUIRE_FIXTURES();
    const std::string fields = "ID;;;|CODE;;;|NAME;;;";
    const struct Case {
        const char* LoadType;
        const char* Window;
        int Status;
        const char* Message; // "" when the item succeeds
        const char* After;   // dbfread's census of PW afterwards; nullptr: the file is unchanged
    } cases[] = {
        {"1", "LoadRowsType=Part\r\nSkipRows=20\r\nLoadRows=5", 1, "Error: Skip rows (20) >= Total rows (20)",
         nullptr},
        {"1", "LoadRowsType=Part\r\nSkipRows=25\r\nLoadRows=5", 1, "Error: Skip rows (25) >= Total rows (20)",
         nullptr},
        {"1", "LoadRowsType=Part\r\nSkipRows=0\r\nLoadRows=0", 1,
         "Error: Load rows (0) selects no row of the source; the rows of the destination are not replaced",
         nullptr},
        {"1", "LoadRowsType=Part\r\nSkipRows=18\r\nLoadRows=5", 0, "", "2 0 190,200\n"},
        {"0", "LoadRowsType=Part\r\nSkipRows=25\r\nLoadRows=5", 0, "", "3 0 10,20,30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.LoadType) + " " + c.Window);
        TConvertRun r;
        r.CreateTables("CREATE TABLE PW (ID NUMERIC(10,0), CODE CHAR(10), NAME CHAR(50));",
                       "generated/types.mdb");
        ASSERT_EQ(r.Run("session=" + r.Session("fill.uld",
                                               TableSession("Parent", "PW", fields, "0",
                                                            "LoadRowsType=Part\r\nSkipRows=0\r\nLoadRows=3")),
                        "generated/types.mdb"),
                  0)
            << r.Log;
        const std::string before = ReadFileBytes(r.Dbf() + "/PW.DBF");
        EXPECT_EQ(
            r.Run("session=" + r.Session("s.uld", TableSession("Parent", "PW", fields, c.LoadType, c.Window)),
                  "generated/types.mdb"),
            c.Status)
            << r.Log;
        if (*c.Message) {
            EXPECT_NE(r.Log.find(c.Message), std::string::npos) << r.Log;
        }
        if (c.After) {
            EXPECT_EQ(Census(r, "PW.DBF", "ID"), c.After);
        } else {
            EXPECT_EQ(ReadFileBytes(r.Dbf() + "/PW.DBF"), before);
        }
    }
    // A source without rows replaces the rows with none.
    TConvertRun r;
    r.CreateTables("CREATE TABLE PW (ID NUMERIC(10,0));", "generated/types.mdb");
    auto query = [&](const std::string& sql, const std::string& load) {
        return r.Session(
            "q.ulq", Head("QueryToTable", "Query", "Table") +
                         std::vector<std::string>{"Columns=", "Sql=" + sql, "DestSchema=", "DestTable=PW",
                                                  "LoadType=" + load,
                                                  "SaveToSqlFile=", "SqlToSqlEncoding=", "DestFields=ID;;;"} +
                         kTail);
    };
    ASSERT_EQ(r.Run("session=" + query("select ID from Parent", "0"), "generated/types.mdb"), 0) << r.Log;
    EXPECT_EQ(r.Run("session=" + query("select ID from Parent where ID < 0", "1"), "generated/types.mdb"), 0)
        << r.Log;
    EXPECT_EQ(Census(r, "PW.DBF", "ID"), "0 0 \n");
}

// A pack that finds the disk full (the new memo file, the new table) ends
// the item partly: the new rows are all there, the old ones stay marked
// deleted beside them, no temporary file is left, and the next Replace that
// has room packs them all.
TEST(ReplaceRun, PackOnAFullDiskEndsTheItemPartly) {
    VELMORA_REQUIRE_FIXTURES();
    const std::vector<std::string> session =
        Head("TableSetToTableSet", "TableSet", "TableSet") +
        std::vector<std::string>{"SourceSchema=", "ShowViews=0",      "SelectedItems=Employees",
                                 "DestSchema=",   "LoadType=Replace", "TableMaps=-1;Employees;To Be Created",
                                 "FieldsMaps="} +
        kTail;
    for (const char* full : {".PKM", ".PACK.TMP"}) {
        SCOPED_TRACE(full);
        TConvertRun r;
        const std::string s = r.Session("e.ula", session);
        ASSERT_EQ(r.Run("session=" + s, "real/nwind.mdb", "FoxPro2"), 0) << r.Log;
        setenv("VELMORA_DBF_WRITE_LIMIT", (std::string("0,") + full).c_str(), 1);
        EXPECT_EQ(r.Run("session=" + s + " report=" + r.Root + "/report.json", "real/nwind.mdb", "FoxPro2"),
                  1);
        unsetenv("VELMORA_DBF_WRITE_LIMIT");
        EXPECT_NE(
            r.Log.find("] The rows of Employees were replaced, but the old rows stay in its files, marked "
                       "deleted: PACK Employees\r\n"),
            std::string::npos)
            << r.Log;
        EXPECT_NE(r.Log.find("No space left on device"), std::string::npos) << r.Log;
        EXPECT_NE(ReadFileBytes(r.Root + "/report.json").find("\"status\": \"Partly\""), std::string::npos);
        EXPECT_EQ(Census(r, "Employees.DBF", "EmployeeID"), "18 9 1,2,3,4,5,6,7,8,9\n");
        for (const auto& e : std::filesystem::directory_iterator(r.Dbf()))
            EXPECT_EQ(e.path().filename().string().find(".P"), std::string::npos) << e.path();
        ASSERT_EQ(r.Run("session=" + s, "real/nwind.mdb", "FoxPro2"), 0) << r.Log;
        EXPECT_EQ(Census(r, "Employees.DBF", "EmployeeID"), "9 0 1,2,3,4,5,6,7,8,9\n");
    }
}
