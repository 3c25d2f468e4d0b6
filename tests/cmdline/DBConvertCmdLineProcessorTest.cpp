/*
 * Drives TDBConvertCmdLineProcessor and the program entry RunVelmora with the fake providers. The
 * tests check logon from arguments and session sections, session and workspace runs, SQL file
 * runs, and the exact lines written to the log. The fixture makes a temporary directory with
 * src.mdb, an out directory and a fresh session factory. Run appends logfile= and builds a new
 * processor over the fixture's Access and Dbf factories, so logons persist between runs within one
 * test. LogLines strips time stamps so whole lines can be compared.
 */
#include "cmdline/DBConvertCmdLineProcessor.h"
#include "app/DBObjectFactory.h"
#include "app/DBToDBSessionObjectFactory.h"
#include "app/Velmora.h"
#include "cmdline/CmdLineClassInit.h"
#include "dac/DacConnection.h"
#include "db/DBClassInit.h"
#include "db/DBFacade.h"
#include "db/TestProviders.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace velmora;

// Registers the Access and DBF database classes and the providers from
// test::RegisterFakeProviders.
extern "C" void VelmoraTestRegisterClasses() {
    UAccessDBClassInit();
    UDBFDBClassInit();
    test::RegisterFakeProviders();
}

namespace {

// The tagged texts of a log file ("[info]\t...", "[error]\t..."), without the time stamps.
std::vector<std::string> LogLines(const std::string& file) {
    std::vector<std::string> out;
    std::string text = test::ReadFileBytes(file);
    size_t start = 0;
    while (start < text.size()) {
        // Lines end in CRLF, and a bare "\n" stays inside one line, which is how multi-line SQL
        // text is logged as a single entry. A last line without CRLF runs to the end of the text.
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t stamp = line.find("] ");
        // Only lines that start with "[" and hold "] " are kept, from just after the first "] ":
        // "[stamp] [info]\tx" becomes "[info]\tx".
        if (line.rfind("[", 0) == 0 && stamp != std::string::npos) out.push_back(line.substr(stamp + 2));
        start = end + 2;
    }
    return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class CmdLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::MakeTempDir();
        log = dir + "/run.log";
        mdb = dir + "/src.mdb";
        // src.mdb exists, so logons naming it get past the missing-file failure that LogonFailures
        // shows for none.mdb.
        test::WriteFileBytes(mdb, "stand-in");
        out = dir + "/out";
        std::filesystem::create_directory(out);
        sessions = TDBToDBSessionObjectFactory::Make();
    }

    bool Run(std::vector<std::string> args) {
        args.push_back("logfile=" + log);
        TDBConvertCmdLineProcessor p(&source, &dest, nullptr, nullptr, sessions.get());
        return p.Execute(args);
    }

    // Writes a TableToTable [Load] section with CRLF lines, then the given logon sections.
    std::string Session(const std::string& name, const std::string& sections) {
        std::string file = dir + "/" + name;
        test::WriteFileBytes(
            file, "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n" + sections);
        return file;
    }

    std::string dir, log, mdb, out;
    TDBObjectFactory source{"Access"};
    TDBObjectFactory dest{"Dbf"};
    std::unique_ptr<TDBToDBSessionObjectFactory> sessions;
};

} // namespace

TEST_F(CmdLine, OnlyLogFileFailsTheLogon) {
    EXPECT_FALSE(Run({}));
    // With no logon arguments and no session, the source logon fails first, and that is the only
    // line logged.
    EXPECT_EQ(LogLines(log),
              std::vector<std::string>{"[error]\tCan not logon Source DB, no cmd params, no ini values."});
}

TEST_F(CmdLine, LogonFailures) {
    // A source section without a target section.
    std::string s = Session("a.uld", "[SourceDB]\r\nDatabase=" + mdb + "\r\n");
    // The source side logs on from the session while the target side fails, so the run fails after
    // one side is connected.
    EXPECT_FALSE(Run({"session=" + s}));
    EXPECT_TRUE(source.IsConnected());
    EXPECT_EQ(LogLines(log).back(), "[error]\tCan not logon Target DB, no cmd params, no ini values.");

    // A logon argument naming a missing file.
    EXPECT_FALSE(Run({"access_database=" + dir + "/none.mdb", "dbf_database=" + out}));
    // The message ends with the provider's own reason for the missing file.
    EXPECT_EQ(LogLines(log).back(), "[error]\tCan not via cmd login database " + dir +
                                        "/none.mdb. Cannot open \"" + dir + "/none.mdb\"");
    EXPECT_FALSE(dest.IsConnected()); // a failed source logon ends the logon step
}

TEST_F(CmdLine, LogonArgumentsOverrideTheSessionSections) {
    std::string s =
        Session("a.txt", "[SourceDB]\r\nDatabase=/nowhere.mdb\r\n[TargetDB]\r\nDatabase=/nowhere\r\n");
    // Argument keys ignore case, and arguments win over the session's Database values, which point
    // at files that do not exist.
    EXPECT_FALSE(Run({"session=" + s, "ACCESS_DATABASE=" + mdb, "dbf_database=" + out}));
    EXPECT_EQ(source.GetConnection()->Database(), mdb);
    EXPECT_EQ(dest.GetConnection()->Database(), out);
    // The main window's view of a side after such a logon.
    TDBFacade facade;
    // The facade shows a side through its factory: it reports connected, displays the database
    // path, and Logoff disconnects the factory itself.
    facade.SetFactory(&dest);
    EXPECT_TRUE(facade.IsConnected());
    EXPECT_EQ(facade.GetDisplayText(), out);
    EXPECT_TRUE(facade.Logoff());
    EXPECT_FALSE(dest.IsConnected());
    // The session's extension is none of the session kinds.
    EXPECT_EQ(LogLines(log),
              (std::vector<std::string>{"[info]\t" + s, "[error]\tinvalid session file: " + s}));
}

