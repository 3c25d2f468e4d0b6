// Appending, deleting, undo, pack, zap, drop, alter, table lists and search.
#include "DBFTestUtil.h"

#include "dbf/index/IndexTree.h"
#include "dbf/table/DBFData.h"
#include "dbf/table/DBFMemoFile.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Fixture over DbfTest with two helpers: Column flattens one column of a table into strings, and
// People builds a committed table of names with one memo per row.
class DBFOperationsTest : public DbfTest {
protected:
    // Values of column `col` of every record, "*" prefixed for deleted ones.
    static std::vector<std::string> Column(TDBFDBase& t, int col) {
        // Walks from First to Eof with the table's own cursor, so the cursor ends past the last
        // record; tests that edit afterwards call First again.
        std::vector<std::string> out;
        for (t.First(); !t.Eof(); t.Next()) {
            // A record that fails to read ends the list early instead of adding a stale value.
            if (!t.ReadRecord()) break;
            // Deleted records are kept and marked, so a test sees both the order and the flag; a
            // blank field reads as "" and a deleted blank one as "*".
            out.push_back((t.GetRecordDeleted() ? "*" : "") + t.GetFieldValue(col).AsText());
        }
        return out;
    }
    std::unique_ptr<TDBFDBase> People(TDBFFormat format, const std::string& name,
                                      std::initializer_list<const char*> rows) {
        // NAME holds up to 8 characters and NOTE is a memo, so every row also puts a block in the
        // memo file.
        TTableMembers m;
        m.Add("NAME", "CHAR", 8).Add("NOTE", "MEMO");
        auto t = Create(format, name, m);
        for (auto r : rows)
            t->InsertRecord({Text(r), Text(std::string("note of ") + r)});
        // Commit writes the pending rows; without it the record count on disk would still read 0,
        // as AppendsReachTheFileOnlyAtCommit shows.
        t->Commit();
        return t;
    }
    using V = std::vector<std::string>;
};

TEST_F(DBFOperationsTest, AppendDeleteAndAppendAgain) {
    auto t = People(dfdBaseIII, "P", {"ann"});
    std::string bytes = File("P.DBF");
    int off = t->DataOffset();
    // With one record the file is the header of DataOffset bytes, one record of RecordLength bytes
    // and one closing byte.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(off + t->RecordLength() + 1));
    // The first byte of a record is its deletion flag, and a space marks a live record.
    EXPECT_EQ(bytes[off], ' ');
    EXPECT_EQ(bytes.back(), '\x1A');
    // Header bytes 4 to 7 carry the record count, low byte first, so one record reads 1, 0, 0, 0.
    EXPECT_EQ(bytes.substr(4, 4), Bytes({1, 0, 0, 0}));

    t->First();
    // Deletes ann, which First made current; the insert that follows appends a new record instead
    // of reusing ann's slot.
    t->SetRecordDeleted(true);
    t->InsertRecord({Text("bob"), Null()});
    t->Close();
    // Reopening after Close checks what reached the file, not what sits in the buffers.
    t = OpenDBFTable(Dir, "P");
    EXPECT_EQ(t->GetRecordCount(), 2);
    EXPECT_EQ(Column(*t, 0), (V{"*ann", "bob"}));
}

TEST_F(DBFOperationsTest, ReadingLeavesTheFileUntouched) {
    People(dfdBaseIII, "RO", {"ann"})->Close();
    // The modification time is set far in the past, so any write during open, read or close would
    // show as a new time.
    struct utimbuf old {
        1000000000, 1000000000
    };
    ASSERT_EQ(utime(Path("RO.DBF").c_str(), &old), 0);
    auto t = OpenDBFTable(Dir, "RO");
    // Reading the memo column makes the read go through the memo file as well as the table.
    EXPECT_EQ(Column(*t, 1), (V{"note of ann"}));
    t->Close();
    struct stat st {};
    ASSERT_EQ(stat(Path("RO.DBF").c_str(), &st), 0);
    // The time is unchanged, so opening, reading and Close wrote nothing to the table file.
    EXPECT_EQ(st.st_mtime, 1000000000);
}

