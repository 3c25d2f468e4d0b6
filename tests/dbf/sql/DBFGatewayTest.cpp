/*
 * Tests the DBF gateway from SQL down to file bytes. Each test builds a TGatewayFolder and may
 * first write table files into its folder, either through the engine or as raw bytes. It then
 * connects and drives the connection with statements, metadata queries, scripts and cached-update
 * queries. Results are checked two ways: as query rows, and as table-file bytes read through
 * helpers such as RecordCountOf, DataOffsetOf and DeletionMarks. ErrorOf turns a thrown exception
 * into its message, so failures compare as plain text.
 */
#include "GatewayTestUtil.h"

#include "core/TextUtils.h"
#include "dac/DacMetaData.h"
#include "dac/DacScript.h"
#include "dbf/sql/DBFSqlParser.h"

#include <set>

namespace velmora {
namespace test {
namespace {

using namespace std::string_literals;

// A table written with the engine directly, as another program would have.
void WriteTable(const std::string& folder, const std::string& file, TDBFFormat format, int rows) {
    // Two columns: ID as NUMERIC(6,0) and NAME as CHAR(12). Row i holds i and "name i", so rows =
    // 3 gives IDs 1, 2 and 3.
    TTableMembers m;
    m.Add("ID", "NUMERIC", 6, 0).Add("NAME", "CHAR", 12);
    auto t = NewDBFTable(format, folder, file);
    t->CreateTable(folder, file, m);
    for (int i = 1; i <= rows; ++i)
        t->InsertRecord({TVirtualValue::Integer(i), TVirtualValue::FromText("name " + std::to_string(i))});
    // Closing ends the engine's hold on the file before a test connects to the folder.
    t->Close();
}

// Two table files in different formats sit beside a text file, and only the table files become
// tables.
TEST(DBFGateway, ConnectRegistersEveryTableOfTheFolder) {
    TGatewayFolder f;
    WriteTable(f.Folder, "ORDERS.DBF", dfdBaseIII, 2);
    WriteTable(f.Folder, "items.dbf", dfdBaseVII, 3);
    WriteFileBytes(f.Path("notes.txt"), "not a table");
    f.Connect();
    // A folder connection has no server, so the version is this fixed text.
    EXPECT_EQ(f.Connection.ServerVersion(), "direct access");

    TDacMetaData md(&f.Connection);
    md.SetMetaDataKind("Tables");
    md.Open();
    std::vector<std::string> names;
    for (; !md.Eof(); md.Next()) {
        names.push_back(md.FieldByName("TABLE_NAME").AsString());
        EXPECT_EQ(md.FieldByName("TABLE_CATALOG").AsString(), f.Folder);
        EXPECT_EQ(md.FieldByName("TABLE_TYPE").AsString(), "TABLE");
    }
    // Names keep each file's case and drop the extension. The text file is absent, and the
    // asserted order is items, then ORDERS.
    EXPECT_EQ(names, (std::vector<std::string>{"items", "ORDERS"}));

    // Table names ignore case, as SQLite's do.
    EXPECT_EQ(f.Rows("select NAME from orders where ID = 2"), (TRows{{"name 2"}}));
    EXPECT_EQ(f.Rows("select count(*) from ITEMS"), (TRows{{"3"}}));
}

TEST(DBFGateway, ConnectFailures) {
    // The two-argument form names both the format and the folder. A folder that does not exist
    // fails at Connect.
    TGatewayFolder missing("dBaseVII", "/nonexistent/velmora-folder");
    EXPECT_EQ(ErrorOf([&] { missing.Connect(); }), "\"/nonexistent/velmora-folder\" is not a valid path");
    // The failed Connect leaves the connection closed.
    EXPECT_FALSE(missing.Connection.Connected());

    // Two files whose names differ only in case, and a file without a name:
    // one is served, the other left out with a log line.
    TGatewayFolder twice;
    WriteTable(twice.Folder, "A.DBF", dfdBaseIII, 1);
    WriteTable(twice.Folder, "a.dbf", dfdBaseIII, 2);
    WriteTable(twice.Folder, ".dbf", dfdBaseIII, 1);
    twice.Connect();
    // A.DBF holds one row and a.dbf holds two. The count of 1 shows that A.DBF is the one served.
    EXPECT_EQ(twice.Rows("select count(*) from a"), (TRows{{"1"}}));
    // Exec returns the number of rows affected, here 1.
    EXPECT_EQ(twice.Exec("insert into A (ID) values (9)"), 1);

    TGatewayFolder format("dBaseX");
    // An unknown format name is refused at Connect, not at construction.
    EXPECT_EQ(ErrorOf([&] { format.Connect(); }), "Unknown DBFFormat dBaseX");
}

TEST(DBFGateway, UnreadableFilesDoNotTakeTheFolderDown) {
    TGatewayFolder f;
    WriteTable(f.Folder, "ORDERS.DBF", dfdBaseIII, 2);
    WriteFileBytes(f.Path("SHORT.DBF"), "\x03\x01"); // no header at all
    // Keeps the 32-byte main header and 8 bytes of the first 32-byte field descriptor.
    std::string cut = f.Bytes("ORDERS.DBF").substr(0, 40);
    WriteFileBytes(f.Path("CUT.DBF"), cut); // a header whose descriptors are missing
    f.Connect();
    EXPECT_EQ(f.Rows("SELECT count(*) FROM ORDERS"), (TRows{{"2"}}));
    // A second statement on the same table still succeeds, even with broken files in the folder.
    EXPECT_EQ(f.Rows("SELECT count(*) FROM ORDERS"), (TRows{{"2"}}));
    // A statement naming a table that cannot be opened says why.
    EXPECT_EQ(ErrorOf([&] { f.Rows("SELECT * FROM SHORT"); }).rfind("Table SHORT cannot be opened: ", 0), 0u);
    EXPECT_EQ(ErrorOf([&] { f.Rows("SELECT * FROM CUT"); }).rfind("Table CUT cannot be opened: ", 0), 0u);
    f.Connection.StartTransaction();
    f.Exec("INSERT INTO ORDERS VALUES (3, 'three')");
    f.Connection.Commit();
    // The committed insert makes 3 rows, and the broken tables did not block the transaction.
    EXPECT_EQ(f.Rows("SELECT count(*) FROM ORDERS"), (TRows{{"3"}}));
    // Folder-wide metadata lists what can be read; asking for the broken
    // table itself says why it cannot.
    TDacMetaData md(&f.Connection);
    md.SetMetaDataKind("Columns");
    md.Open();
    std::set<std::string> tables;
    for (; !md.Eof(); md.Next())
        tables.insert(md.FieldByName("TABLE_NAME").AsString());
    // Folder-wide Columns metadata skips SHORT and CUT rather than failing.
    EXPECT_EQ(tables, (std::set<std::string>{"ORDERS"}));
    md.Close();
    md.Restrictions().SetValue("TABLE_NAME", "CUT");
    // Restricting the query to CUT makes Open throw. The message text is not fixed here.
    EXPECT_FALSE(ErrorOf([&] { md.Open(); }).empty());
}

TEST(DBFGateway, CreateTableTwiceAndUnknownTables) {
    // The format name is accepted with the dfd prefix as well.
    TGatewayFolder f("dfdBaseIII");
    f.Connect();
    f.Exec("CREATE TABLE T (A CHAR(10), B NUMERIC(10,2), C DATE)");
    std::string bytes = f.Bytes("T.DBF");
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x03); // dBase III, the connection's flavour
    EXPECT_EQ(ErrorOf([&] { f.Exec("CREATE TABLE T (A CHAR(10))"); }), "Table \"T\" already exists");
    // IF NOT EXISTS turns the duplicate into a no-op instead of an error.
    f.Exec("CREATE TABLE IF NOT EXISTS T (A CHAR(10))");
    EXPECT_EQ(ErrorOf([&] { f.Exec("ZAP U"); }), "Table \"U\" not found");
    // The two messages differ: ZAP quotes the table name, and CREATE INDEX does not.
    EXPECT_EQ(ErrorOf([&] { f.Exec("CREATE INDEX IX ON U A"); }), "Table U not found");
    // IF EXISTS on a missing table is silent.
    f.Exec("DROP TABLE IF EXISTS U");
    // A file that appeared after connecting is not overwritten.
    WriteTable(f.Folder, "late.dbf", dfdBaseIII, 1);
    EXPECT_EQ(ErrorOf([&] { f.Exec("CREATE TABLE LATE (A CHAR(1))"); }), "Table \"LATE\" already exists");
    // The single row WriteTable put in late.dbf is still there, so CREATE did not overwrite it.
    EXPECT_EQ(RecordCountOf(f.Bytes("late.dbf")), 1u);
    // Nor is a file that is not a table but has bytes; one too short for a
    // header (a creation killed before it wrote the table file) is replaced.
    WriteFileBytes(f.Path("HALF.DBF"), std::string(32, 'x'));
    // Thirty-two bytes are long enough to count as an existing file, even though they are no
    // table.
    EXPECT_EQ(ErrorOf([&] { f.Exec("CREATE TABLE HALF (A CHAR(1))"); }), "Table \"HALF\" already exists");
    WriteFileBytes(f.Path("KILLED.DBF"), "");
    // An empty file is replaced by the new table, and the table takes rows at once.
    f.Exec("CREATE TABLE KILLED (A CHAR(1))");
    f.Exec("INSERT INTO KILLED (A) VALUES ('k')");
    EXPECT_EQ(f.Rows("SELECT A FROM KILLED"), (TRows{{"k"}}));
    // Found on connecting, such a file is no table either: a run that finds
    // it makes the table again.
    WriteFileBytes(f.Path("STUB.DBF"), "");
    f.Connection.Disconnect();
    // Reconnecting makes the connection see STUB.DBF as an empty file at connect time.
    f.Connect();
    f.Exec("CREATE TABLE STUB (A CHAR(1))");
    // The recreated STUB is a real table with no rows.
    EXPECT_EQ(f.Rows("SELECT A FROM STUB"), TRows{});
    // Created tables are queryable at once.
    f.Exec("INSERT INTO T (A, B, C) VALUES ('x', 1.25, '2024-02-29')");
    // The date is written as ISO text and read back the same way, and 1.25 keeps its two decimals.
    EXPECT_EQ(f.Rows("SELECT A, B, C FROM T"), (TRows{{"x", "1.25", "2024-02-29"}}));
}

TEST(DBFGateway, VarcharRefusedByDBaseVIIAcceptedByVisualFoxPro) {
    TGatewayFolder d7("dBaseVII");
    d7.Connect();
    // dBaseVII has no V field type, so CREATE fails before any file is written.
    EXPECT_EQ(ErrorOf([&] {
                  d7.Exec("CREATE TABLE T (ID Varchar(254) not null, CONSTRAINT pk_T PRIMARY KEY(ID))");
              }),
              "Feild type V not allowed for table type dfdBaseVII");

    // A CDX key holds at most 240 bytes, so the keyed V column is shorter here.
    TGatewayFolder vfp("VisualFoxPro");
    vfp.Connect();
    vfp.Exec("CREATE TABLE T (ID Varchar(200) not null, CONSTRAINT pk_T PRIMARY KEY(ID))");
    std::string b = vfp.Bytes("T.DBF");
    // The first byte and bit 0 of byte 28 are checked against fixed values for the VisualFoxPro
    // flavour.
    EXPECT_EQ(static_cast<uint8_t>(b[0]), 0x30);
    EXPECT_EQ(static_cast<uint8_t>(b[28]) & 0x01, 0x01);
    // Descriptors: ID V(254), then _NullFlags of one byte.
    EXPECT_EQ(b.substr(32, 2), "ID");
    EXPECT_EQ(b[32 + 11], 'V');
    EXPECT_EQ(static_cast<uint8_t>(b[32 + 16]), 200);
    EXPECT_EQ(b.substr(64, 10), "_NullFlags");
    EXPECT_EQ(b[64 + 11], '0');
    EXPECT_EQ(static_cast<uint8_t>(b[64 + 16]), 1);
    // The PRIMARY KEY constraint produced a CDX index file beside the table.
    EXPECT_TRUE(DbfFileExists(vfp.Path("T.CDX")));

    TDacMetaData md(&vfp.Connection);
    md.SetMetaDataKind("Indexes");
    md.Open();
    ASSERT_FALSE(md.Eof());
    // The tag name is compared without case, so pk_T from the statement matches PK_T.
    EXPECT_TRUE(SameText(md.FieldByName("INDEX_NAME").AsString(), "PK_T"));
    md.Close();

    vfp.Exec("INSERT INTO T (ID) VALUES ('key one')");
    EXPECT_EQ(vfp.Rows("SELECT ID FROM T WHERE ID = 'key one'"), (TRows{{"key one"}}));
    // The null-flag column is hidden from SELECT * and from the column list.
    EXPECT_EQ(vfp.Rows("SELECT * FROM T"), (TRows{{"key one"}}));
    md.SetMetaDataKind("Columns");
    // The metadata object is reused after Close with a new kind and no restrictions, so it lists
    // every column of the folder's only table.
    md.Open();
    int n = 0;
    for (; !md.Eof(); md.Next())
        ++n;
    // One column, ID: _NullFlags is not listed.
    EXPECT_EQ(n, 1);
}

TEST(DBFGateway, CreateIndexFormsAndTagUse) {
    TGatewayFolder f("dBaseVII");
    f.Connect();
    f.Exec("CREATE TABLE T (A NUMERIC(6,0), B CHAR(10))");
    for (int a : {5, 3, 9, 1, 7})
        f.Exec("INSERT INTO T (A, B) VALUES (" + std::to_string(a) + ", 'b" + std::to_string(a) + "')");
    // The column list of CREATE INDEX takes a bare field name, and parentheses are refused.
    EXPECT_EQ(ErrorOf([&] { f.Exec("CREATE INDEX IX ON T (A)"); }), "FieldName expected");
    EXPECT_EQ(ErrorOf([&] { f.Exec("CREATE UNIQUE INDEX IX ON T A"); }), "Unexpected token UNIQUE");
    EXPECT_EQ(ErrorOf([&] { f.Exec("CREATE INDEX IX ON T NOPE"); }), "Field NOPE not found");
    // A failed statement leaves the table registered and queryable.
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{"5"}}));

    // Without a tag named like the column: a scan, in record order.
    TRows scan = f.Rows("SELECT A FROM T WHERE A > 2");
    // With no tag named A, the rows come in insertion order 5, 3, 9, 7. The 1 is filtered out.
    EXPECT_EQ(scan, (TRows{{"5"}, {"3"}, {"9"}, {"7"}}));
    // A tag named IX on column A does not match the column name, so later searches on A still
    // scan.
    f.Exec("CREATE INDEX IX ON T A");
    TDacMetaData md(&f.Connection);
    md.SetMetaDataKind("IndexColumns");
    md.Open();
    ASSERT_FALSE(md.Eof());
    EXPECT_EQ(md.FieldByName("INDEX_NAME").AsString(), "IX");
    EXPECT_EQ(md.FieldByName("COLUMN_NAME").AsString(), "A");
    // COLUMN_POSITION counts from 0, unlike POSITION in Columns metadata, which counts from 1.
    EXPECT_EQ(md.FieldByName("COLUMN_POSITION").AsString(), "0");
    EXPECT_EQ(md.FieldByName("SORT_ORDER").AsString(), "ASC");
    md.Close();
    // A tag named like the column drives the search: the same rows in key order.
    f.Exec("CREATE INDEX A ON T A");
    // The tag named A now drives the search, so the same rows come in key order: 3, 5, 7, 9.
    EXPECT_EQ(f.Rows("SELECT A FROM T WHERE A > 2"), (TRows{{"3"}, {"5"}, {"7"}, {"9"}}));
    EXPECT_EQ(f.Rows("SELECT B FROM T WHERE A = 7"), (TRows{{"b7"}}));

    // UPDATE found through the tag, then through a scan of a plain column.
    TDacQuery q(&f.Connection);
    // Parameters bind through TDacQuery. The WHERE on A can use the tag.
    q.SetSQL("UPDATE T SET B = :b WHERE A = :a");
    q.ParamByName("b").SetAsString("via tag");
    q.ParamByName("a").SetAsInteger(9);
    q.Execute();
    EXPECT_EQ(q.RowsAffected(), 1);
    // B has no tag, so this UPDATE finds its row by scanning.
    q.SetSQL("UPDATE T SET A = :a WHERE B = :b");
    q.ParamByName("a").SetAsInteger(10);
    q.ParamByName("b").SetAsString("b1");
    q.Execute();
    EXPECT_EQ(q.RowsAffected(), 1);
    // The changed key moved in the tag.
    EXPECT_EQ(f.Rows("SELECT A, B FROM T WHERE A >= 9"), (TRows{{"9", "via tag"}, {"10", "b1"}}));

    f.Exec("DROP INDEX A ON T");
    f.Exec("DROP INDEX IX ON T");
    // Once both tags are dropped, the MDX file is removed.
    EXPECT_FALSE(DbfFileExists(f.Path("T.MDX")));
    // Scanning in record order also gives 9 (record 3) before 10 (record 4).
    EXPECT_EQ(f.Rows("SELECT A FROM T WHERE A > 8"), (TRows{{"9"}, {"10"}}));
}

