// Failure safety of the gateway: names that are paths, statements that fail
// halfway, index keys that must follow the records, failed writes, tables of
// other flavours and damaged companions.
#include "GatewayTestUtil.h"

#include "dac/DacMetaData.h"
#include "dbf/index/IndexTree.h"
#include "dbf/io/DBFWriteLimit.h"
#include "platform/Incomplete.h"

#include <clocale>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>
#include <sys/resource.h>

namespace velmora {
namespace test {
namespace {

namespace fs = std::filesystem;

TEST(DBFGatewaySafety, TableNamesNeverLeaveTheFolder) {
    TGatewayFolder f("dBaseIV");
    fs::create_directories(f.Path("sub"));
    TGatewayFolder inner("dBaseIV", f.Path("sub"));
    inner.Connect();
    for (const char* name : {"../evil", "a/b", "..", ".", ""}) {
        SCOPED_TRACE(name);
        std::string err =
            ErrorOf([&] { inner.Exec("CREATE TABLE \"" + std::string(name) + "\" (A CHAR(5))"); });
        EXPECT_FALSE(err.empty());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(f.Folder), fs::directory_iterator()), 1); // only sub
    EXPECT_EQ(std::distance(fs::directory_iterator(inner.Folder), fs::directory_iterator()), 0);

    // A name ending in .dbf keeps it; any other gets .DBF, and both are
    // served by the names the folder scan gives them.
    inner.Exec("CREATE TABLE \"y.dbf\" (A CHAR(5))");
    inner.Exec("CREATE TABLE \"x.txt\" (A CHAR(5))");
    EXPECT_TRUE(fs::exists(inner.Path("y.dbf")));
    EXPECT_TRUE(fs::exists(inner.Path("x.txt.DBF")));
    inner.Exec("INSERT INTO y VALUES ('one')");
    inner.Exec("INSERT INTO \"x.txt\" VALUES ('two')");
    inner.Connection.Disconnect();
    inner.Connect(); // the next logon sees the same tables
    EXPECT_EQ(inner.Rows("SELECT A FROM y"), (TRows{{"one"}}));
    EXPECT_EQ(inner.Rows("SELECT A FROM \"x.txt\""), (TRows{{"two"}}));
}

// A keyed table of the connection's flavour with rows a, b, c.
void MakeKeyed(TGatewayFolder& f) {
    f.Connect();
    f.Exec("CREATE TABLE T (ID CHAR(5), N NUMERIC(3,0), M MEMO, CONSTRAINT pk PRIMARY KEY (ID))");
    f.Exec("INSERT INTO T (ID, N, M) VALUES ('a', 1, 'memo a')");
    f.Exec("INSERT INTO T (ID, N, M) VALUES ('b', 2, 'memo b')");
    f.Exec("INSERT INTO T (ID, N, M) VALUES ('c', 3, 'memo c')");
}

class DBFGatewayFlavours : public ::testing::TestWithParam<const char*> {};

std::string MemoFileOf(const std::string& format) {
    return format == "VisualFoxPro" || format == "FoxPro2" ? "T.FPT" : "T.DBT";
}

TEST_P(DBFGatewayFlavours, FailedStatementsLeaveTablesAndKeysAsBefore) {
    TGatewayFolder f(GetParam());
    MakeKeyed(f);
    // The tags of the first load are built when the table is closed.
    f.Connection.Disconnect();
    f.Connect();
    const std::string table = f.Bytes("T.DBF");
    const std::string memoName = MemoFileOf(GetParam());
    const std::string memo = f.Bytes(memoName);

    // The fourth row of the select does not fit N(3,0).
    f.Exec("CREATE TABLE S (ID CHAR(5), N NUMERIC(6,0))");
    for (int i = 1; i <= 5; ++i)
        f.Exec("INSERT INTO S VALUES ('s" + std::to_string(i) + "', " +
               (i == 4 ? "99999" : std::to_string(i)) + ")");
    EXPECT_FALSE(ErrorOf([&] { f.Exec("INSERT INTO T (ID, N, M) SELECT ID, N, 'memo' FROM S"); }).empty());
    EXPECT_FALSE(ErrorOf([&] { f.Exec("INSERT INTO T (ID, N) VALUES ('x', 99999)"); }).empty());
    EXPECT_FALSE(ErrorOf([&] { f.Exec("UPDATE T SET ID = 'z', N = 99999 WHERE ID = 'b'"); }).empty());
    // Also inside a transaction: the failed statement goes, the good one stays.
    f.Connection.StartTransaction();
    f.Exec("UPDATE T SET N = 3 WHERE ID = 'c'");
    EXPECT_FALSE(ErrorOf([&] { f.Exec("INSERT INTO T (ID, N, M) SELECT ID, N, 'memo' FROM S"); }).empty());
    f.Connection.Commit();

    EXPECT_EQ(f.Rows("SELECT ID, N FROM T WHERE ID = 'b'"), (TRows{{"b", "2"}}));
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T WHERE ID = 'x' OR ID = 'z' OR ID = 's1'"), (TRows{{"0"}}));
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{"3"}}));
    f.Connection.Disconnect();
    EXPECT_EQ(f.Bytes("T.DBF"), table);
    EXPECT_EQ(f.Bytes(memoName), memo);
    EXPECT_EQ(RecordCountOf(f.Bytes("T.DBF")), 3u);
}