TEST_F(DBFOperationsTest, AppendsReachTheFileOnlyAtCommit) {
    auto t = People(dfdBaseIII, "C", {});
    t->InsertRecord({Text("ann"), Null()});
    // The insert is still pending, so the count on disk reads 0.
    EXPECT_EQ(File("C.DBF").substr(4, 4), Bytes({0, 0, 0, 0}));
    // Reading goes through the pending records.
    EXPECT_EQ(Column(*t, 0), (V{"ann"}));
    t->Commit();
    EXPECT_EQ(File("C.DBF").substr(4, 4), Bytes({1, 0, 0, 0}));
}

TEST_F(DBFOperationsTest, RollbackUndoesInsertsEditsAndDeletes) {
    auto t = People(dfdBaseVII, "U", {"ann", "bob"});
    // Everything from here to the rollback is undone together.
    t->StartTransaction();
    t->InsertRecord({Text("cid"), Null()});
    t->InsertRecord({Text("dan"), Null()});
    t->First();
    t->EditRecord({Text("anna"), Text("new note")});
    t->Next();
    // Next made bob, the second record, current.
    t->SetRecordDeleted(true);
    EXPECT_EQ(Column(*t, 0), (V{"anna", "*bob", "cid", "dan"}));
    // Rollback restores ann's name and memo and bob's flag; the two inserted records stay in the
    // file as deleted records, so the count remains 4.
    t->RollbackTransaction();
    EXPECT_EQ(t->GetRecordCount(), 4);
    EXPECT_EQ(Column(*t, 0), (V{"ann", "bob", "*cid", "*dan"}));
    EXPECT_EQ(Column(*t, 1)[0], "note of ann");
    // Drops the saved undo data once the rollback has used it.
    t->ClearTransactionData();
}

TEST_F(DBFOperationsTest, PackKeepsLiveRecordsAndTheirMemos) {
    // The same steps run across five formats, each with its own memo layout.
    for (TDBFFormat format : {dfdBaseIII, dfdBaseVII, dfFoxPro2, dfVisualFoxPro, dfHiPerSix}) {
        std::string name = "PK" + DBFFormatName(format);
        auto t = People(format, name, {"ann", "bob", "cid"});
        // SetRecno counts from 0, so 1 is bob.
        t->SetRecno(1);
        t->SetRecordDeleted(true);
        t->First();
        t->EditRecord({Text("ann"), Text("changed")}); // leaves a dead block behind
        // The memo file's next free block before packing, already raised by the edit above.
        uint32_t before = t->Memo()->NextBlock();
        // Packing drops bob and rewrites the memo file with only the live blocks, so the next free
        // block falls below the value taken before.
        t->PackTable(true, true);
        EXPECT_EQ(t->GetRecordCount(), 2) << name;
        EXPECT_EQ(Column(*t, 0), (V{"ann", "cid"})) << name;
        EXPECT_EQ(Column(*t, 1), (V{"changed", "note of cid"})) << name;
        EXPECT_LT(t->Memo()->NextBlock(), before) << name;
        t->Close();
        // None of the pack's temporary files remains once the table is closed.
        for (const char* temp : {".PKM", ".PACK.TMP", ".PACK.NEW"})
            EXPECT_FALSE(DbfFileExists(Path(name + temp))) << name << temp;
        std::string bytes = File(name + ".DBF");
        auto r = OpenDBFTable(Dir, name);
        // Two records remain: header, two records and the closing byte.
        EXPECT_EQ(bytes.size(), static_cast<size_t>(r->DataOffset() + 2 * r->RecordLength() + 1)) << name;
        EXPECT_EQ(Column(*r, 1), (V{"changed", "note of cid"})) << name;
    }
}