TEST(DBFGateway, InsertNamingTwoOfFiveColumnsStoresEmptyEncodings) {
    TGatewayFolder f("dBaseIII");
    f.Connect();
    f.Exec("CREATE TABLE T (A CHAR(3), B NUMERIC(4,0), C DATE, D LOGICAL, E CHAR(2))");
    f.Exec("INSERT INTO T (A, E) VALUES ('abc', 'zz')");
    // Disconnecting before reading the bytes means the file reflects the insert.
    f.Connection.Disconnect();
    std::string b = f.Bytes("T.DBF");
    ASSERT_EQ(RecordCountOf(b), 1u);
    std::string rec = b.substr(static_cast<size_t>(DataOffsetOf(b)), static_cast<size_t>(RecordLengthOf(b)));
    // One deletion-flag byte, then A "abc", then blanks for B (4), C (8) and D (1), then E "zz":
    // 19 bytes in all. Columns not named are stored as blanks.
    EXPECT_EQ(rec, " abc" + std::string(4, ' ') + std::string(8, ' ') + " " + "zz");
}

TEST(DBFGateway, DeleteMarksPackAndZapKeepTheTable) {
    TGatewayFolder f("dBaseIV");
    f.Connect();
    f.Exec("CREATE TABLE T (N NUMERIC(4,0), M MEMO)");
    for (int i = 1; i <= 3; ++i)
        f.Exec("INSERT INTO T VALUES (" + std::to_string(i) + ", 'memo " + std::to_string(i) + "')");
    EXPECT_EQ(f.Exec("DELETE FROM T WHERE N = 2"), 1);
    // The second DELETE counts only the two rows still live, not the one deleted before.
    EXPECT_EQ(f.Exec("DELETE FROM T"), 2);
    f.Exec("INSERT INTO T VALUES (4, 'after')");
    // Deleted records stay in the file with their marks: three deleted, then the new live record.
    EXPECT_EQ(DeletionMarks(f.Bytes("T.DBF")), "*** ");
    EXPECT_EQ(f.Rows("SELECT N, M FROM T"), (TRows{{"4", "after"}}));

    f.Exec("PACK DBF T");
    // PACK DBF removes the deleted records, and only the live one remains.
    EXPECT_EQ(DeletionMarks(f.Bytes("T.DBF")), " ");
    EXPECT_EQ(f.Rows("SELECT N, M FROM T"), (TRows{{"4", "after"}}));
    f.Exec("PACK MEMO T");
    // After PACK MEMO, the kept row still finds its memo text.
    EXPECT_EQ(f.Rows("SELECT M FROM T"), (TRows{{"after"}}));
    f.Exec("ZAP T");
    // ZAP leaves a table with zero records, which still takes inserts afterwards.
    EXPECT_EQ(RecordCountOf(f.Bytes("T.DBF")), 0u);
    EXPECT_TRUE(f.Rows("SELECT * FROM T").empty());
    f.Exec("INSERT INTO T VALUES (5, 'again')");
    EXPECT_EQ(f.Rows("SELECT N, M FROM T"), (TRows{{"5", "again"}}));
    f.Exec("REINDEX T");
    f.Exec("DROP TABLE T");
    EXPECT_FALSE(DbfFileExists(f.Path("T.DBF")));
    // DROP removes the memo file along with the table file.
    EXPECT_FALSE(DbfFileExists(f.Path("T.DBT")));
    EXPECT_NE(ErrorOf([&] { f.Rows("SELECT * FROM T"); }).find("no such table"), std::string::npos);
}