TEST_P(DBFGatewayFlavours, RollbackRestoresIndexKeys) {
    TGatewayFolder f(GetParam());
    MakeKeyed(f);
    f.Connection.StartTransaction();
    f.Exec("UPDATE T SET ID = 'z' WHERE ID = 'b'");
    f.Exec("INSERT INTO T (ID, N) VALUES ('n', 5)");
    f.Exec("DELETE FROM T WHERE ID = 'a'");
    f.Connection.Rollback();
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE ID = 'b'"), (TRows{{"b"}}));
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE ID = 'a'"), (TRows{{"a"}}));
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T WHERE ID = 'z' OR ID = 'n'"), (TRows{{"0"}}));
    // REINDEX gives the same answers as the maintained index.
    f.Exec("REINDEX T");
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE ID >= 'a' ORDER BY ID"), (TRows{{"a"}, {"b"}, {"c"}}));
}

TEST_P(DBFGatewayFlavours, FailedWritesNameTheFileAndCutItBack) {
    TGatewayFolder f(GetParam());
    MakeKeyed(f);
    f.Connection.Disconnect();
    const std::string table = f.Bytes("T.DBF");
    f.Connect();
    // Writes past this size fail as on a full disk.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string err = ErrorOf(
        [&] { f.Exec("INSERT INTO T (ID, N, M) VALUES ('big', 7, '" + std::string(6000, 'm') + "')"); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(err.find(f.Folder), std::string::npos) << err;
    EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{"3"}}));
    f.Connection.Disconnect();
    // An index file that could not be written may have lost its flag (the
    // next run of writes rebuilds it); nothing else changed.
    std::string after = f.Bytes("T.DBF");
    ASSERT_EQ(after.size(), table.size());
    after[28] = table[28];
    EXPECT_EQ(after, table);
}

