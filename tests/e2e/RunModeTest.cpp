// Runs the built program as a user would.
#include "platform/ConsoleCommand.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A clean environment: own settings folders, no display.
std::string Env(const std::string& root) {
    // Unsetting DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM leaves the program no display to open
    // a window on. HOME, the VELMORA_* folders and XDG_DATA_HOME all point inside root, so each
    // run's settings, data and documents stay in the test's own temporary folder. The string ends
    // with a space so the program path can follow it directly.
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=" + root +
           " VELMORA_CONFIG_HOME=" + root + "/config VELMORA_APPDATA=" + root +
           "/data/Velmora VELMORA_DOCUMENTS=" + root + "/docs XDG_DATA_HOME=" + root + "/data ";
}

// Walks every subfolder of root and stops at the first entry whose file name (not full path)
// equals name. Because every settings and data folder sits under root, a miss here means the run
// wrote that file nowhere.
bool AnyFileNamed(const std::string& root, const std::string& name) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.path().filename() == name) return true;
    return false;
}

// Status stays -1 unless RunShellCommand fills it. Output holds standard output and standard error
// together. Log stays empty when the run left no run.log.
struct TRun {
    int Status = -1;
    std::string Output;
    std::string Log;
};

// 2>&1 merges standard error into the captured text, which is why refusals printed on standard
// error are searched for in Output. Only root/run.log is read back, so a run that names any other
// log file, or none, leaves Log empty.
TRun RunProgram(const std::string& root, const std::string& args) {
    TRun r;
    r.Output = RunShellCommand(Env(root) + "'" + ::velmora::test::VelmoraExe() + "' " + args + " 2>&1", root,
                               &r.Status);
    if (std::filesystem::exists(root + "/run.log")) r.Log = test::ReadFileBytes(root + "/run.log");
    return r;
}

} // namespace