// The connection's code page: tables are created in it, a code page the
// header cannot name goes into a code page file (.CPG) that the table keeps
// through ALTER, PACK and ZAP and loses with DROP; text is cut between
// characters.
TEST(DBFGateway, CodePageOptionAndCodePageFiles) {
    {
        TGatewayFolder f("dBaseIV");
        // The option must be set before Connect to apply to tables created on this connection.
        f.Connection.SpecificOptions().SetValue("CodePage", "UTF-8");
        f.Connect();
        f.Exec("CREATE TABLE T (A CHAR(5), M MEMO)");
        EXPECT_EQ(f.Bytes("T.CPG"), "UTF-8");
        EXPECT_EQ(f.Bytes("T.DBF")[29], 0); // no language driver names UTF-8
        // 65001 is the Windows code page number for UTF-8.
        EXPECT_EQ(f.Connection.TableCodePage("T"), 65001);
        f.Exec("INSERT INTO T VALUES ('ääää', 'Мир')");
        // The +1 skips the deletion-flag byte of the first record.
        const int at = DataOffsetOf(f.Bytes("T.DBF")) + 1;
        // "ääää" needs 8 bytes in UTF-8, and A has 5. Two characters (4 bytes) fit, and a blank
        // pads the fifth byte instead of half of the third ä.
        EXPECT_EQ(f.Bytes("T.DBF").substr(static_cast<size_t>(at), 5), "ää ");
        f.Exec("ALTER TABLE T ADD COLUMN B CHAR(3)");
        f.Exec("DELETE FROM T");
        f.Exec("INSERT INTO T VALUES ('ü', '漢字', 'x')");
        f.Exec("PACK T");
        // ALTER, DELETE and PACK kept the code page, so multibyte text in CHAR and memo columns
        // reads back intact.
        EXPECT_EQ(f.Rows("SELECT A, M, B FROM T"), (TRows{{"ü", "漢字", "x"}}));
        f.Exec("ZAP T");
        EXPECT_EQ(f.Bytes("T.CPG"), "UTF-8");
        // The code page file stays with T, and no temporary copy is left behind.
        EXPECT_FALSE(DbfFileExists(f.Path("T.TMP.CPG")));
        f.Connection.Disconnect();
        // A connection with another code page reads the table in its own.
        f.Connection.SpecificOptions().SetValue("CodePage", "1252");
        f.Connect();
        // The code page file wins over the connection's 1252.
        EXPECT_EQ(f.Connection.TableCodePage("T"), 65001);
        f.Exec("DROP TABLE T");
        // DROP removes the code page file with the table.
        EXPECT_FALSE(DbfFileExists(f.Path("T.CPG")));
    }
    {
        // A code page the header names needs no code page file; one left
        // from an earlier table of that name would override the header.
        TGatewayFolder f("FoxPro2");
        // This file predates the table, and its name differs from the table file's in case.
        WriteFileBytes(f.Path("U.cpg"), "UTF-8");
        f.Connection.SpecificOptions().SetValue("CodePage", "windows-1251");
        f.Connect();
        f.Exec("CREATE TABLE U (A CHAR(5))");
        // The table's header can name the connection's code page, so CREATE removes the stale code
        // page file.
        EXPECT_FALSE(DbfFileExists(f.Path("U.cpg")));
        // Byte 29 carries the code page here, unlike the zero byte written for T under UTF-8.
        EXPECT_EQ(static_cast<unsigned char>(f.Bytes("U.DBF")[29]), 0xC9);
        f.Exec("INSERT INTO U VALUES ('Мир')");
        // Three characters take one byte each in this code page, padded by two blanks to the
        // column width of 5.
        EXPECT_EQ(f.Bytes("U.DBF").substr(static_cast<size_t>(DataOffsetOf(f.Bytes("U.DBF"))) + 1, 5),
                  "\xCC\xE8\xF0  ");
    }
    TGatewayFolder bad;
    bad.Connection.SpecificOptions().SetValue("CodePage", "klingon");
    // An unknown code page name fails Connect. Only the message prefix is compared.
    EXPECT_EQ(ErrorOf([&] { bad.Connect(); }).rfind("Unknown code page \"klingon\" in option CodePage", 0),
              0u);
}

