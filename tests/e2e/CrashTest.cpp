// A conversion killed with SIGKILL at random moments leaves tables that open,
// holding the rows of the last commit (a multiple of the commit interval),
// whose index flag is set only over tags holding every live record; a full
// destination ends the run with its real cause and the rows it kept.
#include "../dbf/index/IndexTestUtil.h"
#include "core/TextUtils.h"
#include "platform/ConsoleCommand.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

using namespace velmora;

namespace {

const char* const kNwindTables[] = {"Order Details", "Orders",    "Products",  "Shippers", "Categories",
                                    "Customers",     "Employees", "Suppliers", "Umsätze"};

// The program with a home of its own under root, the Access file and a DBF
// folder; extra environment settings go first.
struct TProgram {
    std::string Root, Access, Dbf;
    std::string Command(const std::string& args, const std::string& flavour,
                        const std::string& env = {}) const {
        return "env -u DISPLAY HOME=" + Root + " VELMORA_CONFIG_HOME=" + Root +
               "/config VELMORA_APPDATA=" + Root + "/data VELMORA_DOCUMENTS=" + Root + "/docs " + env + " '" +
               ::velmora::test::VelmoraExe() + "' " + args + " 'access_database=" + Access +
               "' dbf_database=" + Dbf + " dbf_format=" + flavour + " logfile=" + Root + "/run.log";
    }
    int Run(const std::string& args, const std::string& flavour, const std::string& env = {}) const {
        std::filesystem::remove(Root + "/run.log");
        int status = -1;
        RunShellCommand(Command(args, flavour, env), Root, &status);
        return status;
    }
    std::string Log() const {
        return std::filesystem::exists(Root + "/run.log") ? test::ReadFileBytes(Root + "/run.log") : "";
    }
};

// Every nwind table into a table of its own, created with its key.
std::string NwindSession(const std::string& root) {
    std::string selected, maps;
    for (const std::string t : kNwindTables) {
        selected += (selected.empty() ? "" : ",") + (t.find(' ') != std::string::npos ? "\"" + t + "\"" : t);
        maps += (maps.empty() ? "" : "|") + std::string("-1;") + t + ";To Be Created";
    }
    test::WriteFileBytes(root + "/all.ula",
                         "[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\n"
                         "DestType=TableSet\r\nSourceStoreType=\r\nSourceSchema=\r\nShowViews=0\r\n"
                         "SelectedItems=" +
                             selected + "\r\nDestSchema=\r\nLoadType=Replace\r\nTableMaps=" + maps +
                             "\r\nFieldsMaps=\r\nLoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\n"
                             "ErrorsToAllow=0\r\nLogFile=\r\n");
    return root + "/all.ula";
}

struct TFolderCheck {
    int Tables = 0;        // tables opened
    int Keyed = 0;         // of them with an index file
    size_t Agreements = 0; // (tag, live record) pairs found in the tags of flagged tables
};

// Opens every table of the folder: it opens and may be written, and when
// its index flag is set every tag holds every live record. With `whole`,
// every table with an index file must have it complete (flag set).
TFolderCheck CheckFolder(const std::string& folder, bool whole) {
    TFolderCheck c;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (LowerCase(e.path().extension().string()) != ".dbf") continue;
        std::string name = e.path().stem().string();
        SCOPED_TRACE(e.path().string());
        // Killed while the table was being created (its file is written
        // last, after its memo and index files): the next run makes it again.
        if (!whole && std::filesystem::file_size(e.path()) < 32) continue;
        auto t = OpenDBFTable(folder, name);
        ++c.Tables;
        EXPECT_EQ(t->WriteRefusal(), "");
        EXPECT_FALSE(t->IndexDamaged());
        bool hasIndexFile = false;
        for (const char* ext : {".MDX", ".CDX", ".mdx", ".cdx"})
            hasIndexFile |= std::filesystem::exists(folder + "/" + name + ext);
        c.Keyed += hasIndexFile;
        if (t->HeaderBytes()[28] & 0x01) {
            EXPECT_TRUE(t->IndexFile() != nullptr);
            if (t->IndexFile()) c.Agreements += test::ExpectTagsHoldLiveRecords(*t);
        } else if (whole) {
            EXPECT_FALSE(hasIndexFile) << "an index file whose flag is down after a whole run";
        }
    }
    return c;
}

} // namespace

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