// A full file system (a small tmpfs; skipped where it cannot be mounted):
// the failing statement names the file and the reason, and the table and
// memo files keep exactly the rows before it.
TEST_P(DBFGatewayFlavours, FullFileSystemLeavesTheCommittedRows) {
    const std::string dir = MakeTempDir("velmora-full");
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=300k") != 0)
        GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
    struct TUnmount {
        std::string Dir;
        ~TUnmount() { umount2(Dir.c_str(), MNT_DETACH); }
    } unmount{dir};
    TGatewayFolder f(GetParam(), dir);
    MakeKeyed(f);
    const std::string memoName = MemoFileOf(GetParam());
    std::string err;
    int rows = 3;
    uintmax_t memoSize = 0;
    for (int i = 0; i < 100 && err.empty(); ++i) {
        memoSize = fs::file_size(f.Path(memoName));
        err = ErrorOf([&] {
            f.Exec("INSERT INTO T (ID, N, M) VALUES ('r" + std::to_string(i) + "', 1, '" +
                   std::string(20000, 'm') + "')");
        });
        rows += err.empty() ? 1 : 0;
    }
    ASSERT_FALSE(err.empty()) << "the file system never filled";
    EXPECT_NE(err.find(std::strerror(ENOSPC)), std::string::npos) << err;
    EXPECT_NE(err.find(dir), std::string::npos) << err;
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{std::to_string(rows)}}));
    f.Connection.Disconnect();
    const std::string table = f.Bytes("T.DBF");
    EXPECT_EQ(RecordCountOf(table), static_cast<uint32_t>(rows));
    EXPECT_EQ(table.size(), static_cast<size_t>(DataOffsetOf(table)) + rows * RecordLengthOf(table) + 1);
    EXPECT_EQ(table.back(), '\x1A');
    EXPECT_EQ(fs::file_size(f.Path(memoName)), memoSize);
    f.Connect();
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T WHERE length(M) > 0"), (TRows{{std::to_string(rows)}}));
}

TEST_P(DBFGatewayFlavours, FailedPackMemoLeavesTheOldPair) {
    TGatewayFolder f(GetParam());
    MakeKeyed(f);
    f.Exec("UPDATE T SET M = 'ONE-NEW' WHERE ID = 'a'");
    f.Connection.Disconnect();
    // The block header of b's memo is damaged: packing stops there.
    const std::string memoName = MemoFileOf(GetParam());
    const std::string good = f.Bytes(memoName);
    std::string memo = good;
    size_t at = memo.find("memo b");
    ASSERT_NE(at, std::string::npos);
    memo.replace(at - 8, 8, std::string(8, '\xEE'));
    WriteFileBytes(f.Path(memoName), memo);
    const std::string table = f.Bytes("T.DBF");
    f.Connect();
    EXPECT_FALSE(ErrorOf([&] { f.Exec("PACK MEMO T"); }).empty());
    EXPECT_EQ(f.Rows("SELECT M FROM T WHERE ID = 'a'"), (TRows{{"ONE-NEW"}}));
    EXPECT_EQ(f.Rows("SELECT M FROM T WHERE ID = 'c'"), (TRows{{"memo c"}}));
    f.Connection.Disconnect();
    EXPECT_EQ(f.Bytes("T.DBF"), table);
    EXPECT_EQ(f.Bytes(memoName), memo);
    EXPECT_EQ(std::distance(fs::directory_iterator(f.Folder), fs::directory_iterator()),
              3); // no temporary file

    // Once the damage is mended, the pack goes through and keeps every value.
    WriteFileBytes(f.Path(memoName), good);
    f.Connect();
    f.Exec("PACK MEMO T");
    EXPECT_EQ(f.Rows("SELECT ID, M FROM T ORDER BY ID"),
              (TRows{{"a", "ONE-NEW"}, {"b", "memo b"}, {"c", "memo c"}}));
    f.Connection.Disconnect();
    EXPECT_LT(f.Bytes(memoName).size(), good.size());
}