TEST(DBFGateway, AlterTable) {
    TGatewayFolder f("VisualFoxPro");
    f.Connect();
    // Both columns are NOT NULL, yet the V column still brings a _NullFlags field.
    f.Exec("CREATE TABLE T (A CHAR(4) NOT NULL, V VARCHAR(10) NOT NULL)");
    EXPECT_NE(f.Bytes("T.DBF").find("_NullFlags"), std::string::npos); // V's has-length bit
    f.Exec("INSERT INTO T VALUES ('a', 'vv')");
    f.Exec("ALTER TABLE T ADD COLUMN N NUMERIC(5,1) NOT NULL");
    // The new NOT NULL numeric column gives the existing row 0.
    EXPECT_EQ(f.Rows("SELECT A, V, N FROM T"), (TRows{{"a", "vv", "0"}}));
    f.Exec("ALTER TABLE T ALTER COLUMN A CHAR(8) NOT NULL");
    f.Exec("UPDATE T SET A = 'abcdefgh', N = 2.5");
    // Widening A to 8 lets the longer value fit without being cut.
    EXPECT_EQ(f.Rows("SELECT A, N FROM T"), (TRows{{"abcdefgh", "2.5"}}));
    // Dropping the only V column leaves no nullable column: no null flags.
    f.Exec("ALTER TABLE T DROP COLUMN V");
    EXPECT_EQ(f.Rows("SELECT * FROM T"), (TRows{{"abcdefgh", "2.5"}}));
    std::string b = f.Bytes("T.DBF");
    EXPECT_EQ(b.find("_NullFlags"), std::string::npos);
    // Dropping an unknown column fails with the same message as CREATE INDEX on one.
    EXPECT_EQ(ErrorOf([&] { f.Exec("ALTER TABLE T DROP COLUMN NOPE"); }), "Field NOPE not found");
}

