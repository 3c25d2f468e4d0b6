// Runs the built program as a user would.
#include "platform/ConsoleCommand.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A clean environment: own settings folders, no display.
std::string Env(const std::string& root) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + root + " VELMORA_CONFIG_HOME=" + root +
           "/config VELMORA_APPDATA=" + root + "/data/Velmora VELMORA_DOCUMENTS=" + root + "/docs XDG_DATA_HOME=" +
           root + "/data ";
}

bool AnyFileNamed(const std::string& root, const std::string& name) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.path().filename() == name) return true;
    return false;
}

struct TRun {
    int Status = -1;
    std::string Output;
    std::string Log;
};

TRun RunProgram(const std::string& root, const std::string& args) {
    TRun r;
    r.Output = RunShellCommand(Env(root) + "'" VELMORA_EXE "' " + args, root, &r.Status);
    if (std::filesystem::exists(root + "/run.log")) r.Log = test::ReadFileBytes(root + "/run.log");
    return r;
}

} // namespace

TEST(RunMode, AnyArgumentRunsWithoutWindowOrExceptionLog) {
    // Nothing to log on with: the run ends normally, says why in its log and
    // reports the failure in its exit status.
    for (const char* args : {"anything=1", "--help", "session=/no/such/file.uld"}) {
        std::string root = test::MakeTempDir();
        TRun r = RunProgram(root, std::string(args) + " logfile=run.log");
        EXPECT_EQ(r.Status, 1) << args << ": " << r.Output;
        EXPECT_EQ(r.Output.find("qt."), std::string::npos) << r.Output; // no window toolkit started
        EXPECT_FALSE(AnyFileNamed(root, "exception.log")) << args;
        EXPECT_NE(r.Log.find("Can not logon Source DB, no cmd params, no ini values."), std::string::npos) << r.Log;
        // Start-up settings are kept in the registry store.
        EXPECT_TRUE(std::filesystem::exists(root + "/config/Corvanta/registry.ini"));
    }
}

TEST(RunMode, SqlFilesRunOnBothSides) {
    VELMORA_REQUIRE_FIXTURES();
    std::string root = test::MakeTempDir();
    std::filesystem::create_directories(root + "/dbf");
    test::WriteFileBytes(root + "/source.sql", "SELECT TOP 3 CompanyName FROM Customers ORDER BY CompanyName;\n");
    test::WriteFileBytes(root + "/dest.sql", "CREATE TABLE T (NAME CHAR(10), N NUMERIC(8,2));\n"
                                             "INSERT INTO T VALUES ('a', 1.5);\nINSERT INTO T VALUES ('b', -2);\n");
    test::WriteFileBytes(root + "/bad.sql", "INSERT INTO NOSUCHTABLE VALUES (1);\n");
    std::string logon = "access_database='" + test::FixturesDir() + "/access/real/nwind.mdb' dbf_database='" + root +
                        "/dbf' logfile=run.log ";
    for (const char* target : {"source_sql=source.sql", "dest_sql=dest.sql"}) {
        TRun r = RunProgram(root, logon + target);
        EXPECT_EQ(r.Status, 0) << target << ": " << r.Log;
    }
    EXPECT_TRUE(std::filesystem::exists(root + "/dbf/T.DBF"));
    TRun bad = RunProgram(root, logon + "dest_sql=bad.sql");
    EXPECT_EQ(bad.Status, 1);
    EXPECT_NE(bad.Log.find("[error]\texception: "), std::string::npos) << bad.Log;
    EXPECT_NE(bad.Log.find("end execute sql."), std::string::npos);
}