TEST_P(DBFGatewayFlavours, PrimaryKeyOfSeveralColumnsIsOneJoinedTag) {
    TGatewayFolder f(GetParam());
    f.Connect();
    f.Exec("CREATE TABLE T (A CHAR(3), N NUMERIC(4,0), D DATE, CONSTRAINT pk PRIMARY KEY (A, N, D))");
    f.Exec("INSERT INTO T VALUES ('x', 10, '2024-01-02')");
    f.Exec("INSERT INTO T VALUES ('x', 2, '2024-01-02')");
    f.Exec("INSERT INTO T (A, N) VALUES ('a', 5)");
    f.Connection.StartTransaction();
    f.Exec("UPDATE T SET N = 7 WHERE N = 5");
    f.Connection.Rollback();
    f.Exec("ALTER TABLE T ADD COLUMN M CHAR(2)"); // the rebuilt table keeps its key
    EXPECT_EQ(f.Rows("SELECT N FROM T WHERE A = 'x' AND N = 2"), (TRows{{"2"}}));
    TDacMetaData md(&f.Connection);
    md.SetMetaDataKind("IndexColumns");
    md.Open();
    std::vector<std::string> columns;
    for (; !md.Eof(); md.Next())
        columns.push_back(md.FieldByName("COLUMN_NAME").AsString());
    md.Close();
    EXPECT_EQ(columns, (std::vector<std::string>{"A", "N", "D"}));
    f.Connection.Disconnect();

    auto t = OpenDBFTable(f.Folder, "T");
    TDBFIndexTree* tree = t->IndexFile() ? t->IndexFile()->Tree() : nullptr;
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetIndexCount(), 1);
    EXPECT_EQ(tree->GetIndexName(0), "PK_T");
    std::vector<std::pair<std::string, uint32_t>> keys;
    tree->WalkTag(0, [&](const std::string& k, uint32_t r) { keys.emplace_back(k, r); });
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, uint32_t>>{
                        {"a     5        ", 3}, {"x     220240102", 2}, {"x    1020240102", 1}}));
    t.reset();

    // Without one of its columns the key goes; the table stays whole.
    f.Connect();
    f.Exec("ALTER TABLE T DROP COLUMN D");
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T WHERE A = 'x'"), (TRows{{"2"}}));
    f.Connection.Disconnect();
    EXPECT_EQ(OpenDBFTable(f.Folder, "T")->IndexFile(), nullptr);
}

TEST_P(DBFGatewayFlavours, IndexedSearchesFindWhatAScanFinds) {
    TGatewayFolder f(GetParam());
    f.Connect();
    f.Exec("CREATE TABLE T (ID CHAR(5), N NUMERIC(5,1), CONSTRAINT pk PRIMARY KEY (ID))");
    f.Exec("CREATE INDEX N ON T N");
    f.Exec("INSERT INTO T (ID, N) VALUES ('abcde', 2.5)");
    f.Exec("INSERT INTO T (ID, N) VALUES ('abc', 1)");
    f.Exec("INSERT INTO T (ID, N) VALUES ('b', 3)");
    // Values longer or finer than the key, one and two indexed conditions.
    for (const char* where :
         {"ID < 'abcdefg'", "ID <= 'abcdefg'", "ID > 'abcd'", "ID = 'abcdefg'", "ID <> 'abcdefg'", "N < 2.55",
          "N > 2.45", "ID < 'abcdefg' AND N > 0.95", "ID >= 'ab' AND N < 3"}) {
        SCOPED_TRACE(where);
        TRows indexed = f.Rows(std::string("SELECT ID FROM T WHERE ") + where + " ORDER BY ID");
        TRows scanned = f.Rows(std::string("SELECT ID FROM T WHERE +") + where + " ORDER BY ID"); // no index
        EXPECT_EQ(indexed, scanned);
    }
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE ID < 'abcdefg' ORDER BY ID"), (TRows{{"abc"}, {"abcde"}}));
}