TEST(DBFGateway, OddNamesAreQuoted) {
    TGatewayFolder f("dBaseVII");
    WriteTable(f.Folder, "my table.dbf", dfdBaseIII, 2);
    WriteTable(f.Folder, "2020.dbf", dfdBaseIII, 1);
    WriteTable(f.Folder, "select.DBF", dfdBaseIII, 1);
    f.Connect();
    // Names with a space, a leading digit, or the form of a keyword need double quotes in SQL.
    EXPECT_EQ(f.Rows("SELECT NAME FROM \"my table\" WHERE ID = 2"), (TRows{{"name 2"}}));
    EXPECT_EQ(f.Rows("SELECT count(*) FROM \"2020\""), (TRows{{"1"}}));
    EXPECT_EQ(f.Rows("SELECT ID FROM \"select\""), (TRows{{"1"}}));
    // Quoted column names may hold a space or be a keyword.
    f.Exec("CREATE TABLE \"odd one\" (\"first name\" CHAR(10), \"order\" NUMERIC(3,0))");
    f.Exec("INSERT INTO \"odd one\" VALUES ('x', 1)");
    EXPECT_EQ(f.Rows("SELECT \"first name\", \"order\" FROM \"odd one\""), (TRows{{"x", "1"}}));
    f.Exec("ZAP \"my table\"");
    EXPECT_TRUE(f.Rows("SELECT * FROM \"my table\"").empty());
    f.Exec("DROP TABLE \"odd one\"");
    // The file name keeps the space from the quoted table name.
    EXPECT_FALSE(DbfFileExists(f.Path("odd one.DBF")));
}