// Neither argument set names a source database, so both runs must fail at logon. The loop shows
// that an unknown argument and a missing session file both keep the program off the window path.
TEST(RunMode, AnyArgumentRunsWithoutWindowOrExceptionLog) {
    // Nothing to log on with: the run ends normally, says why in its log and
    // reports the failure in its exit status.
    for (const char* args : {"anything=1", "session=/no/such/file.uld"}) {
        std::string root = test::MakeTempDir();
        TRun r = RunProgram(root, std::string(args) + " logfile=run.log");
        EXPECT_EQ(r.Status, 1) << args << ": " << r.Output;
        EXPECT_EQ(r.Output.find("qt."), std::string::npos) << r.Output; // no window toolkit started
        EXPECT_FALSE(AnyFileNamed(root, "exception.log")) << args;
        EXPECT_NE(r.Log.find("Can not logon Source DB, no cmd params, no ini values."), std::string::npos)
            << r.Log;
        // Start-up settings are kept in the registry store, readable by its owner only.
        std::string store = root + "/config/Corvanta/registry.ini";
        EXPECT_TRUE(std::filesystem::exists(store));
        // Masking with perms::all keeps only the permission bits, so the check demands exactly
        // owner read and write: any group or other bit, or owner execute, fails it.
        EXPECT_EQ(std::filesystem::status(store).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

// The two logon-only runs must each end with status 0. The first is a SELECT on nwind, the second
// creates and fills T in the DBF folder. A third script whose second statement names no table must
// end with status 1, log both the exception and the failing statement, and still log its end line.
TEST(RunMode, SqlFilesRunOnBothSides) {
    VELMORA_REQUIRE_FIXTURES();
    std::string root = test::MakeTempDir();
    std::filesystem::create_directories(root + "/dbf");
    test::WriteFileBytes(root + "/source.sql",
                         "SELECT TOP 3 CompanyName FROM Customers ORDER BY CompanyName;\n");
    test::WriteFileBytes(root + "/dest.sql",
                         "CREATE TABLE T (NAME CHAR(10), N NUMERIC(8,2));\n"
                         "INSERT INTO T VALUES ('a', 1.5);\nINSERT INTO T VALUES ('b', -2);\n");
    // The bad statement is the second one, so the log must name INSERT INTO NOSUCHTABLE rather
    // than the CREATE TABLE before it.
    test::WriteFileBytes(root + "/bad.sql",
                         "CREATE TABLE U (A CHAR(1));\nINSERT INTO NOSUCHTABLE VALUES (1);\n");
    // The database path is quoted so the shell keeps it as one argument. logfile=run.log is
    // relative so that RunProgram reads back the file from root.
    std::string logon = "access_database='" + test::FixturesDir() + "/access/real/nwind.mdb' dbf_database='" +
                        root + "/dbf' logfile=run.log ";
    for (const char* target : {"source_sql=source.sql", "dest_sql=dest.sql"}) {
        TRun r = RunProgram(root, logon + target);
        EXPECT_EQ(r.Status, 0) << target << ": " << r.Log;
    }
    // T.DBF exists only if dest.sql really ran against the DBF folder, not merely returned status
    // 0.
    EXPECT_TRUE(std::filesystem::exists(root + "/dbf/T.DBF"));
    TRun bad = RunProgram(root, logon + "dest_sql=bad.sql");
    EXPECT_EQ(bad.Status, 1);
    EXPECT_NE(bad.Log.find("[error]\texception: "), std::string::npos) << bad.Log;
    EXPECT_NE(bad.Log.find("[error]\tfailing statement: INSERT INTO NOSUCHTABLE VALUES (1)"),
              std::string::npos)
        << bad.Log;
    EXPECT_NE(bad.Log.find("end execute sql."), std::string::npos);
}

// Needs no fixtures. The "  sql=" entry carries two leading spaces so it can only match an entry
// of its own, not the tail of source_sql= or dest_sql=.
TEST(RunMode, HelpVersionAndNoDisplay) {
    std::string root = test::MakeTempDir();
    TRun help = RunProgram(root, "--help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Output.find("Usage: velmora [name=value ...]"), std::string::npos) << help.Output;
    EXPECT_NE(help.Output.find("Examples:"), std::string::npos);
    // Every argument the program reads is in the help.
    for (const char* arg : {"workspace=",
                            "session=",
                            "source_sql=",
                            "dest_sql=",
                            "  sql=",
                            "tables=",
                            "query=",
                            "list=",
                            "dest_table=",
                            "load=",
                            "key=",
                            "skip=",
                            "take=",
                            "errors=",
                            "save_session=",
                            "access_database=",
                            "access_username=",
                            "access_password=",
                            "access_unicode=",
                            "dbf_database=",
                            "dbf_format=",
                            "dbf_username=",
                            "dbf_password=",
                            "dbf_unicode=",
                            "logfile=",
                            "report=",
                            "verify="})
        EXPECT_NE(help.Output.find(arg), std::string::npos) << arg;
    // The newline and two spaces before it and the newline after it require dbf_format to stand on
    // a line of its own, listing all seven formats in exactly this order.
    EXPECT_NE(
        help.Output.find("\n  dbf_format=dBaseIII|dBaseIV|dBaseV|dBaseVII|FoxPro2|VisualFoxPro|HiPerSix\n"),
        std::string::npos);
    TRun version = RunProgram(root, "--version");
    EXPECT_EQ(version.Status, 0);
    // rfind with position 0 only tests the start, so this checks that the version output begins
    // with "velmora ".
    EXPECT_EQ(version.Output.rfind("velmora ", 0), 0u) << version.Output;
    // Without arguments the window would open; without a display it cannot.
    TRun none = RunProgram(root, "");
    EXPECT_EQ(none.Status, 1);
    // The whole output must be this one line; any other message, such as one from the window
    // toolkit, fails the check.
    EXPECT_EQ(none.Output, "no display: use the command line, see --help\n");
}

// Each case: arguments, exit status, and a text that must be in the output
// (standard error) or, when it starts with "log:", in the log file.
TEST(RunMode, CommandLineRefusals) {
    // Works on a copy of testV2000.mdb, so the closing size check can show that naming the
    // database as the log file never wrote to it. w.txt is a workspace listing s.uld, which this
    // test never creates; the case expects a refusal about the log file instead.
    VELMORA_REQUIRE_FIXTURES();
    std::string root = test::MakeTempDir();
    std::filesystem::create_directories(root + "/dbf");
    std::filesystem::copy_file(test::FixturesDir() + "/access/real/testV2000.mdb", root + "/db.mdb");
    const auto size = std::filesystem::file_size(root + "/db.mdb");
    test::WriteFileBytes(root + "/s.sql", "SELECT * FROM Table1;\n");
    test::WriteFileBytes(root + "/w.txt", root + "/s.uld\n");
    std::string logon = "access_database=db.mdb dbf_database=dbf ";
    // The two foo=bar cases show the same error going to the log file when one is named, and to
    // the merged output when none is.
    struct Case {
        std::string Args;
        int Status;
        std::string Says;
    } cases[] = {
        {logon + "source_sql=s.sql logfile=db.mdb", 1,
         "The log file \"db.mdb\" is an input of this run (access_database); nothing was run"},
        {logon + "source_sql=s.sql logfile=./s.sql", 1, "is an input of this run (source_sql)"},
        {logon + "workspace=w.txt logfile=s.uld", 1, "is an input of this run (a session of the workspace)"},
        {logon + "source_sql=s.sql logfile=no/such/folder/run.log", 1,
         "Cannot write the log file \"no/such/folder/run.log\": No such file or directory; nothing was run."},
        {logon + "source_sql=s.sql logfile=dbf", 1, "Cannot write the log file \"dbf\": it is a directory"},
        {logon + "source_sql=s.sql logfile=/proc/version", 1, "Cannot write the log file \"/proc/version\""},
        {logon + "foo=bar logfile=run.log", 1, "log:[error]\tNothing was run: give session=, workspace="},
        {logon + "foo=bar", 1, "[error]\tNothing was run"},
        {"access_database=db.mdb source_sql=s.sql logfile=run.log", 1,
         "log:[error]\tPlease choose DBF path."},
        {logon + "source_sql=s.sql logfile=run.log", 0, "log:end execute sql."},
    };
    for (const auto& c : cases) {
        // Removing run.log before each case means any log found was written by this case; the last
        // case must create it fresh.
        std::filesystem::remove(root + "/run.log");
        TRun r = RunProgram(root, c.Args);
        EXPECT_EQ(r.Status, c.Status) << c.Args << ": " << r.Output << r.Log;
        // rfind("log:", 0) == 0 is a prefix test, and substr(4) drops the four characters of
        // "log:" before searching the log.
        if (c.Says.rfind("log:", 0) == 0)
            EXPECT_NE(r.Log.find(c.Says.substr(4)), std::string::npos) << c.Args << ": " << r.Log;
        else
            EXPECT_NE(r.Output.find(c.Says), std::string::npos) << c.Args << ": " << r.Output;
    }
    // The database named as the log file was not touched.
    EXPECT_EQ(std::filesystem::file_size(root + "/db.mdb"), size);
}

// A log file never lands in a table, memo or index file of the DBF folder,
// whether the folder comes from the arguments or from the session.
TEST(RunMode, LogFileIsNoTableFile) {
    // Creating Shippers with a memo and a primary key in VisualFoxPro format yields the .DBF, .FPT
    // and .CDX files whose bytes are saved to prove the later refusals leave them untouched.
    VELMORA_REQUIRE_FIXTURES();
    std::string root = test::MakeTempDir();
    std::filesystem::create_directories(root + "/dbf");
    std::string logon =
        "access_database='" + test::FixturesDir() + "/access/real/nwind.mdb' dbf_database=dbf ";
    test::WriteFileBytes(root + "/create.sql", "CREATE TABLE Shippers (ID INTEGER, NOTE MEMO, CONSTRAINT pk "
                                               "PRIMARY KEY (ID));\nINSERT INTO Shippers VALUES (1, 'n');\n");
    test::WriteFileBytes(root + "/count.sql", "SELECT count(*) FROM Shippers;\n");
    ASSERT_EQ(RunProgram(root, logon + "dbf_format=VisualFoxPro dest_sql=create.sql logfile=run.log").Status,
              0);
    const char* files[] = {"Shippers.DBF", "Shippers.FPT", "Shippers.CDX"};
    std::vector<std::string> before;
    for (const char* f : files)
        before.push_back(test::ReadFileBytes(root + "/dbf/" + f));
    // A minimal session whose target is the DBF folder, so the last case takes the folder from the
    // session rather than from dbf_database.
    test::WriteFileBytes(root + "/s.uld", "[Load]\r\nConvertType=TableToTable\r\n[TargetDB]\r\nDBType=DBF\r\n"
                                          "Database=" +
                                              root + "/dbf\r\n");
    // link.log has an ordinary log name but points at Shippers.DBF, so only a check that follows
    // the link refuses it.
    std::filesystem::create_symlink(root + "/dbf/Shippers.DBF", root + "/link.log");
    const std::string refused = "is a table, memo or index file of the DBF folder";
    // The cases cover an exact name, a different case with a lowercase extension, an absolute
    // path, a table file that does not yet exist, the symlink, and a folder that comes from the
    // session.
    for (const std::string& args :
         {logon + "dest_sql=count.sql logfile=dbf/Shippers.DBF",
          logon + "dest_sql=count.sql logfile=dbf/shippers.fpt",
          logon + "dest_sql=count.sql logfile=" + root + "/dbf/Shippers.CDX",
          logon + "dest_sql=count.sql logfile=dbf/New.dbf", logon + "dest_sql=count.sql logfile=link.log",
          std::string("session=s.uld logfile=dbf/Shippers.DBF")}) {
        TRun r = RunProgram(root, args);
        EXPECT_EQ(r.Status, 1) << args;
        EXPECT_NE(r.Output.find(refused), std::string::npos) << args << ": " << r.Output;
    }
    // New.dbf must still be absent, so the refusal comes before the log file is ever created.
    EXPECT_FALSE(std::filesystem::exists(root + "/dbf/New.dbf"));
    for (size_t i = 0; i < std::size(files); ++i)
        EXPECT_EQ(test::ReadFileBytes(root + "/dbf/" + files[i]), before[i]) << files[i];
    // Other files of the folder can take the log.
    EXPECT_EQ(RunProgram(root, logon + "dest_sql=count.sql logfile=dbf/run.log").Status, 0);
}