// A pack killed at any step leaves the old files or the new ones. The files
// of each step are made here as the pack makes them: the new table and memo file
// come from packing a copy of the table elsewhere, the table's index flag
// down as the pack writes it.
TEST_F(DBFOperationsTest, PackKilledAtEachStepLeavesTheOldOrTheNewFiles) {
    namespace fs = std::filesystem;
    // Both formats are built with an index, so the test can follow the index flag and the reindex.
    for (TDBFFormat format : {dfdBaseIV, dfFoxPro2}) {
        const std::string memoExt = format == dfdBaseIV ? ".DBT" : ".FPT";
        const std::string indexExt = format == dfdBaseIV ? ".MDX" : ".CDX";
        TTableMembers m;
        m.Add("NAME", "CHAR", 8).Add("NOTE", "MEMO");
        // A primary key on NAME makes CreateTable write an index file too.
        m.Constraints.push_back({ctPrimaryKey, "pk", {{0, false}}});
        {
            auto t = Create(format, "OLD", m);
            for (const char* name : {"ann", "bob", "cid"})
                t->InsertRecord({Text(name), Text(std::string("note of ") + name)});
            t->Commit();
            // Bob is deleted and the table closed unpacked, so OLD holds the state before any
            // pack.
            t->SetRecno(1);
            t->SetRecordDeleted(true);
            t->Close();
        }
        // Packing a copy in another directory gives the exact files a finished pack leaves,
        // without touching OLD.
        const std::string packed = MakeTempDir("dbf-packed");
        for (const std::string& ext : std::vector<std::string>{".DBF", memoExt, indexExt})
            fs::copy_file(Path("OLD" + ext), packed + "/OLD" + ext);
        OpenDBFTable(packed, "OLD")->PackTable(true, true);
        std::string newTable = ReadFileBytes(packed + "/OLD.DBF");
        // Clearing bit 0 of header byte 28 lowers the index flag, giving the table file as the
        // pack writes it before any reindex.
        newTable[28] = static_cast<char>(newTable[28] & ~0x01);
        const std::string newMemo = ReadFileBytes(packed + "/OLD" + memoExt);

        // Each step lists the files present when the pack dies there; Finished says whether the
        // new table and memo are whole, which decides whether opening keeps the old data or
        // completes the swap.
        const struct Step {
            const char* Name;
            bool Finished; // the new files are complete
            std::vector<std::pair<std::string, std::string>> Files;
        } steps[] = {
            {"writing", false, {{".PACK.TMP", newTable.substr(0, 100)}, {".PKM", newMemo.substr(0, 600)}}},
            {"complete", true, {{".PACK.NEW", newTable}, {".PKM", newMemo}}},
            {"memo renamed", true, {{".PACK.NEW", newTable}, {memoExt, newMemo}}},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(DBFFormatName(format) + " " + step.Name);
            // The name joins the format number and the step's index, so every step of every format
            // gets files of its own.
            const std::string name = "T" + std::to_string(format) + std::to_string(&step - steps);
            // Each step starts from the old table, memo and index, then writes that step's
            // leftovers over or beside them.
            for (const std::string& ext : std::vector<std::string>{".DBF", memoExt, indexExt})
                fs::copy_file(Path("OLD" + ext), Path(name + ext));
            for (const auto& [ext, bytes] : step.Files)
                WriteFileBytes(Path(name + ext), bytes);
            // Opening the table is what must settle the leftover files.
            auto t = OpenDBFTable(Dir, name);
            // A finished step must open with the packed data and with the temporary files
            // consumed.
            if (step.Finished) {
                EXPECT_EQ(Column(*t, 0), (V{"ann", "cid"}));
                EXPECT_EQ(Column(*t, 1), (V{"note of ann", "note of cid"}));
                // The index flag stays down after the swap, so no index is attached until
                // ReindexTable builds one and sets bit 0 of byte 28 again.
                EXPECT_EQ(t->IndexFile(), nullptr); // its flag is down until REINDEX
                EXPECT_FALSE(DbfFileExists(Path(name + ".PACK.NEW")));
                EXPECT_FALSE(DbfFileExists(Path(name + ".PKM")));
                t->ReindexTable();
                ASSERT_NE(t->IndexFile(), nullptr);
                EXPECT_EQ(t->HeaderBytes()[28] & 0x01, 1);
            } else {
                // An unfinished step keeps the old data, deleted bob included, and the old index
                // stays attached.
                EXPECT_EQ(Column(*t, 0), (V{"ann", "*bob", "cid"}));
                EXPECT_EQ(Column(*t, 1), (V{"note of ann", "*note of bob", "note of cid"}));
                ASSERT_NE(t->IndexFile(), nullptr);
                // The next pack writes over what the killed one left.
                t->PackTable(true, true);
                EXPECT_EQ(Column(*t, 1), (V{"note of ann", "note of cid"}));
                EXPECT_FALSE(DbfFileExists(Path(name + ".PACK.TMP")));
            }
            // In both branches the first tag of the index must now hold the two live records,
            // numbered 1 and 2.
            std::vector<int> keys;
            t->IndexFile()->Tree()->WalkTag(
                0, [&](const std::string&, uint32_t recNo) { keys.push_back(static_cast<int>(recNo)); });
            EXPECT_EQ(keys, (std::vector<int>{1, 2}));
        }
    }
}