TEST(DBFGateway, MetadataRows) {
    TGatewayFolder f("dBaseVII");
    f.Connect();
    f.Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME CHAR(20), AMOUNT NUMERIC(10,2), BORN DATE)");
    f.Exec("CREATE TABLE U (X CHAR(1))");
    TDacMetaData md(&f.Connection);
    md.SetMetaDataKind("Columns");
    // The restriction is matched after trimming and without case, so " t " selects T.
    md.Restrictions().SetValue("TABLE_NAME", " t ");
    md.Open();
    TRows rows;
    for (; !md.Eof(); md.Next()) {
        std::vector<std::string> r;
        for (const char* c : {"TABLE_NAME", "COLUMN_NAME", "POSITION", "DATA_TYPE", "DATA_LENGTH",
                              "DATA_PRECISION", "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"})
            r.push_back(md.FieldByName(c).IsNull() ? "-" : md.FieldByName(c).AsString());
        rows.push_back(r);
    }
    // Only CHAR reports DATA_LENGTH, and only NUMERIC reports precision and scale. Every column
    // reports NULLABLE 0, and POSITION counts from 1.
    EXPECT_EQ(rows, (TRows{{"T", "ID", "1", "INTEGER", "-", "-", "-", "0", "-"},
                           {"T", "NAME", "2", "CHAR", "20", "-", "-", "0", "-"},
                           {"T", "AMOUNT", "3", "NUMERIC", "-", "10", "2", "0", "-"},
                           {"T", "BORN", "4", "DATE", "-", "-", "-", "0", "-"}}));
    md.Close();

    md.SetMetaDataKind("Indexes");
    md.Restrictions().Clear();
    md.Open();
    // Only T's primary key produces an index; U has none yet.
    ASSERT_FALSE(md.Eof());
    EXPECT_EQ(md.FieldByName("TABLE_NAME").AsString(), "T");
    EXPECT_TRUE(SameText(md.FieldByName("INDEX_NAME").AsString(), "pk_t"));
    EXPECT_EQ(md.FieldByName("INDEX_CATALOG").AsString(), f.Folder);
    md.Next();
    // No second index row exists.
    EXPECT_TRUE(md.Eof());
    md.Close();

    // The key column is declared "INTEGER PRIMARY KEY" and still reads its
    // own values, not the row identifier.
    f.Exec("INSERT INTO T (ID, NAME) VALUES (7, 'first')");
    f.Exec("INSERT INTO T (ID, NAME) VALUES (8, 'second')");
    f.Exec("DELETE FROM T WHERE NAME = 'first'");
    f.Exec("INSERT INTO T (ID, NAME) VALUES (9, 'third')");
    // rowid is the record number. The deleted first record still takes number 1, so 8 and 9 are
    // records 2 and 3, while ID keeps its own values.
    EXPECT_EQ(f.Rows("SELECT ID, NAME, rowid FROM T"), (TRows{{"8", "second", "2"}, {"9", "third", "3"}}));
    EXPECT_EQ(f.Rows("SELECT NAME FROM T WHERE ID = 9"), (TRows{{"third"}}));
    // Two key columns: a table-level key in the declaration.
    f.Exec("CREATE INDEX X ON U X");
    f.Exec("ALTER TABLE U ADD Y CHAR(2)");
    f.Exec("CREATE INDEX Y ON U Y");
    f.Exec("INSERT INTO U VALUES ('a', 'b')");
    // U now has a tag for each column, each named like its column. A search ANDing both columns
    // finds the row.
    EXPECT_EQ(f.Rows("SELECT X, Y FROM U WHERE X = 'a' AND Y = 'b'"), (TRows{{"a", "b"}}));

    md.SetMetaDataKind("MetaDataKinds");
    md.Open();
    std::vector<std::string> kinds;
    for (; !md.Eof(); md.Next())
        kinds.push_back(md.FieldByName("METADATA_NAME").AsString());
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"MetaDataKinds", "Restrictions", "Tables", "Columns", "Indexes",
                                        "IndexColumns", "Constraints", "ConstraintColumns"}));
    md.Close();
    md.SetMetaDataKind("Constraints");
    // Constraints appear in MetaDataKinds, but opening that kind throws.
    EXPECT_EQ(ErrorOf([&] { md.Open(); }), "Unsupported metadata kind");
}

