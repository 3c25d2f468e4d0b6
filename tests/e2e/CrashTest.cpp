// A conversion killed with SIGKILL at random moments leaves tables that open,
// holding the rows of the last commit (a multiple of the commit interval).
#include "platform/ConsoleCommand.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

using namespace velmora;

TEST(ConvertCrash, KilledRunsLeaveTablesOnACommitBoundary) {
    VELMORA_REQUIRE_FIXTURES();
    std::string root = test::MakeTempDir("velmora-crash");
    std::string source = test::FixturesDir() + "/access/generated/bench_200k.mdb";
    std::string env = "env HOME=" + root + " VELMORA_CONFIG_HOME=" + root +
                      "/config VELMORA_APPDATA=" + root + "/data VELMORA_DOCUMENTS=" + root + "/docs ";
    std::string logon =
        " access_database=" + source + " dbf_database=" + root + "/dbf dbf_format=VisualFoxPro ";
    test::WriteFileBytes(root + "/s.uld",
                         "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                         "Columns=1|3|11\r\nSourceTable=Sales\r\nDestTable=SALES\r\nLoadType=0\r\n"
                         "DestFields=ID;;;|NAME;;;|NOTE;;;\r\nLoadRowsType=All\r\nErrorsToAllow=0\r\n");
    // Records of a commit go out before the header that counts them, so a
    // kill between the two leaves bytes past the count; dbfread reads to the
    // end of the file, so only the counted records are taken (the next
    // writer cuts the rest).
    test::WriteFileBytes(root + "/read.py",
                         "import itertools, sys, dbfread\n"
                         "t = dbfread.DBF(sys.argv[1])\n"
                         "ids = [r['ID'] for r in itertools.islice(t, t.header.numrecords)]\n"
                         "ok = ids == list(range(1, len(ids) + 1))\n"
                         "print(len(ids), 'ok' if ok else 'bad order', len(t.deleted))\n");
    std::mt19937 random(20261212);
    auto fresh = [&] {
        std::filesystem::remove_all(root + "/dbf");
        std::filesystem::create_directories(root + "/dbf");
        test::WriteFileBytes(root + "/c.sql", "CREATE TABLE SALES (ID INTEGER, NAME CHAR(50), NOTE MEMO);");
        int status = -1;
        RunShellCommand(env + "'" + ::velmora::test::VelmoraExe() + "' dest_sql=" + root + "/c.sql" + logon,
                        root, &status);
        return status;
    };
    // The kills fall at random points of a whole run's duration on this
    // machine, so that they catch the load in the middle however fast it is.
    ASSERT_EQ(fresh(), 0);
    auto start = std::chrono::steady_clock::now();
    RunShellCommand(env + "'" + ::velmora::test::VelmoraExe() + "' session=" + root + "/s.uld" + logon, root);
    auto whole =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    int midway = 0;
    for (int round = 0; round < 8 && midway < 3; ++round) {
        ASSERT_EQ(fresh(), 0);
        int ms = static_cast<int>(whole.count() * (5 + random() % 85) / 100);
        RunShellCommand(env + "'" + ::velmora::test::VelmoraExe() + "' session=" + root + "/s.uld" + logon +
                            "& pid=$!; sleep " + std::to_string(ms / 1000.0) + "; kill -9 $pid; wait $pid",
                        root);
        std::string out =
            RunShellCommand("/usr/bin/python3 " + root + "/read.py " + root + "/dbf/SALES.DBF", root);
        long rows = std::atol(out.c_str());
        std::printf("killed after %d of %d ms: %s", ms, static_cast<int>(whole.count()), out.c_str());
        EXPECT_NE(out.find(" ok 0"), std::string::npos) << "killed after " << ms << " ms: " << out;
        EXPECT_TRUE(rows % 1000 == 0 || rows == 200000) << "killed after " << ms << " ms: " << out;
        midway += rows < 200000 ? 1 : 0;
    }
    EXPECT_GT(midway, 0) << "no kill caught the load in the middle";
}

TEST(ConvertCrash, AFullFileSystemEndsTheItemAndKeepsTheCommittedRows) {
    VELMORA_REQUIRE_FIXTURES();
    std::string root = test::MakeTempDir("velmora-full");
    std::string dbf = root + "/dbf";
    std::filesystem::create_directories(dbf);
    int status = -1;
    RunShellCommand("mount -t tmpfs -o size=2m tmpfs " + dbf + " 2>/dev/null", root, &status);
    if (status != 0) GTEST_SKIP() << "cannot mount a small file system here";
    std::string source = test::FixturesDir() + "/access/generated/bench_200k.mdb";
    std::string env = "env HOME=" + root + " VELMORA_CONFIG_HOME=" + root +
                      "/config VELMORA_APPDATA=" + root + "/data VELMORA_DOCUMENTS=" + root + "/docs ";
    std::string logon = " access_database=" + source + " dbf_database=" + dbf +
                        " dbf_format=VisualFoxPro logfile=" + root + "/run.log ";
    test::WriteFileBytes(root + "/c.sql", "CREATE TABLE SALES (ID INTEGER, NAME CHAR(50), NOTE MEMO);");
    RunShellCommand(env + "'" + ::velmora::test::VelmoraExe() + "' dest_sql=" + root + "/c.sql" + logon, root,
                    &status);
    test::WriteFileBytes(root + "/s.uld",
                         "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                         "Columns=1|3|11\r\nSourceTable=Sales\r\nDestTable=SALES\r\nLoadType=0\r\n"
                         "DestFields=ID;;;|NAME;;;|NOTE;;;\r\nErrorsToAllow=0\r\n");
    RunShellCommand(env + "'" + ::velmora::test::VelmoraExe() + "' session=" + root + "/s.uld" + logon, root,
                    &status);
    std::string log = test::ReadFileBytes(root + "/run.log");
    std::string out =
        RunShellCommand("/usr/bin/python3 -c \"import dbfread; ids = [r['ID'] for r in dbfread.DBF('" + dbf +
                            "/SALES.DBF')]; print(len(ids), ids == list(range(1, len(ids) + 1)))\"",
                        root);
    RunShellCommand("umount " + dbf, root);
    EXPECT_EQ(status, 1);
    EXPECT_NE(log.find("No space is left for the destination " + dbf), std::string::npos) << log;
    // One failure ends the item: not a row error per remaining row.
    EXPECT_LT(std::count(log.begin(), log.end(), '\n'), 60) << log;
    EXPECT_NE(out.find(" True"), std::string::npos) << out;
    EXPECT_GE(std::atol(out.c_str()), 1000) << out;
}