TEST_F(DBFOperationsTest, ZapEmptiesTableAndMemo) {
    auto d = People(dfdBaseIII, "ZD", {"ann", "bob"});
    // ZapTable removes every record and empties the memo file.
    d->ZapTable();
    d->Close();
    auto v = People(dfVisualFoxPro, "ZV", {"ann", "bob"});
    // The data offset is kept before the zap to compare with the file size afterwards.
    int vOffset = v->DataOffset();
    v->ZapTable();
    // After the zap the Visual FoxPro memo's next free block is back at 8.
    EXPECT_EQ(v->Memo()->NextBlock(), 8u);
    v->Close();
    auto r = OpenDBFTable(Dir, "ZD");
    // The dBase III table keeps only its header and the closing byte, and its memo file shrinks to
    // 512 bytes.
    EXPECT_EQ(File("ZD.DBF").size(), static_cast<size_t>(r->DataOffset() + 1));
    EXPECT_EQ(File("ZD.DBT").size(), 512u);
    // The Visual FoxPro table ends right after its header, with no closing byte.
    EXPECT_EQ(File("ZV.DBF").size(), static_cast<size_t>(vOffset));
    r = OpenDBFTable(Dir, "ZV");
    EXPECT_EQ(r->GetRecordCount(), 0);
    // The emptied memo file still takes new blocks after reopening.
    r->InsertRecord({Text("new"), Text("memo")});
    EXPECT_EQ(Column(*r, 1), (V{"memo"}));
}

TEST_F(DBFOperationsTest, DropRemovesAllFiles) {
    People(dfFoxPro2, "DR", {"ann"})->DropTable();
    EXPECT_FALSE(DbfFileExists(Path("DR.DBF")));
    EXPECT_FALSE(DbfFileExists(Path("DR.FPT")));
    // Dropping a closed table and files that are already gone is fine.
    auto t = NewDBFTable(dfFoxPro2, Dir, "DR");
    EXPECT_EQ(ErrorOf([&] { t->DropTable(); }), "");
}

