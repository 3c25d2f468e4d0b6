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

} // namespace