TEST_F(CmdLine, WorkspaceRunsInsteadOfTheSession) {
    std::string s =
        Session("logon.uld", "[SourceDB]\r\nDatabase=" + mdb + "\r\n[TargetDB]\r\nDatabase=" + out +
                                 "\r\nDBFFormat=dfFoxPro2\r\n");
    std::string bad = Session("other.xyz", "");
    std::string ws = dir + "/list.txt";
    test::WriteFileBytes(ws, dir + "/missing.uld\n" + bad + "\r\n");
    // The workspace list replaces the session's own run, yet the session's logon sections are
    // still applied. List entries may end in "\n" or "\r\n", and after a missing entry is logged
    // the next entry is still tried.
    EXPECT_FALSE(Run({"session=" + s, "workspace=" + ws}));
    EXPECT_EQ(dest.GetConnection()->SpecificOptions().Values("DBFFormat"), "dfFoxPro2"); // from the session
    EXPECT_EQ(LogLines(log),
              (std::vector<std::string>{"[info]\t" + ws,
                                        "[error]\tsession file: " + dir + "/missing.uld not exists.",
                                        "[info]\t" + bad, "[error]\tinvalid session file: " + bad}));

    EXPECT_FALSE(Run({"session=" + s, "workspace=" + dir + "/nolist.txt"}));
    EXPECT_EQ(LogLines(log).back(), "[error]\tworkspace file: " + dir + "/nolist.txt not exists.");
}

TEST_F(CmdLine, SqlFileRuns) {
    std::string ok = dir + "/ok.sql";
    test::WriteFileBytes(ok, "create table t(a int);\ninsert into t values (1);");
    std::vector<std::string> logon = {"access_database=" + mdb, "dbf_database=" + out};

    auto args = logon;
    args.push_back("dest_sql=" + ok);
    EXPECT_TRUE(Run(args));
    EXPECT_EQ(LogLines(log),
              (std::vector<std::string>{"[info]\tstart execute sql.",
                                        "[info]\tcreate table t(a int);\ninsert into t values (1);",
                                        "[info]\tend execute sql."}));

    std::string bad = dir + "/bad.sql";
    test::WriteFileBytes(bad, "create table t(a int); insert into nosuch values (1);");
    // The log is removed between runs so LogLines sees only this run's lines.
    std::filesystem::remove(log);
    args = logon;
    args.push_back("dest_sql=" + bad);
    args.push_back("sql=" + ok); // the first of source_sql, dest_sql, sql is run
    EXPECT_FALSE(Run(args));
    std::vector<std::string> lines = LogLines(log);
    // Five lines: start, the file text, the exception, the failing statement and end, so the end
    // line is logged even after a failure.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "[info]\tstart execute sql.");
    EXPECT_EQ(lines[2].rfind("[error]\texception: ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("nosuch"), std::string::npos) << lines[2];
    // The failing statement of the several in the file is named.
    EXPECT_EQ(lines[3], "[error]\tfailing statement: insert into nosuch values (1)");
    EXPECT_EQ(lines[4], "[info]\tend execute sql.");

    std::filesystem::remove(log);
    args = logon;
    args.push_back("source_sql=" + dir + "/none.sql");
    EXPECT_FALSE(Run(args));
    lines = LogLines(log);
    // A missing SQL file still logs start and end, with the exception between them.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("[error]\texception: ", 0), 0u) << lines[1];
}

TEST_F(CmdLine, SqlWithoutFactories) {
    TDBConvertCmdLineProcessor p(nullptr, nullptr, nullptr, nullptr, sessions.get());
    // With no factories the SQL step cannot run, and an empty argument list also fails.
    EXPECT_FALSE(p.Execute({"sql=/x.sql", "logfile=" + log}));
    EXPECT_EQ(LogLines(log),
              std::vector<std::string>{
                  "[error]\tcan not execute sql file, check your parameter sql/source_sql/dest_sql."});
    EXPECT_FALSE(p.Execute({}));
}

TEST(CmdLineRunner, ExitStatusOfTheProgram) {
    std::string dir = test::MakeTempDir();
    std::string log = dir + "/run.log";
    InstallCommandLineRunner();
    auto run = [](std::vector<std::string> args) {
        std::vector<char*> argv{const_cast<char*>("velmora")};
        for (std::string& a : args)
            argv.push_back(a.data());
        return RunVelmora(static_cast<int>(argv.size()), argv.data());
    };
    // RunVelmora returns 1 for a failed run and 0 once the SQL file has run.
    EXPECT_EQ(run({"logfile=" + log}), 1);
    EXPECT_TRUE(Has(LogLines(log), "[error]\tCan not logon Source DB, no cmd params, no ini values."));

    test::WriteFileBytes(dir + "/a.mdb", "x");
    test::WriteFileBytes(dir + "/ok.sql", "select 1;");
    EXPECT_EQ(run({"access_database=" + dir + "/a.mdb", "dbf_database=" + dir,
                   "source_sql=" + dir + "/ok.sql", "logfile=" + log}),
              0);
    EXPECT_EQ(LogLines(log).back(), "[info]\tend execute sql.");
}