TEST_F(DBFOperationsTest, AlterAddDropAndChangeColumns) {
    auto t = People(dfdBaseVII, "AL", {"ann", "bob"});
    t->SetRecno(1);
    // Bob is deleted before the alters, so each step also shows what happens to a deleted record.
    t->SetRecordDeleted(true);
    TTableMembers add;
    add.Add("AGE", "NUMERIC", 3);
    // Adding a column rewrites every record with the new field blank.
    t->AlterTableAddField(add);
    ASSERT_EQ(t->FieldCount(), 3);
    EXPECT_EQ(t->GetRecordCount(), 2);
    EXPECT_EQ(Column(*t, 0), (V{"ann", "*bob"})); // deleted records keep their place
    EXPECT_EQ(Column(*t, 2), (V{"", "*"}));
    EXPECT_EQ(Column(*t, 1), (V{"note of ann", "*note of bob"}));
    // A second add of the same name is refused and named in the message.
    EXPECT_EQ(ErrorOf([&] { t->AlterTableAddField(add); }), "Field AGE already exists");

    TTableMembers change;
    change.Add("NAME", "CHAR", 2);
    // Narrowing NAME to 2 characters cuts the stored values: ann becomes an.
    t->AlterTableAlterField(change);
    EXPECT_EQ(t->Field(0).Length, 2);
    EXPECT_EQ(Column(*t, 0), (V{"an", "*bo"}));

    TTableMembers toNumber;
    toNumber.Add("AGE", "INTEGER");
    t->First();
    // The record now has three fields, so the edit passes three values.
    t->EditRecord({Text("an"), Text("note of ann"), Int(42)});
    // Changing AGE to INTEGER converts each value: 42 stays 42 and bob's blank becomes 0.
    t->AlterTableAlterField(toNumber);
    EXPECT_EQ(t->Field(2).Type, 'I');
    EXPECT_EQ(Column(*t, 2), (V{"42", "*0"}));

    TTableMembers drop;
    drop.Add("NOTE", "MEMO");
    // NOTE is the only memo column, so dropping it removes the memo file too.
    t->AlterTableDropField(drop);
    EXPECT_EQ(t->FieldCount(), 2);
    EXPECT_FALSE(t->HasMemo());
    EXPECT_FALSE(DbfFileExists(Path("AL.DBT")));
    EXPECT_EQ(ErrorOf([&] { t->AlterTableDropField(drop); }), "Field NOTE not found");
    TTableMembers two;
    two.Add("A", "CHAR", 1).Add("B", "CHAR", 1);
    // Only the first 44 characters of the message are compared.
    EXPECT_EQ(ErrorOf([&] { t->AlterTableDropField(two); }).substr(0, 44),
              "Error: Members.Columns length 2 isntead of 1");

    // Adding a memo column brings the memo file back.
    TTableMembers memo;
    memo.Add("NOTE2", "MEMO");
    t->AlterTableAddField(memo);
    EXPECT_TRUE(t->HasMemo());
    EXPECT_EQ(static_cast<uint8_t>(t->HeaderBytes()[0]), 0x8C);
    t->First();
    // The fields are now NAME, AGE and NOTE2, so NOTE2 takes the third value.
    t->EditRecord({Text("an"), Int(42), Text("back")});
    EXPECT_EQ(Column(*t, 2), (V{"back", "*"}));
    t->AlterTableDropField(memo);

    // A conversion that cannot be done leaves the table as it was.
    TTableMembers toDate;
    // "an" is not a date, so the conversion fails on the first record.
    toDate.Add("NAME", "DATE");
    EXPECT_EQ(ErrorOf([&] { t->AlterTableAlterField(toDate); }), "Invalid date value 'an' for field NAME");
    EXPECT_EQ(t->Field(0).Type, 'C');
    // The failed alter leaves no temporary table behind.
    EXPECT_FALSE(DbfFileExists(Path("AL.TMP.DBF")));
    t->Close();
    // Reopened from disk, the names are those from before the failed alter.
    EXPECT_EQ(Column(*OpenDBFTable(Dir, "AL"), 0), (V{"an", "*bo"}));
}