TEST(DBFGateway, ScriptErrorHandlerActions) {
    const std::string text =
        "INSERT INTO T VALUES (1); INSERT INTO NOPE VALUES (2); INSERT INTO T VALUES (3)";
    struct Case {
        TDacErrorAction Action;
        bool Raises;
        const char* Count;
    } cases[] = {{eaFail, true, "1"}, {eaAbort, false, "1"}, {eaContinue, false, "2"}};
    for (const auto& c : cases) {
        TGatewayFolder f("dBaseIII");
        f.Connect();
        f.Exec("CREATE TABLE T (N NUMERIC(3,0))");
        TDacScript s(&f.Connection);
        s.SetSQL(text);
        int calls = 0;
        // The handler sees the failing statement and its error, and it chooses what the script
        // does next by setting a.
        s.OnError = [&](TDacScript&, const std::string& stmt, const std::exception& e, TDacErrorAction& a) {
            ++calls;
            EXPECT_NE(stmt.find("NOPE"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos) << e.what();
            a = c.Action;
        };
        std::string err = ErrorOf([&] { s.Execute(); });
        EXPECT_EQ(!err.empty(), c.Raises) << err;
        // Exactly one statement fails in every case, so the handler runs once.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{c.Count}}));
    }
}

TEST(DBFGateway, SelfJoinAndSubqueryKeepEachScanApart) {
    TGatewayFolder f("dBaseIII");
    f.Connect();
    f.Exec("CREATE TABLE T (N NUMERIC(3,0))");
    for (int i = 1; i <= 4; ++i)
        f.Exec("INSERT INTO T VALUES (" + std::to_string(i) + ")");
    // Aliases a and b scan T independently. Each a.N pairs with the b.N one higher, and 4 has no
    // partner.
    EXPECT_EQ(f.Rows("SELECT a.N, b.N FROM T a, T b WHERE b.N = a.N + 1 ORDER BY a.N"),
              (TRows{{"1", "2"}, {"2", "3"}, {"3", "4"}}));
    // The subquery yields 2, the smallest N above 1, so the outer query keeps 3 and 4.
    EXPECT_EQ(f.Rows("SELECT N FROM T WHERE N > (SELECT min(N) FROM T WHERE N > 1)"), (TRows{{"3"}, {"4"}}));
    EXPECT_EQ(f.Exec("DELETE FROM T WHERE N IN (SELECT N FROM T WHERE N >= 3)"), 2);
    EXPECT_EQ(f.Rows("SELECT N FROM T"), (TRows{{"1"}, {"2"}}));
    // rowid 2 is the second record, which survived the DELETE.
    EXPECT_EQ(f.Rows("SELECT N FROM T WHERE rowid = 2"), (TRows{{"2"}}));
    EXPECT_TRUE(f.Rows("SELECT N FROM T WHERE rowid = 3").empty()); // deleted
}

TEST(DBFGateway, FilesAreCompleteAfterEveryStatementAndCommit) {
    TGatewayFolder f("dBaseIII");
    f.Connect();
    f.Exec("CREATE TABLE T (N NUMERIC(3,0))");
    // Outside a transaction each statement ends on disk, header included.
    f.Exec("INSERT INTO T VALUES (1)");
    f.Exec("INSERT INTO T VALUES (2)");
    std::string b = f.Bytes("T.DBF");
    EXPECT_EQ(RecordCountOf(b), 2u);
    // The file ends with the end-of-file byte 0x1A after each statement, not only on close.
    EXPECT_EQ(b.back(), '\x1A');

    // A table created inside a transaction stays declared when the
    // transaction is rolled back (table files are not part of it).
    f.Connection.StartTransaction();
    f.Exec("CREATE TABLE U (N NUMERIC(3,0))");
    f.Exec("INSERT INTO T VALUES (3)");
    f.Connection.Rollback();
    // U exists after the rollback and is empty.
    EXPECT_EQ(f.Rows("SELECT count(*) FROM U"), (TRows{{"0"}}));
    // The query rows after rollback show only 1 and 2.
    EXPECT_EQ(f.Rows("SELECT N FROM T"), (TRows{{"1"}, {"2"}}));

    // Disconnecting releases the files; the next connect sees everything.
    f.Connection.Disconnect();
    {
        auto t = OpenDBFTable(f.Folder, "T");
        // Opened directly by the engine after disconnecting, the file holds three records.
        EXPECT_EQ(t->GetRecordCount(), 3);
    }
    f.Connect();
    // After reconnecting, the gateway again returns only 1 and 2.
    EXPECT_EQ(f.Rows("SELECT N FROM T"), (TRows{{"1"}, {"2"}}));
}

TEST(DBFGateway, MalformedStatementsFailCleanly) {
    // Every prefix of a few DBF-only statements: recognised, declined or a
    // parser message, never anything else.
    const char* statements[] = {
        "CREATE TABLE \"a b\" (X NUMERIC(10,2) NOT NULL DEFAULT -1, Y CHAR(3) PRIMARY KEY, CONSTRAINT c "
        "UNIQUE (X DESC), CHECK ((X > 0)), FOREIGN KEY (Y) REFERENCES z(w))",
        "ALTER TABLE T ADD COLUMN C NUMERIC(5, 2) NOT NULL UNIQUE PRIMARY KEY DEFAULT 'x' NEXTVALUE 1 STEP 2",
        "CREATE INDEX IX ON T A",
        "DROP INDEX IX ON T",
        "PACK MEMO [T]",
        "drop table if exists 'T'",
    };
    TGatewayFolder f("dBaseVII");
    f.Connect();
    for (const char* full : statements) {
        std::string text = full;
        // n runs up to the full length, so the empty text and the complete statement are parsed
        // too.
        for (size_t n = 0; n <= text.size(); ++n) {
            std::string prefix = text.substr(0, n);
            TDBFStatement s;
            try {
                ParseDBFStatement(prefix, s);
            } catch (const Exception&) {
                // Any Exception, whether a refusal or a parser message, is an allowed outcome.
                continue;
            } catch (...) {
                // Any other exception type fails the test for that prefix.
                ADD_FAILURE() << "unexpected exception for: " << prefix;
            }
        }
    }
    // Unterminated quotes and comments reach the parser intact.
    EXPECT_EQ(ErrorOf([&] { f.Exec("CREATE INDEX \"IX ON T A"); }), "TableName expected");
    // The unclosed comment swallows the table name, and the parser reports the name as missing.
    EXPECT_EQ(ErrorOf([&] { f.Exec("ZAP /* T"); }), "TableName expected");
}

TEST(DBFGateway, RecordBytesReadLikeTheEngineReadsThem) {
    // Records as other writers leave them: text outside ASCII, blanks,
    // impossible dates, unknown logicals, numbers with odd padding.
    TGatewayFolder f("dBaseIII");
    {
        TTableMembers m;
        m.Add("C", "CHAR", 6).Add("N", "NUMERIC", 6, 2).Add("D", "DATE").Add("L", "LOGICAL");
        // C is 6 bytes, N is 6, D is 8 and L is 1. With the deletion flag, a record is 22 bytes: C
        // at 1, N at 7, D at 13, L at 21.
        auto t = NewDBFTable(dfdBaseIII, f.Folder, "T");
        t->CreateTable(f.Folder, "T", m);
        // Only C is given a value, and the remaining fields are left to the engine.
        t->InsertRecord({TVirtualValue::FromText("Grüße")});
        for (int i = 0; i < 3; ++i)
            t->InsertRecord({});
        t->Close();
    }
    std::string b = f.Bytes("T.DBF");
    const size_t at = static_cast<size_t>(DataOffsetOf(b)), len = 22;
    // Overwrites bytes of record rec at byte offset off inside the copied file image.
    auto put = [&](int rec, size_t off, const std::string& bytes) {
        b.replace(at + rec * len + off, bytes.size(), bytes);
    };
    put(0, 7, " 12.50");
    put(0, 13, "20240229");
    put(0, 21, "T");
    put(1, 1, "      ");
    // 30 February is no real date.
    put(1, 13, "20240230");
    put(1, 21, "?");
    put(2, 1, "ab    ");
    // The trailing blank after -1.5 fills the field's sixth byte.
    put(2, 7, " -1.5 ");
    put(2, 13, "00000000");
    put(2, 21, "n");
    put(3, 1, "x");
    put(3, 7, "+00007");
    put(3, 13, "19991231");
    put(3, 21, "Y");
    WriteFileBytes(f.Path("T.DBF"), b);
    f.Connect();
    // Blank text, a blank number, impossible or zero dates, and unknown logicals such as "?" read
    // as null. "n" and "Y" map to False and True, and " 12.50" and "+00007" read as the reals 12.5
    // and 7. " -1.5 " reads as null.
    EXPECT_EQ(f.Rows("SELECT C, N, D, L, typeof(N) FROM T"),
              (TRows{{"Grüße", "12.5", "2024-02-29", "True", "real"},
                     {"<null>", "<null>", "<null>", "<null>", "null"},
                     {"ab", "<null>", "<null>", "False", "null"},
                     {"x", "7", "1999-12-31", "True", "real"}}));
}

TEST(DBFGateway, EditedRowsGoBackByRowId) {
    // The grid of an SQL window edits a scrollable result and applies the
    // changes as UPDATE / INSERT / DELETE by row id.
    TGatewayFolder f("dBaseIII");
    f.Connect();
    f.Exec("CREATE TABLE T (N NUMERIC(3,0), S CHAR(8))");
    for (int i = 1; i <= 3; ++i)
        f.Exec("INSERT INTO T VALUES (" + std::to_string(i) + ", 's" + std::to_string(i) + "')");
    TDacQuery q(&f.Connection);
    q.SetSQL("SELECT N, S FROM T");
    // With cached updates, edits stay in the dataset until ApplyUpdates sends them.
    q.SetCachedUpdates(true);
    q.Open();
    ASSERT_TRUE(q.CanModify());
    // Next moves from the first row to the second, which is the one edited.
    q.Next();
    q.Edit();
    q.FieldByName("S").SetAsString("changed");
    q.Post();
    q.Next();
    // The third row is deleted, and Append then adds a new row.
    q.Delete();
    q.Append();
    q.FieldByName("N").SetAsInteger(4);
    q.FieldByName("S").SetAsString("new");
    q.Post();
    q.ApplyUpdates();
    q.Close();
    EXPECT_EQ(f.Rows("SELECT N, S FROM T"), (TRows{{"1", "s1"}, {"2", "changed"}, {"4", "new"}}));
    // Four records: the second was updated in place, the third carries a deletion mark, and the
    // appended row came last.
    EXPECT_EQ(DeletionMarks(f.Bytes("T.DBF")), "  * ");
}

TEST(DBFGateway, AutoincrementColumnsNumberNewRows) {
    TGatewayFolder f("dBaseVII");
    f.Connect();
    f.Exec("CREATE TABLE A (ID AUTOINC, N CHAR(2))");
    f.Exec("INSERT INTO A (N) VALUES ('x')");
    f.Exec("INSERT INTO A (N) VALUES ('y')");
    f.Exec("UPDATE A SET N = 'z' WHERE ID = 1");
    // The AUTOINC column numbered the two inserts 1 and 2, and the UPDATE found its row by that
    // value.
    EXPECT_EQ(f.Rows("SELECT ID, N FROM A"), (TRows{{"1", "z"}, {"2", "y"}}));
    TDacQuery q(&f.Connection);
    q.SetSQL("SELECT ID, N, PRAGMA_ROWS.cnt FROM A, (SELECT count(*) AS cnt FROM pragma_table_info('A')) AS "
             "PRAGMA_ROWS");
    q.Open();
    // The result columns keep their DBF types: autoincrement and fixed-length character.
    EXPECT_EQ(q.Fields(0).DataType(), ftAutoInc);
    EXPECT_EQ(q.Fields(1).DataType(), ftFixedChar);
    EXPECT_EQ(q.Fields(2).AsString(), "2");
}

TEST(DBFGateway, EngineErrorsReachTheCaller) {
    TGatewayFolder f("dBaseIII");
    f.Connect();
    f.Exec("CREATE TABLE T (D DATE)");
    std::string msg = ErrorOf([&] { f.Exec("INSERT INTO T VALUES ('not a date')"); });
    EXPECT_FALSE(msg.empty());
    // The failed insert left no row behind.
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{"0"}}));
}

} // namespace
} // namespace test
} // namespace velmora

// Exported with C linkage, this makes the DBF provider registered for the tests.
extern "C" void VelmoraTestRegisterClasses() {
    velmora::RegisterDBFProvider();
}
