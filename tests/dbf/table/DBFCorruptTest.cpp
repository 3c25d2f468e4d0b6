// Damaged table files give clear messages instead of crashes.
#include "DBFTestUtil.h"

using namespace velmora;
using namespace velmora::test;

namespace {

class DBFCorruptTest : public DbfTest {
protected:
    // A good three-column dBase III table with one record, as bytes.
    std::string Good() {
        TTableMembers m;
        m.Add("A", "CHAR", 4).Add("B", "NUMERIC", 3).Add("M", "MEMO");
        auto t = Create(dfdBaseIII, "G", m);
        t->InsertRecord({Text("abc"), Int(7), Text("memo")});
        t->Close();
        return File("G.DBF");
    }
    std::string OpenError(const std::string& bytes) {
        WriteFileBytes(Path("X.DBF"), bytes);
        if (DbfFileExists(Path("G.DBT"))) WriteFileBytes(Path("X.DBT"), File("G.DBT"));
        return ErrorOf([&] {
            auto t = OpenDBFTable(Dir, "X");
            for (t->First(); !t->Eof(); t->Next())
                if (t->ReadRecord())
                    for (int i = 0; i < t->FieldCount(); ++i)
                        t->GetFieldValue(i);
        });
    }
    static std::string Patched(std::string s, size_t at, std::initializer_list<int> bytes) {
        for (int b : bytes)
            s[at++] = static_cast<char>(b);
        return s;
    }
};

TEST_F(DBFCorruptTest, DamagedHeadersAndDescriptors) {
    std::string good = Good();
    EXPECT_EQ(OpenError(good), "");
    EXPECT_EQ(OpenError(good.substr(0, 20)), "Error: FileStream.Size 20, readed 20");
    EXPECT_EQ(OpenError(Patched(good, 10, {0, 0})).substr(0, 15), "recLen <> 0 (DB");
    EXPECT_EQ(OpenError(Patched(good, 8, {10, 0})),
              "Table " + Path("X.DBF") + ": header length 10 is shorter than the header");
    EXPECT_EQ(OpenError(Patched(good, 32 + 11, {'X'})), "Feild type X not allowed for table type dfdBaseIII");
    EXPECT_EQ(OpenError(Patched(good, 32 + 11, {'I'})), "Feild type I not allowed for table type dfdBaseIII");
    EXPECT_EQ(OpenError(Patched(good, 32 + 16, {0})).substr(0, 35), "Field type \"C\" size 0 mismatch (DBF");
    EXPECT_EQ(OpenError(Patched(good, 10, {5, 0})),
              "Table " + Path("X.DBF") +
                  ": field B lies outside the record (offset 5, length 3, record length 5)");
    EXPECT_EQ(OpenError(Patched(good, 4, {0, 0, 0, 0x80})),
              "Table " + Path("X.DBF") + ": record count -2147483648 is not valid");
}

TEST_F(DBFCorruptTest, VisualFoxProFieldOffsetOutsideTheRecord) {
    TTableMembers m;
    m.Add("A", "CHAR", 4).Add("B", "DOUBLE");
    Create(dfVisualFoxPro, "VO", m)->Close();
    std::string bytes = File("VO.DBF");
    bytes = Patched(bytes, 32 + 32 + 12, {0xFE, 0xFF, 0xFF, 0x7F});
    WriteFileBytes(Path("X.DBF"), bytes);
    EXPECT_EQ(ErrorOf([&] { OpenDBFTable(Dir, "X"); }),
              "Table " + Path("X.DBF") +
                  ": field B lies outside the record (offset 2147483646, length 8, record length 14)");
}

TEST_F(DBFCorruptTest, DamagedRecordsAndMemoReferences) {
    std::string good = Good();
    int off = static_cast<uint8_t>(good[8]) | (static_cast<uint8_t>(good[9]) << 8);
    // A memo reference into nowhere is an error, not a crash; bad numbers,
    // dates and references read as no value.
    EXPECT_NE(OpenError(Patched(good, off + 1 + 4 + 3 + 8, {'9'})), "");
    EXPECT_EQ(OpenError(Patched(good, off + 1 + 4 + 3, {'x'})), "");
    // Text padded with zero bytes by another writer reads like space padding.
    WriteFileBytes(Path("Z.DBF"), Patched(Patched(good, 0, {0x03}), off + 1 + 3, {0}));
    auto z = OpenDBFTable(Dir, "Z");
    z->First();
    ASSERT_TRUE(z->ReadRecord());
    EXPECT_EQ(z->GetFieldValue(0).AsText(), "abc");
    WriteFileBytes(Path("Z2.DBF"), Patched(Patched(good, 0, {0x03}), off + 1, {0, 0, 0, 0}));
    auto z2 = OpenDBFTable(Dir, "Z2");
    z2->First();
    ASSERT_TRUE(z2->ReadRecord());
    EXPECT_TRUE(z2->GetFieldNull(0));

    std::string noMemo = Patched(good, 0, {0x03});
    WriteFileBytes(Path("N.DBF"), noMemo);
    auto t = OpenDBFTable(Dir, "N");
    t->First();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_EQ(ErrorOf([&] { t->GetFieldValue(2); }),
              "Field M refers to a memo, but table " + Path("N.DBF") + " has no memo file");
}

TEST_F(DBFCorruptTest, MissingMemoFileIsNamed) {
    std::string good = Good();
    WriteFileBytes(Path("Y.DBF"), good);
    std::string err = ErrorOf([&] { OpenDBFTable(Dir, "Y"); });
    EXPECT_NE(err.find("Y.DBT"), std::string::npos) << err;
}

// A table whose header disagrees with its file is read as far as its
// records are whole and never written: an append would write past data that
// is there (header length), write records of a length nobody reads back
// (record length) or fill a gap with blank rows (a file cut inside a record).
TEST_F(DBFCorruptTest, InconsistentHeadersAreReadButNotWritten) {
    TTableMembers m;
    m.Add("A", "CHAR", 4).Add("B", "NUMERIC", 3);
    auto t = Create(dfdBaseIII, "G6", m);
    for (int i = 0; i < 6; ++i)
        t->InsertRecord({Text("r" + std::to_string(i)), Int(i)});
    t->Close();
    const std::string good = File("G6.DBF");
    struct Case {
        std::string Bytes;
        int Readable;
        std::string Why;
    };
    const Case cases[] = {
        {Patched(good, 8, {0xFF, 0xFF}), 0,
         "its header length 65535 lies past the end of the file (" + std::to_string(good.size()) + " bytes)"},
        {Patched(good, 10, {0xFF, 0xFF}), 0, "its record length 65535 is not the 8 bytes of its fields"},
        {good.substr(0, good.size() - 5), 5, "the file ends inside record 6 of the 6 its header counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        WriteFileBytes(Path("X.DBF"), c.Bytes);
        auto x = OpenDBFTable(Dir, "X");
        int n = 0;
        for (x->First(); !x->Eof(); x->Next(), ++n) {
            ASSERT_TRUE(x->ReadRecord());
            EXPECT_EQ(x->GetFieldValue(0).AsText(), "r" + std::to_string(n));
        }
        EXPECT_EQ(n, c.Readable);
        const std::string refusal =
            "Table " + Path("X.DBF") + " is damaged: " + c.Why + "; it is not written";
        EXPECT_EQ(x->WriteRefusal(), refusal);
        EXPECT_EQ(ErrorOf([&] { x->InsertRecord({Text("new"), Int(9)}); }), refusal);
        EXPECT_EQ(ErrorOf([&] { x->ZapTable(); }), refusal);
        x->Close();
        EXPECT_EQ(File("X.DBF"), c.Bytes);
    }
}

// A memo header whose next free block lies inside a value that a record
// names: the next memo write would overwrite that value, so the table is
// refused for writing. Blocks past the last value a record names (a failed
// write leaves them) are no damage.
TEST_F(DBFCorruptTest, MemoNextFreeBlockInsideUsedBlocksRefusesWrites) {
    struct Case {
        TDBFFormat Format;
        const char* Memo;
        bool BigEndian;   // the header's next free block (at offset 0)
        uint32_t Damaged; // a next free block inside record 2's value
        std::string Blocks;
    };
    const Case cases[] = {
        {dfdBaseIV, "M4.DBT", false, 3, "2 to 3"},
        {dfVisualFoxPro, "MV.FPT", true, 10, "9 to 40"},
        {dfdBaseIII, "M3.DBT", false, 3, "2 to 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Memo);
        std::string name = std::string(c.Memo).substr(0, 2);
        TTableMembers m;
        m.Add("A", "CHAR", 4).Add("M", "MEMO");
        auto t = Create(c.Format, name, m);
        t->InsertRecord({Text("a"), Text("first")});
        t->InsertRecord({Text("b"), Text(std::string(2000, 'b'))});
        t->Close();
        const std::string memo = File(c.Memo), table = File(name + ".DBF");
        // Garbage past the last value, as a failed write leaves it: fine.
        WriteFileBytes(Path(c.Memo), memo + std::string(3000, 'g'));
        auto ok = OpenDBFTable(Dir, name);
        ok->InsertRecord({Text("c"), Text("third")});
        ok->Close();
        std::string damaged = memo;
        for (int i = 0; i < 4; ++i)
            damaged[static_cast<size_t>(c.BigEndian ? 3 - i : i)] = static_cast<char>(c.Damaged >> (8 * i));
        WriteFileBytes(Path(c.Memo), damaged);
        WriteFileBytes(Path(name + ".DBF"), table);
        auto x = OpenDBFTable(Dir, name);
        x->SetRecno(1);
        ASSERT_TRUE(x->ReadRecord());
        EXPECT_EQ(x->GetFieldValue(1).AsText(), std::string(2000, 'b'));
        std::string err = ErrorOf([&] { x->InsertRecord({Text("c"), Text("third")}); });
        EXPECT_EQ(err, "Memo file " + Path(c.Memo) + " is damaged: its next free block " +
                           std::to_string(c.Damaged) +
                           " lies inside the value that record 2 keeps at blocks " + c.Blocks + "; table " +
                           Path(name + ".DBF") + " is not written");
        // A row without a memo value is refused as well: the table is.
        EXPECT_EQ(ErrorOf([&] { x->InsertRecord({Text("d")}); }), err);
        x->Close();
        EXPECT_EQ(File(c.Memo), damaged);
        EXPECT_EQ(File(name + ".DBF"), table);
    }
}

} // namespace