TEST_F(DBFOperationsTest, VisualFoxProNullFlagsFollowAlter) {
    TTableMembers m;
    // The fifth argument marks B as not null, so B gets no null bit; A keeps the default and is
    // nullable.
    m.Add("A", "INTEGER").Add("B", "CHAR", 3, -1, true);
    auto t = Create(dfVisualFoxPro, "VA", m);
    t->InsertRecord({Null(), Text("x")});
    t->InsertRecord({Int(5), Text("y")});
    TTableMembers add;
    add.Add("C", "VARCHAR", 5);
    // Adding the VARCHAR C also brings a hidden _NullFlags field after it, making four fields.
    t->AlterTableAddField(add);
    ASSERT_EQ(t->FieldCount(), 4);
    EXPECT_EQ(t->GetFieldName(3), "_NullFlags");
    // Row 1's null A reads as "" and row 2's as 5.
    EXPECT_EQ(Column(*t, 0), (V{"", "5"}));
    t->First();
    t->ReadRecord();
    EXPECT_TRUE(t->GetFieldNull(0));
    // The added column reads blank for records written before it existed.
    EXPECT_EQ(t->GetFieldValue(2).AsText(), "");

    TTableMembers dropA, dropC;
    dropA.Add("A", "INTEGER");
    dropC.Add("C", "VARCHAR", 5);
    // C still needs a flag after A is gone, so _NullFlags stays last.
    t->AlterTableDropField(dropA);
    EXPECT_EQ(t->GetFieldName(t->FieldCount() - 1), "_NullFlags");
    t->AlterTableDropField(dropC);
    // No nullable or variable-length column remains: no null flags either.
    EXPECT_EQ(t->FieldCount(), 1);
    // B's values survive both drops.
    EXPECT_EQ(Column(*t, 0), (V{"x", "y"}));
}

