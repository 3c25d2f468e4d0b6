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

// A Replace killed at random moments leaves the old rows (killed before or
// during the delete, which marks them in order: the first ones marked
// deleted), the old rows deleted and the new ones of the last commit beside
// them (killed while loading), or exactly the new rows (once packed), with
// every memo the one of its record: the pack at its end swaps the table and
// memo files whole. The table is opened by the program before it is read,
// as the program finishes a pack killed while its files were swapped.
TEST(ConvertCrash, KilledReplaceLeavesTheOldOrTheNewRows) {
    VELMORA_REQUIRE_FIXTURES();
    namespace fs = std::filesystem;
    const std::string root = test::MakeTempDir("velmora-crash-replace");
    const std::string exe = "'" + ::velmora::test::VelmoraExe() + "'";
    const std::string env = "env HOME=" + root + " VELMORA_CONFIG_HOME=" + root +
                            "/config VELMORA_APPDATA=" + root + "/data VELMORA_DOCUMENTS=" + root + "/docs ";
    const std::string logon = " access_database=" + test::FixturesDir() +
                              "/access/generated/bench_200k.mdb dbf_database=" + root +
                              "/dbf dbf_format=VisualFoxPro ";
    auto session = [&](const std::string& name, const std::string& load, const std::string& window) {
        test::WriteFileBytes(root + "/" + name,
                             "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                             "Columns=1|3|11\r\nSourceTable=Sales\r\nDestTable=SALES\r\nLoadType=" +
                                 load + "\r\nDestFields=ID;;;|NAME;;;|NOTE;;;\r\n" + window +
                                 "ErrorsToAllow=0\r\n");
    };
    // The old rows: the first 60,000 of the source; the new ones: the second
    // half of them.
    session("fill.uld", "0", "LoadRowsType=Part\r\nSkipRows=0\r\nLoadRows=60000\r\n");
    session("replace.uld", "1", "LoadRowsType=Part\r\nSkipRows=30000\r\nLoadRows=30000\r\n");
    // NUMERIC: an INTEGER key would number the rows itself.
    test::WriteFileBytes(
        root + "/c.sql",
        "CREATE TABLE SALES (ID NUMERIC(10,0), NAME CHAR(50), NOTE MEMO, CONSTRAINT pk PRIMARY KEY (ID));");
    test::WriteFileBytes(root + "/count.sql", "SELECT COUNT(*) FROM SALES;");
    fs::create_directories(root + "/dbf");
    int status = -1;
    RunShellCommand(env + exe + " dest_sql=" + root + "/c.sql" + logon, root, &status);
    ASSERT_EQ(status, 0);
    RunShellCommand(env + exe + " session=" + root + "/fill.uld" + logon, root, &status);
    ASSERT_EQ(status, 0);
    fs::copy(root + "/dbf", root + "/old");
    // The memo of each record, as a digest, from the first load; the state
    // of the table after a kill, and the records whose memo is not theirs.
    test::WriteFileBytes(
        root + "/state.py",
        "import hashlib, itertools, json, sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "recs = list(itertools.islice(t, t.header.numrecords))\n"
        "memo = {r['ID']: hashlib.md5((r['NOTE'] or '').encode()).hexdigest() for r in recs}\n"
        "if sys.argv[2] == 'save':\n"
        "    json.dump(memo, open(sys.argv[3], 'w')); sys.exit()\n"
        "want = {int(k): v for k, v in json.load(open(sys.argv[3])).items()}\n"
        "ids, deleted = [r['ID'] for r in recs], len(t.deleted)\n"
        "wrong = sum(1 for i in ids if memo.get(i) != want.get(i))\n"
        "if deleted == 0 and ids == list(range(1, 60001)): state = 'old'\n"
        "elif deleted == 0 and ids == list(range(30001, 60001)): state = 'new'\n"
        "elif deleted + len(ids) == 60000 and ids == list(range(deleted + 1, 60001)): state = 'deleting'\n"
        "elif deleted == 60000 and ids == list(range(30001, 30001 + len(ids))) \\\n"
        "        and len(ids) % 1000 == 0: state = 'loading'\n"
        "else: state = 'broken'\n"
        "print(state, len(ids), deleted, 'memos wrong:', wrong)\n");
    RunShellCommand("/usr/bin/python3 " + root + "/state.py " + root + "/dbf/SALES.DBF save " + root +
                        "/memo.json",
                    root);
    auto restore = [&] {
        fs::remove_all(root + "/dbf");
        fs::copy(root + "/old", root + "/dbf");
    };
    auto start = std::chrono::steady_clock::now();
    RunShellCommand(env + exe + " session=" + root + "/replace.uld" + logon, root, &status);
    auto whole =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(status, 0);
    std::mt19937 random(20261213);
    int unfinished = 0;
    // Eight kills at any moment of the run, six while the table is packed
    // (its new files are being written, renamed, indexed).
    for (int round = 0; round < 14; ++round) {
        restore();
        const bool inPack = round >= 8;
        int ms = inPack ? static_cast<int>(random() % 40)
                        : static_cast<int>(whole.count() * (5 + random() % 95) / 100);
        const std::string wait = inPack ? "while [ ! -e dbf/SALES.PACK.TMP ] && kill -0 $pid 2>/dev/null; do "
                                          "sleep 0.001; done; "
                                        : "";
        RunShellCommand(env + exe + " session=" + root + "/replace.uld" + logon + "& pid=$!; " + wait +
                            "sleep " + std::to_string(ms / 1000.0) + "; kill -9 $pid; wait $pid",
                        root);
        const bool packing = fs::exists(root + "/dbf/SALES.PACK.TMP") || fs::exists(root + "/dbf/SALES.PKM");
        const bool swapping = fs::exists(root + "/dbf/SALES.PACK.NEW");
        RunShellCommand(env + exe + " dest_sql=" + root + "/count.sql" + logon, root, &status);
        EXPECT_EQ(status, 0);
        const std::string moment = "killed after " + std::to_string(ms) + " ms" +
                                   (inPack ? " of the pack" : "") +
                                   (swapping  ? " while swapping files"
                                    : packing ? " while packing"
                                              : "");
        std::string out = RunShellCommand("/usr/bin/python3 " + root + "/state.py " + root +
                                              "/dbf/SALES.DBF check " + root + "/memo.json",
                                          root);
        std::printf("%s: %s", moment.c_str(), out.c_str());
        EXPECT_EQ(out.find("broken"), std::string::npos) << moment << ": " << out;
        EXPECT_NE(out.find("memos wrong: 0\n"), std::string::npos) << moment << ": " << out;
        unfinished += out.rfind("new", 0) == 0 ? 0 : 1;
        // The next run replaces whatever the killed one left.
        RunShellCommand(env + exe + " session=" + root + "/replace.uld" + logon, root, &status);
        EXPECT_EQ(status, 0) << moment;
        out = RunShellCommand("/usr/bin/python3 " + root + "/state.py " + root + "/dbf/SALES.DBF check " +
                                  root + "/memo.json",
                              root);
        EXPECT_EQ(out.rfind("new 30000 0 memos wrong: 0\n", 0), 0u) << moment << ", then run again: " << out;
    }
    EXPECT_GT(unfinished, 0) << "no kill caught the Replace before its end";
}
