// Conversions out of encrypted Access files by the built program, with the
// password from the command line or from a session's SourceDB section, read
// back with python3 dbfread; and the refusals without the right password.
#include "platform/ConsoleCommand.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Each instance gets a temporary root of its own with a dbf folder beneath it, so one case's
// config, data, log and DBF output never mix with another's; Run keeps the program's console
// output and log text for the failure messages that follow.
struct TEncryptedRun {
    std::string Root = test::MakeTempDir("velmora-e2e-crypt");
    std::string Dbf = Root + "/dbf";
    std::string Output, Log;

    // The dbf folder exists before any run, so every run's dbf_database names a folder that is
    // already there.
    TEncryptedRun() { std::filesystem::create_directories(Dbf); }
    static std::string Access(const std::string& file) {
        return test::FixturesDir() + "/access/real/" + file;
    }
    std::string Session(const std::string& name, const std::string& sections) {
        test::WriteFileBytes(Root + "/" + name, sections);
        return Root + "/" + name;
    }
    // HOME, the config, data and documents folders all point under Root and DISPLAY is unset;
    // status starts at -1 and is returned as RunShellCommand leaves it.
    int Run(const std::string& args) {
        std::string env = "env -u DISPLAY HOME=" + Root + " VELMORA_CONFIG_HOME=" + Root +
                          "/config VELMORA_APPDATA=" + Root + "/data VELMORA_DOCUMENTS=" + Root + "/docs ";
        int status = -1;
        Output = RunShellCommand(env + "'" + ::velmora::test::VelmoraExe() + "' " + args +
                                     " logfile=" + Root + "/run.log",
                                 Root, &status);
        // With no log file, Log becomes empty instead of keeping the previous run's text.
        Log = std::filesystem::exists(Root + "/run.log") ? test::ReadFileBytes(Root + "/run.log") : "";
        return status;
    }
    // The rows of a DBF table as dbfread gives them, values joined by "|".
    std::string Rows(const std::string& table) {
        // The script drops fields whose name starts with an underscore and prints one record per
        // line, so a table of IDs 1 to 3 with their text reads as "1|One\n2|Two\n3|Three\n".
        test::WriteFileBytes(Root + "/read.py",
                             "import dbfread\n"
                             "for r in dbfread.DBF('" +
                                 Dbf + "/" + table +
                                 "'):\n"
                                 "    print('|'.join(str(v) for k, v in r.items() if k[0] != '_'))\n");
        return RunShellCommand("/usr/bin/python3 " + Root + "/read.py", Root);
    }
};

// Every session ends this way: all rows, none skipped, no row errors allowed, and no log file of
// its own.
const std::string kLoadTail =
    "LoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\nErrorsToAllow=0\r\nLogFile=\r\n";

// Builds one [Load] section from the conversion kind, the source and destination types, an empty
// SourceStoreType, the case's own body and the shared tail; body lines must already end in \r\n,
// since they are joined as they are.
std::string Load(const std::string& kind, const std::string& source, const std::string& dest,
                 const std::string& body) {
    return "[Load]\r\nConvertType=" + kind + "\r\nSourceType=" + source + "\r\nDestType=" + dest +
           "\r\nSourceStoreType=\r\n" + body + kLoadTail;
}

} // namespace

// Both real agile files into Visual FoxPro: one with access_password=, one
// from a session whose SourceDB section holds the password.
TEST(EncryptedSource, AgileFilesIntoVisualFoxPro) {
    VELMORA_REQUIRE_FIXTURES();
    // One session text serves both blocks; the second block puts SourceDB and TargetDB sections
    // before it, so the password, file and format come from the session instead of the command
    // line.
    const std::string all = Load("TableSetToTableSet", "TableSet", "TableSet",
                                 "SourceSchema=\r\nShowViews=0\r\nSelectedItems=Table1\r\nDestSchema=\r\n"
                                 "LoadType=Replace\r\nTableMaps=-1;Table1;To Be Created\r\nFieldsMaps=\r\n");
    {
        TEncryptedRun r;
        std::string s = r.Session("all.ula", all);
        // The access_database argument is single-quoted, so the shell passes the whole path as one
        // argument.
        EXPECT_EQ(r.Run("session=" + s + " 'access_database=" + r.Access("office-agile-4.4.accdb") +
                        "' access_password=password dbf_database=" + r.Dbf + " dbf_format=VisualFoxPro"),
                  0)
            << r.Log << r.Output;
        EXPECT_EQ(r.Rows("Table1.dbf"), "1|One\n2|Two\n3|Three\n") << r.Log;
    }
    {
        TEncryptedRun r;
        std::string s =
            r.Session("all.ula", "[SourceDB]\r\nDatabase=" + r.Access("V2010_with-password.accdb") +
                                     "\r\nPassword=password\r\n[TargetDB]\r\nDatabase=" + r.Dbf +
                                     "\r\nDBFFormat=dfVisualFoxPro\r\n" + all);
        EXPECT_EQ(r.Run("session=" + s), 0) << r.Log << r.Output;
        EXPECT_EQ(r.Rows("Table1.dbf"), "1|One\n2|Two\n3|Three\n") << r.Log;
    }
}