TEST_F(DBFOperationsTest, HeaderCountingTooManyRecordsIsRepaired) {
    auto t = People(dfdBaseIII, "RP", {"ann", "bob"});
    t->Close();
    std::string bytes = File("RP.DBF");
    // The header now claims five records while the file holds two.
    bytes[4] = 5;
    WriteFileBytes(Path("RP.DBF"), bytes);
    t = OpenDBFTable(Dir, "RP");
    // Opening counts only the records the file really holds.
    EXPECT_EQ(t->GetRecordCount(), 2);
    EXPECT_EQ(Column(*t, 0), (V{"ann", "bob"}));
    t->Close();
    // Close writes the repaired count back into the header.
    EXPECT_EQ(File("RP.DBF")[4], 2);
    // Without the end-of-file byte too.
    bytes = File("RP.DBF");
    bytes[4] = 9;
    // The closing byte is cut off as well, and the count still comes out as 2.
    WriteFileBytes(Path("RP.DBF"), bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(OpenDBFTable(Dir, "RP")->GetRecordCount(), 2);
    // The file is restored with its closing byte, its header still claiming 9, for the next step.
    WriteFileBytes(Path("RP.DBF"), bytes);

    // A record cut in the middle is damage, not a repair: the whole records
    // read, nothing is written (an append would fill the gap with blanks).
    bytes = File("RP.DBF");
    bytes[4] = 3;
    // The header claims three records and the file ends three bytes into the third.
    WriteFileBytes(Path("RP.DBF"), bytes.substr(0, bytes.size() - 1) + "xyz");
    t = OpenDBFTable(Dir, "RP");
    // Only the two whole records are read.
    EXPECT_EQ(Column(*t, 0), (V{"ann", "bob"}));
    EXPECT_EQ(ErrorOf([&] { t->InsertRecord({Text("cid")}); }),
              "Table " + Path("RP.DBF") +
                  " is damaged: the file ends inside record 3 of the 3 its header counts; "
                  "it is not written");
    t->Close();
    // The file is byte for byte as written, so neither the refused insert nor Close changed it.
    EXPECT_EQ(File("RP.DBF"), bytes.substr(0, bytes.size() - 1) + "xyz");
}

TEST_F(DBFOperationsTest, DataSearchAndTransactions) {
    TTableMembers m;
    m.Add("NAME", "CHAR", 8).Add("QTY", "NUMERIC", 5, 1).Add("DAY", "DATE");
    auto t = Create(dfdBaseIV, "S", m);
    t->InsertRecord({Text("ann"), Float(1.5), Text("2018-01-01")});
    // A blank name, used below to compare blank and null.
    t->InsertRecord({Text(""), Float(10), Text("2018-02-01")});
    t->InsertRecord({Text("cid"), Float(2), Null()});
    t->InsertRecord({Text("dan"), Float(3), Text("2018-03-01")});
    // SetRecno(3) selects dan, the fourth record, so dan is deleted and no filtered read returns
    // him.
    t->SetRecno(3);
    t->SetRecordDeleted(true);
    t->Close();

    // The table is opened through TDBFData asking for dBase VII, but the format reported comes
    // from the file.
    TDBFData data(Dir, dfdBaseVII, "S");
    EXPECT_EQ(data.File()->DBFFormat(), dfdBaseIII); // without a memo the version byte is 0x03
    auto fields = data.DescribeFields();
    ASSERT_EQ(fields.size(), 3u);
    // NUMERIC(5,1) is described as a double of length 5.
    EXPECT_EQ(fields[1].DataKind, dkDouble);
    EXPECT_EQ(fields[1].Length, 5);
    EXPECT_EQ(fields[2].DbfType, dbfDate);

    // Opens with the given filter and collects NAME of each record it yields; deleted records are
    // skipped.
    auto names = [&](std::vector<TDBFFilterCondition> filter) {
        std::vector<std::string> out;
        for (data.Open(filter); !data.Eof(); data.Next())
            out.push_back(data.GetFieldValue(0).AsText());
        return out;
    };
    EXPECT_EQ(names({}), (V{"ann", "", "cid"}));
    // QTY above 1.5 keeps the blank name (10) and cid (2) but not ann (1.5).
    EXPECT_EQ(names({{1, coGreater, Float(1.5)}}), (V{"", "cid"}));
    // Conditions are joined with and, and both the Int and the text compare as numbers: 2 >= 2 and
    // 2 < 10 keep cid, while 10 fails the second test.
    EXPECT_EQ(names({{1, coGreaterEqual, Int(2)}, {1, coLess, Text("10")}}), (V{"cid"}));
    EXPECT_EQ(names({{0, coEqual, Null()}}), (V{""})); // blank text equals null
    // Text of only spaces matches the blank name as well.
    EXPECT_EQ(names({{0, coEqual, Text("  ")}}), (V{""}));
    // Dates compare with ISO text: 2018-01-01 is before 2018-01-15, and cid's null date is not
    // counted as less.
    EXPECT_EQ(names({{2, coLess, Text("2018-01-15")}}), (V{"ann"}));
    // Not equal does keep cid, whose null date differs from the given day.
    EXPECT_EQ(names({{2, coNotEqual, Text("2018-01-01")}}), (V{"", "cid"}));
    // coOther applies no test, so every live record passes.
    EXPECT_EQ(names({{0, coOther, Text("zzz")}}), (V{"ann", "", "cid"}));

    EXPECT_EQ(data.PrepareConstraints({}), 30);
    EXPECT_EQ(data.PrepareConstraints({-1, 0, 2}), 21);

    // Bookmarks are record numbers from 1, so cid is 3.
    data.Open({{0, coEqual, Text("cid")}});
    EXPECT_EQ(data.GetBookmark(), 3);
    data.GotoBookmark(1);
    EXPECT_EQ(data.GetFieldValue(0).AsText(), "ann");

    data.StartTransactionNoSQLite();
    data.InsertRecord({Text("eve"), Int(1), Null()});
    data.GotoBookmark(1);
    data.DeleteRecord();
    // The rollback undoes the delete of ann; eve's insert leaves a fifth record that the filtered
    // read does not return, so the count is 5.
    data.RollbackNoSQLite();
    EXPECT_FALSE(data.InTransaction());
    EXPECT_EQ(names({}), (V{"ann", "", "cid"}));
    EXPECT_EQ(data.GetRecordCount(), 5);
    data.Close();

    // A copy with a lowercase extension counts as a table, while a text file and a directory named
    // like a table do not.
    WriteFileBytes(Path("other.dbf"), File("S.DBF"));
    WriteFileBytes(Path("notes.txt"), "x");
    std::filesystem::create_directory(Path("dir.dbf"));
    std::vector<std::string> list;
    TDBFDatabase(Dir).GetTableNames(list);
    // Sorted so the check does not depend on the order GetTableNames returns.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (V{"S.DBF", "other.dbf"}));
}

} // namespace
