// Command-line runs against real Access files through the Access provider
// (the DBF side is the stand-in provider until the DBF gateway exists).
#include "app/DBObjectFactory.h"
#include "app/DBToDBSessionObjectFactory.h"
#include "cmdline/DBConvertCmdLineProcessor.h"
#include "dac/DacConnection.h"
#include "dac/access/AccessClassInit.h"
#include "db/DBClassInit.h"
#include "db/TestProviders.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace velmora;

// Registers, for this test program, the Access and DBF database classes, the Access provider, and
// test::TFakeDBFProvider under the name DBFDacProvider.TDBFDacProvider.
extern "C" void VelmoraTestRegisterClasses() {
    UAccessDBClassInit();
    UDBFDBClassInit();
    RegisterAccessProvider();
    TRttiUtil::RegisterType<test::TFakeDBFProvider>("DBFDacProvider.TDBFDacProvider");
}

namespace {

std::string Log(const std::string& file) {
    return test::ReadFileBytes(file);
}

// Each call builds a new processor over the same two factories and session factory, so a logon
// from one call is still there in the next. Every call logs to the same run.log in a fresh
// temporary directory.
struct TCmdRun {
    std::string dir = test::MakeTempDir();
    std::string log = dir + "/run.log";
    TDBObjectFactory source{"Access"};
    TDBObjectFactory dest{"Dbf"};
    std::unique_ptr<TDBToDBSessionObjectFactory> sessions = TDBToDBSessionObjectFactory::Make();

    bool operator()(std::vector<std::string> args) {
        args.push_back("logfile=" + log);
        TDBConvertCmdLineProcessor p(&source, &dest, nullptr, nullptr, sessions.get());
        return p.Execute(args);
    }
};

} // namespace

TEST(AccessCmdLine, SqlFileOnARealAccessFile) {
    VELMORA_REQUIRE_FIXTURES();
    TCmdRun run;
    std::string mdb = test::FixturesDir() + "/access/real/testV2000.mdb";
    test::WriteFileBytes(run.dir + "/q.sql",
                         "select count(*) from Table1;\nselect * from [Table1] where 1=0;");
    // database= is taken as the source database here and access_database= below; an .mdb file gets
    // DriverVersion dvAuto, while the .accdb test sees dvAccdb.
    EXPECT_TRUE(run({"database=" + mdb, "dbf_database=" + run.dir, "source_sql=" + run.dir + "/q.sql"}));
    EXPECT_EQ(run.source.GetConnection()->SpecificOptions().Values("DriverVersion"), "dvAuto");
    EXPECT_EQ(Log(run.log).find("[error]"), std::string::npos) << Log(run.log);

    test::WriteFileBytes(run.dir + "/bad.sql", "select * from NoSuchTable;");
    EXPECT_FALSE(run({"access_database=" + mdb, "dbf_database=" + run.dir, "sql=" + run.dir + "/bad.sql"}));
    std::string text = Log(run.log);
    // rfind finds the start of the last run, since run.log also holds the first run's lines; the
    // error must fall between that start and the following end.
    size_t start = text.rfind("start execute sql.");
    size_t error = text.find("[error]\texception: ", start);
    size_t end = text.find("end execute sql.", start);
    EXPECT_TRUE(start != std::string::npos && error != std::string::npos && end != std::string::npos &&
                error < end)
        << text;
}

TEST(AccessCmdLine, SessionSectionsLogOnToAnAccdbFile) {
    VELMORA_REQUIRE_FIXTURES();
    TCmdRun run;
    std::string accdb = test::FixturesDir() + "/access/real/testV2010.accdb";
    std::string session = run.dir + "/s.xyz";
    // The session file uses CRLF lines and holds only logon sections, and its .xyz extension
    // matches no session kind.
    test::WriteFileBytes(session, "[SourceDB]\r\nDatabase=" + accdb +
                                      "\r\n[TargetDB]\r\nDatabase=" + run.dir + "\r\n");
    EXPECT_FALSE(run({"session=" + session})); // logged on, then the unknown extension is refused
    EXPECT_TRUE(run.source.IsConnected());
    EXPECT_EQ(run.source.GetConnection()->SpecificOptions().Values("DriverVersion"), "dvAccdb");
    EXPECT_NE(Log(run.log).find("[error]\tinvalid session file: " + session), std::string::npos);
}

TEST(AccessCmdLine, PasswordProtectedOrMissingFilesFailTheLogon) {
    VELMORA_REQUIRE_FIXTURES();
    TCmdRun run;
    // A password-protected file and a missing file fail the same way: the log names the file,
    // followed by ". ".
    for (const std::string& file :
         {test::FixturesDir() + "/access/real/V2010_with-password.accdb", run.dir + "/missing.mdb"}) {
        EXPECT_FALSE(run({"access_database=" + file, "dbf_database=" + run.dir}));
        EXPECT_NE(Log(run.log).find("[error]\tCan not via cmd login database " + file + ". "),
                  std::string::npos)
            << Log(run.log);
    }
}