TEST_P(DBFGatewayFlavours, NumberTextIgnoresTheProcessLocale) {
    // A decimal-comma locale, as the desktop application may set it
    // (scripts/install-deps.sh generates it).
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    struct TRestore {
        ~TRestore() { std::setlocale(LC_ALL, "C"); }
    } restore;
    TGatewayFolder f(GetParam());
    f.Connect();
    f.Exec("CREATE TABLE T (ID CHAR(3), N NUMERIC(8,2), CONSTRAINT pk PRIMARY KEY (ID))");
    f.Exec("CREATE INDEX N ON T N");
    f.Exec("INSERT INTO T VALUES ('a', 12.5)");
    f.Exec("INSERT INTO T VALUES ('b', 1234.25)");
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE N = 12.5"), (TRows{{"a"}}));
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE N > 100"), (TRows{{"b"}}));
    f.Exec("ALTER TABLE T ALTER COLUMN N NUMERIC(9,3)");
    EXPECT_EQ(f.Rows("SELECT N FROM T ORDER BY ID"), (TRows{{"12.5"}, {"1234.25"}}));
    f.Connection.Disconnect();
    std::string bytes = f.Bytes("T.DBF");
    EXPECT_NE(bytes.find("1234.25"), std::string::npos);
    EXPECT_EQ(bytes.find("12,5"), std::string::npos);
}

// A table loaded while empty puts its tags off (its index flag down): they
// are built when the writes end, not only when the connection closes, and
// the table serves indexed searches again after. (A tag, not a primary key:
// a key checks keys that do not ascend against the tags, which it builds.)
TEST_P(DBFGatewayFlavours, FinishWritesBuildsTheTagsPutOff) {
    TGatewayFolder f(GetParam());
    f.Connect();
    f.Exec("CREATE TABLE T (ID CHAR(8))");
    f.Exec("CREATE INDEX ID ON T ID");
    f.Connection.StartTransaction();
    for (int i = 0; i < 3000; ++i)
        f.Exec("INSERT INTO T (ID) VALUES ('" + std::to_string(i * 7919 % 3000) + "')");
    f.Connection.Commit();
    auto indexFlag = [&] { return static_cast<uint8_t>(f.Bytes("T.DBF").at(28)) & 0x01; };
    EXPECT_EQ(indexFlag(), 0) << "tags put off while the rows came";
    f.Connection.FinishWrites();
    EXPECT_EQ(indexFlag(), 0x01);
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{"3000"}}));
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE ID = '77'"), (TRows{{"77"}}));
    f.Exec("INSERT INTO T (ID) VALUES ('x')");
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE ID = 'x'"), (TRows{{"x"}}));
}

// A table whose index file is there but does not hold every record (its
// flag down: a load killed before its tags were built, a build that failed)
// gets its tags back before the first row written into it, and the run of
// writes says so as it ends; when they cannot be built the rows go in
// without them, the run hears why, and the next run builds them.
TEST_P(DBFGatewayFlavours, FinishWritesRebuildsAnIndexThatMissesRecords) {
    TGatewayFolder f(GetParam());
    f.Connect();
    f.Exec("CREATE TABLE T (ID CHAR(8), CONSTRAINT pk PRIMARY KEY (ID))");
    for (int i = 0; i < 20; ++i)
        f.Exec("INSERT INTO T (ID) VALUES ('" + std::to_string(i) + "')");
    EXPECT_TRUE(f.Connection.FinishWrites().empty());
    auto dropFlag = [&] {
        f.Connection.Disconnect();
        std::string bytes = f.Bytes("T.DBF");
        bytes[28] = static_cast<char>(bytes[28] & ~0x01);
        WriteFileBytes(f.Path("T.DBF"), bytes);
        f.Connect();
    };
    auto indexFlag = [&] { return static_cast<uint8_t>(f.Bytes("T.DBF").at(28)) & 0x01; };
    dropFlag();
    f.Exec("INSERT INTO T (ID) VALUES ('x')");
    std::vector<std::string> notes = f.Connection.FinishWrites();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "The index of " + f.Path("T.DBF") + " did not hold every record; it was rebuilt");
    EXPECT_EQ(indexFlag(), 0x01);
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE ID = 'x'"), (TRows{{"x"}}));
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE ID = '7'"), (TRows{{"7"}}));
    EXPECT_TRUE(f.Connection.FinishWrites().empty()) << "nothing written since";

    // More keys than the old file has room for, and no room to grow it.
    const std::string format = GetParam(),
                      ext = format == "VisualFoxPro" || format == "FoxPro2" ? ".CDX" : ".MDX";
    f.Connection.Disconnect();
    const std::string smallIndex = f.Bytes("T" + ext);
    f.Connect();
    f.Connection.StartTransaction();
    for (int i = 0; i < 2000; ++i)
        f.Exec("INSERT INTO T (ID) VALUES ('y" + std::to_string(i) + "')");
    f.Connection.Commit();
    f.Connection.Disconnect();
    WriteFileBytes(f.Path("T" + ext), smallIndex);
    dropFlag();
    SetDBFWriteLimit(0, ext);
    f.Exec("INSERT INTO T (ID) VALUES ('w')");
    std::string err;
    try {
        f.Connection.FinishWrites();
    } catch (const EIncomplete& e) {
        err = e.what();
    }
    SetDBFWriteLimit(-1);
    EXPECT_NE(err.find(f.Path("T")), std::string::npos) << err;
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    EXPECT_EQ(indexFlag(), 0);
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{"2022"}}));
    f.Exec("INSERT INTO T (ID) VALUES ('z')");
    EXPECT_EQ(f.Connection.FinishWrites().size(), 1u);
    EXPECT_EQ(indexFlag(), 0x01);
    EXPECT_EQ(f.Rows("SELECT ID FROM T WHERE ID = 'y1999'"), (TRows{{"y1999"}}));
}