// The other three kinds of conversion read the encrypted file too.
TEST(EncryptedSource, EveryKindOfConversion) {
    VELMORA_REQUIRE_FIXTURES();
    TEncryptedRun r;
    const std::string logon = " 'access_database=" + r.Access("office-agile-4.4.accdb") +
                              "' access_password=password dbf_database=" + r.Dbf + " dbf_format=VisualFoxPro";
    // The three destination tables are created before the sessions run, and the sessions below
    // name them as DestTable.
    test::WriteFileBytes(r.Root + "/create.sql", "CREATE TABLE ONE (ID NUMERIC(6,0), DATA CHAR(20));\n"
                                                 "CREATE TABLE MANY (ID NUMERIC(6,0), DATA CHAR(20));\n"
                                                 "CREATE TABLE PICKED (DATA CHAR(20));\n");
    ASSERT_EQ(r.Run("dest_sql=" + r.Root + "/create.sql" + logon), 0) << r.Log;
    struct Case {
        const char* Session;
        std::string Text;
    } cases[] = {
        {"one.uld", Load("TableToTable", "Table", "Table",
                         "Columns=1|2\r\nSourceTable=Table1\r\nDestTable=ONE\r\nLoadType=1\r\n"
                         "DestFields=ID;;;|DATA;;;\r\n")},
        {"many.uls", Load("TableSetToTable", "TableSet", "Table",
                          "SourceSchema=\r\nShowViews=0\r\nSelectedItems=Table1\r\nColumns=1|2\r\n"
                          "SourceTable=Table1\r\nSelectedFields=ID,Data\r\nDestSchema=\r\nDestTable=MANY\r\n"
                          "LoadType=1\r\nSaveToSqlFile=\r\nSqlToSqlEncoding=\r\n"
                          "DestFields=ID;numeric(6,0);;|DATA;char(20);;\r\n")},
        {"picked.ulq", Load("QueryToTable", "Query", "Table",
                            "Columns=\r\nSql=select Data from Table1 where ID >= 2 order by ID desc;\r\n"
                            "DestSchema=\r\nDestTable=PICKED\r\nLoadType=1\r\nSaveToSqlFile=\r\n"
                            "SqlToSqlEncoding=\r\nDestFields=DATA;char(20);;\r\n")},
    };
    // Each session file is written under Root with the same logon arguments, and each run must
    // exit with 0.
    for (const auto& c : cases)
        EXPECT_EQ(r.Run("session=" + r.Session(c.Session, c.Text) + logon), 0) << c.Session << r.Log;
    EXPECT_EQ(r.Rows("ONE.DBF"), "1|One\n2|Two\n3|Three\n") << r.Log;
    EXPECT_EQ(r.Rows("MANY.DBF"), "1|One\n2|Two\n3|Three\n") << r.Log;
    // The query keeps IDs 2 and 3 in descending order, so "Three" comes before "Two" and "One" is
    // left out.
    EXPECT_EQ(r.Rows("PICKED.DBF"), "Three\nTwo\n") << r.Log;
}

TEST(EncryptedSource, MissingOrWrongPasswordFailsTheRun) {
    VELMORA_REQUIRE_FIXTURES();
    const std::string file = TEncryptedRun::Access("office-agile-4.4.accdb");
    // The two cases are no password argument at all and "PASSWORD", which differs from "password"
    // only in case; both must exit with 1, and the wording tells the two apart.
    struct Case {
        const char* Password;
        const char* Wording;
    } cases[] = {
        {"", "is protected by a database password: give its password to open it."},
        {"access_password=PASSWORD", "is protected by a database password: the password given is not valid."},
    };
    for (const auto& c : cases) {
        // A fresh run per case, so each case has its own root and log.
        TEncryptedRun r;
        test::WriteFileBytes(r.Root + "/q.sql", "select * from Table1;");
        EXPECT_EQ(r.Run("source_sql=" + r.Root + "/q.sql 'access_database=" + file + "' " + c.Password +
                        " dbf_database=" + r.Dbf),
                  1)
            << r.Log;
        // The expected message quotes the same full path that Access() built for the run.
        EXPECT_NE(r.Log.find("Access file \"" + file + "\" " + c.Wording), std::string::npos) << r.Log;
    }
}