// A whole-database run of nwind, every table created with its key, killed
// 50 times at moments drawn from the measured run time (into the four
// flavours with index files in turn): after each kill every table opens and
// a set index flag means whole tags; a re-run of the session then leaves
// every index complete, its flag set.
TEST(ConvertCrash, KilledWholeDatabaseRunsKeepTheIndexFlagTrue) {
    VELMORA_REQUIRE_FIXTURES();
    TProgram p{test::MakeTempDir("velmora-nwind-crash"), test::FixturesDir() + "/access/real/nwind.mdb", ""};
    p.Dbf = p.Root + "/dbf";
    std::string session = NwindSession(p.Root);
    const char* const flavours[] = {"dBaseIV", "dBaseVII", "FoxPro2", "VisualFoxPro"};
    std::filesystem::create_directories(p.Dbf);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(p.Run("session=" + session, "dBaseIV"), 0) << p.Log();
    auto whole =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(20260523);
    int kills = 0, killedMidway = 0;
    TFolderCheck afterKills, afterReruns;
    for (int round = 0; round < 50; ++round) {
        const char* flavour = flavours[round % 4];
        SCOPED_TRACE(std::string(flavour) + " round " + std::to_string(round));
        // A fresh folder every fourth round; the others kill a run over what
        // the last one left.
        if (round % 4 == 0) {
            std::filesystem::remove_all(p.Dbf);
            std::filesystem::create_directories(p.Dbf);
        }
        int ms = static_cast<int>(whole.count() * (3 + random() % 97) / 100);
        int status = -1;
        RunShellCommand(p.Command("session=" + session, flavour) + " & pid=$!; sleep " +
                            std::to_string(ms / 1000.0) +
                            "; kill -9 $pid 2>/dev/null && echo killed; wait $pid",
                        p.Root, &status);
        ++kills;
        killedMidway += status != 0;
        TFolderCheck k = CheckFolder(p.Dbf, false);
        afterKills.Tables += k.Tables;
        afterKills.Keyed += k.Keyed;
        afterKills.Agreements += k.Agreements;
        if (testing::Test::HasFailure()) return;
        ASSERT_EQ(p.Run("session=" + session, flavour), 0) << p.Log();
        EXPECT_NE(p.Log().find("] Total Convert Records: 4032\r\n"), std::string::npos) << p.Log();
        TFolderCheck r = CheckFolder(p.Dbf, true);
        EXPECT_EQ(r.Tables, 9);
        EXPECT_GE(r.Keyed, 8);
        afterReruns.Tables += r.Tables;
        afterReruns.Keyed += r.Keyed;
        afterReruns.Agreements += r.Agreements;
        if (testing::Test::HasFailure()) return;
    }
    std::printf(
        "%d kills over a %d ms run (%d mid-run); after the kills %d tables opened, %d with index files, "
        "%zu index/record agreements; after the re-runs %d tables, %d with index files, %zu agreements\n",
        kills, static_cast<int>(whole.count()), killedMidway, afterKills.Tables, afterKills.Keyed,
        afterKills.Agreements, afterReruns.Tables, afterReruns.Keyed, afterReruns.Agreements);
    EXPECT_GT(killedMidway, 25);
}

// The destination fills up (the file layer's write limit, which needs no
// root): each item says so with the file, items after it give the same
// reason (not a syntax error or a missing table), and the totals count the
// rows the tables kept.
TEST(ConvertCrash, AFullDestinationNamesTheCauseAndCountsTheKeptRows) {
    VELMORA_REQUIRE_FIXTURES();
    TProgram p{test::MakeTempDir("velmora-nwind-full"), test::FixturesDir() + "/access/real/nwind.mdb", ""};
    p.Dbf = p.Root + "/dbf";
    std::string session = NwindSession(p.Root);
    for (const char* flavour : {"dBaseIV", "VisualFoxPro", "dBaseIII"})
        for (int budget : {30000, 300000}) {
            SCOPED_TRACE(std::string(flavour) + " with " + std::to_string(budget) + " bytes");
            std::filesystem::remove_all(p.Dbf);
            std::filesystem::create_directories(p.Dbf);
            EXPECT_EQ(
                p.Run("session=" + session, flavour, "VELMORA_DBF_WRITE_LIMIT=" + std::to_string(budget)), 1);
            std::string log = p.Log();
            EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
            EXPECT_EQ(log.find("syntax error"), std::string::npos) << log;
            EXPECT_EQ(log.find("no such table"), std::string::npos) << log;
            // The total is what the tables hold.
            test::WriteFileBytes(
                p.Root + "/count.py",
                "import dbfread, glob, sys\n"
                "print(sum(sum(1 for _ in dbfread.DBF(f, ignore_missing_memofile=True, "
                "char_decode_errors='replace')) for f in glob.glob(sys.argv[1] + '/*.DBF')))\n");
            std::string kept =
                Trim(RunShellCommand("/usr/bin/python3 " + p.Root + "/count.py " + p.Dbf, p.Root));
            EXPECT_NE(log.find("] Total Convert Records: " + kept + "\r\n"), std::string::npos)
                << kept << "\n"
                << log;
        }
}