INSTANTIATE_TEST_SUITE_P(Indexed, DBFGatewayFlavours,
                         ::testing::Values("dBaseIV", "dBaseV", "dBaseVII", "FoxPro2", "VisualFoxPro"));

TEST(DBFGatewaySafety, DBaseIIIFilesKeepTheirFlavourOnDBaseIVConnections) {
    TGatewayFolder three("dBaseIII");
    three.Connect();
    three.Exec("CREATE TABLE T (ID CHAR(5), M MEMO)");
    three.Exec("INSERT INTO T VALUES ('a', 'memo a')");
    three.Exec("INSERT INTO T VALUES ('b', 'memo b')");
    three.Exec("DELETE FROM T WHERE ID = 'a'");
    three.Connection.Disconnect();

    TGatewayFolder f("dBaseIV", three.Folder);
    f.Connect();
    f.Exec("PACK T");
    EXPECT_EQ(f.Rows("SELECT ID, M FROM T"), (TRows{{"b", "memo b"}}));
    f.Exec("ALTER TABLE T ADD COLUMN N NUMERIC(4,0)");
    f.Exec("ZAP T");
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{"0"}}));
    f.Exec("DROP TABLE T");
    EXPECT_FALSE(fs::exists(f.Path("T.DBF")));
    EXPECT_FALSE(fs::exists(f.Path("T.DBT")));

    // A dBase IV table with Float columns and no memo is the table just made.
    f.Exec("CREATE TABLE F (X FLOAT(10,2), Y CHAR(3))");
    f.Exec("INSERT INTO F VALUES (1.5, 'one')");
    EXPECT_EQ(f.Rows("SELECT X, Y FROM F"), (TRows{{"1.5", "one"}}));
}

// Files as other libraries write them: a Visual FoxPro table with memo but
// without the memo flag, a FoxPro table without memo whose version byte is 0,
// and code page files beside tables.
TEST(DBFGatewaySafety, TablesOfOtherWritersAreRead) {
    TGatewayFolder vfp("VisualFoxPro");
    vfp.Connect();
    vfp.Exec("CREATE TABLE M (ID CHAR(3), NOTE MEMO)");
    vfp.Exec("INSERT INTO M VALUES ('a', 'first memo')");
    vfp.Connection.Disconnect();
    std::string bytes = vfp.Bytes("M.DBF");
    bytes[28] = 0;
    WriteFileBytes(vfp.Path("M.DBF"), bytes);
    vfp.Connect();
    EXPECT_EQ(vfp.Rows("SELECT ID, NOTE FROM M"), (TRows{{"a", "first memo"}}));

    TGatewayFolder fox("dBaseIV");
    fox.Connect();
    fox.Exec("CREATE TABLE F (ID CHAR(3), X FLOAT(10,3))");
    fox.Exec("INSERT INTO F VALUES ('a', 1.25)");
    fox.Connection.Disconnect();
    bytes = fox.Bytes("F.DBF");
    bytes[0] = 0;
    WriteFileBytes(fox.Path("F.DBF"), bytes);
    for (const char* format : {"FoxPro2", "dBaseIII"}) {
        SCOPED_TRACE(format);
        TGatewayFolder again(format, fox.Folder);
        again.Connect();
        EXPECT_EQ(again.Rows("SELECT ID, X FROM F"), (TRows{{"a", "1.25"}}));
    }

    // FoxPro 2 marks a table without memo 0x03, as dBase does: its CDX
    // file tells it apart and is kept up to date.
    TGatewayFolder keyed("FoxPro2");
    keyed.Connect();
    keyed.Exec("CREATE TABLE K (ID CHAR(3), CONSTRAINT pk PRIMARY KEY (ID))");
    keyed.Exec("INSERT INTO K VALUES ('a')");
    keyed.Connection.Disconnect();
    bytes = keyed.Bytes("K.DBF");
    bytes[0] = 0x03;
    WriteFileBytes(keyed.Path("K.DBF"), bytes);
    {
        TGatewayFolder other("dBaseIV", keyed.Folder);
        other.Connect();
        other.Exec("INSERT INTO K VALUES ('b')");
        EXPECT_EQ(other.Rows("SELECT ID FROM K WHERE ID = 'b'"), (TRows{{"b"}}));
    }
    EXPECT_FALSE(fs::exists(keyed.Path("K.MDX")));
    auto k = OpenDBFTable(keyed.Folder, "K");
    EXPECT_EQ(k->DBFFormat(), dfFoxPro2);
    ASSERT_NE(k->IndexFile(), nullptr);
    int keys = 0;
    k->IndexFile()->Tree()->WalkTag(0, [&](const std::string&, uint32_t) { ++keys; });
    EXPECT_EQ(keys, 2);

    // The header names code page 1252; the code page file wins.
    struct Case {
        const char* cpg;
        std::string stored;
        const char* read;
    };
    const Case cases[] = {
        {"CP1251", "\xC6\xF3\xEA", "Жук"},
        {"ANSI 1251\r\n", "\xC6\xF3\xEA", "Жук"},
        {"UTF-8", "Жук", "Жук"},
        {"1252", "\xC6\xF3\xEA", "Æóê"},
        {"LDID/87", "\xC6\xF3\xEA", "Æóê"},
        {"no such page", "\xC6\xF3\xEA", "Æóê"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpg);
        TGatewayFolder f("dBaseIII");
        f.Connect();
        f.Exec("CREATE TABLE T (A CHAR(10))");
        f.Exec("INSERT INTO T VALUES ('x')");
        f.Connection.Disconnect();
        bytes = f.Bytes("T.DBF");
        bytes.replace(static_cast<size_t>(DataOffsetOf(bytes)) + 1, c.stored.size(), c.stored);
        WriteFileBytes(f.Path("T.DBF"), bytes);
        WriteFileBytes(f.Path("T.cpg"), c.cpg);
        f.Connect();
        EXPECT_EQ(f.Rows("SELECT A FROM T"), (TRows{{c.read}}));
        // Values written go out in that code page too.
        f.Exec("UPDATE T SET A = '" + std::string(c.read) + "'");
        f.Connection.Disconnect();
        EXPECT_EQ(f.Bytes("T.DBF").substr(static_cast<size_t>(DataOffsetOf(bytes)) + 1, c.stored.size()),
                  c.stored);
    }
}

TEST(DBFGatewaySafety, TablesWithDamagedCompanionsSayWhyAndCanBeDropped) {
    TGatewayFolder f("dBaseIV");
    MakeKeyed(f);
    f.Exec("CREATE TABLE U (ID CHAR(5), CONSTRAINT pk PRIMARY KEY (ID))");
    f.Exec("INSERT INTO U VALUES ('u')");
    f.Connection.Disconnect();
    fs::remove(f.Path("T.DBT"));
    std::string mdx = f.Bytes("U.MDX");
    WriteFileBytes(f.Path("U.MDX"), mdx.substr(0, 600));
    f.Connect();
    std::string err = ErrorOf([&] { f.Rows("SELECT * FROM T"); });
    EXPECT_EQ(err.rfind("Table T cannot be opened: ", 0), 0u) << err;
    EXPECT_NE(err.find("T.DBT"), std::string::npos) << err;
    // A damaged index leaves its table usable, and REINDEX builds it again.
    EXPECT_EQ(f.Rows("SELECT ID FROM U WHERE ID = 'u'"), (TRows{{"u"}}));
    f.Exec("INSERT INTO U VALUES ('v')");
    f.Exec("REINDEX U");
    EXPECT_EQ(f.Rows("SELECT ID FROM U WHERE ID = 'v'"), (TRows{{"v"}}));
    EXPECT_GT(f.Bytes("U.MDX").size(), 600u);

    f.Exec("DROP TABLE T");
    EXPECT_FALSE(fs::exists(f.Path("T.DBF")));
}

TEST(DBFGatewaySafety, FailedCreateTableLeavesNoFile) {
    TGatewayFolder f("VisualFoxPro");
    f.Connect();
    EXPECT_FALSE(ErrorOf([&] {
                     f.Exec(
                         "CREATE TABLE T (ID VARCHAR(254) NOT NULL, M MEMO, CONSTRAINT pk PRIMARY KEY (ID))");
                 }).empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(f.Folder), fs::directory_iterator()), 0);
}

TEST(DBFGatewaySafety, EmptyTextIntoNumberColumnsIsAbsent) {
    struct Case {
        const char* format;
        const char* columns;
        TRows expected;
    };
    const Case cases[] = {
        {"VisualFoxPro", "I INTEGER, Y CURRENCY, B DOUBLE", {{"<null>", "<null>", "<null>"}}},
        {"VisualFoxPro", "I INTEGER NOT NULL, Y CURRENCY NOT NULL, B DOUBLE NOT NULL", {{"0", "0", "0"}}},
        // dBase VII binary numbers have no null: blank reads as 0.
        {"dBaseVII", "I INTEGER, Y NUMERIC(5,0), B DOUBLE", {{"0", "<null>", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + ": " + c.columns);
        TGatewayFolder f(c.format);
        f.Connect();
        f.Exec(std::string("CREATE TABLE T (") + c.columns + ")");
        f.Exec("INSERT INTO T VALUES ('', '', '')");
        EXPECT_EQ(f.Rows("SELECT I, Y, B FROM T"), c.expected);
        f.Exec("UPDATE T SET I = 5");
        f.Exec("UPDATE T SET I = ''");
        EXPECT_EQ(f.Rows("SELECT I FROM T"), (TRows{{c.expected[0][0]}}));
    }
}

TEST(DBFGatewaySafety, SizesTheFlavourCannotHoldAreRefused) {
    for (const char* format : {"dBaseIII", "dBaseVII", "VisualFoxPro"}) {
        SCOPED_TRACE(format);
        TGatewayFolder f(format);
        f.Connect();
        for (const char* type : {"NUMERIC(5,300)", "NUMERIC(5,5)", "NUMERIC(3000000000,2)", "CHAR(300)"})
            EXPECT_FALSE(ErrorOf([&] { f.Exec(std::string("CREATE TABLE T (A ") + type + ")"); }).empty())
                << type;
        EXPECT_EQ(std::distance(fs::directory_iterator(f.Folder), fs::directory_iterator()), 0);
        f.Exec("CREATE TABLE T (A NUMERIC(5,3))");
    }
}

} // namespace
} // namespace test
} // namespace velmora
