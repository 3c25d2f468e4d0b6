// MDX and CDX files byte for byte, key encodings and orders, tag handling,
// candidate lists, damaged files.
#include "IndexTestUtil.h"

#include "core/Log.h"
#include "dbf/table/DBFData.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace velmora;
using namespace velmora::test;

namespace {

// The fixture for the index-file tests; Range reads a byte slice of a file in the test directory
// so a test can check one spot without rebuilding a whole image.
class IndexFileTest : public DbfTest {
protected:
    // The byte range [offset, offset + size) of a file.
    std::string Range(const std::string& name, size_t offset, size_t size) {
        return File(name).substr(offset, size);
    }
};

const std::string kFF8(8, '\xFF');
// Shared fixed byte runs reused by the expected CDX images below.
const std::string kEmptyLeafMasks = Bytes({0xFF, 0xFF, 0x00, 0x00, 0x0F, 0x0F, 0x10, 0x04, 0x04, 0x03});

// The expected CDX of a freshly created Visual FoxPro table keyed on CHAR(10) with tag PK_ORDERS,
// built as byte patches at fixed offsets of a 3072-byte image. ZapLeavesTheEmptyLayout also
// compares its tail from offset 2560.
Image OrdersCdx() {
    Image img(3072);
    img.At(0, Bytes({0x00, 0x04})).At(12, Bytes({0x0A, 0x00, 0xE0, 0x01}));
    img.At(504, Bytes({1, 0, 1, 0})).At(510, Bytes({1, 0}));
    img.At(1024, Bytes({0x03, 0x00, 0x01, 0x00}) + kFF8 + Bytes({0xDC, 0x01}) + kEmptyLeafMasks);
    img.At(1048, Bytes({0x00, 0x06, 0x10})).At(1527, "PK_ORDERS");
    img.At(1536, Bytes({0x00, 0x0A})).At(1536 + 12, Bytes({0x0A, 0x00, 0x60, 0x01}));
    img.At(1536 + 504, Bytes({3, 0, 1, 0})).At(1536 + 510, Bytes({3, 0})).At(1536 + 512, "id");
    img.At(2560, Bytes({0x03, 0x00, 0x00, 0x00}) + kFF8 + Bytes({0xE8, 0x01}) + kEmptyLeafMasks);
    return img;
}

TEST_F(IndexFileTest, CdxOfAVisualFoxProKeyIsByteExact) {
    auto t = Create(dfVisualFoxPro, "ORDERS", KeyedTable("ID", "CHAR", 10, "pk_orders"));
    // With bulk building off, each Commit writes the keys to the file, so the image can be
    // compared right after each step.
    t->SetBulkIndexBuild(false); // every commit writes the keys
    Image img = OrdersCdx();
    EXPECT_EQ(Hex(File("ORDERS.CDX")), Hex(img.Bytes));
    // Byte 28 of the table header is expected to be 0x01 as soon as the index file exists.
    EXPECT_EQ(t->HeaderBytes()[28], 0x01);

    t->InsertRecord({Text("A1")});
    t->Commit();
    // Inserting "A1" changes only the root leaf at 2560 and puts the key text at the end of the
    // page, at 3070.
    img.At(2560, Bytes({0x03, 0x00, 0x01, 0x00}) + kFF8 + Bytes({0xE3, 0x01}) + kEmptyLeafMasks);
    img.At(2584, Bytes({0x01, 0x00, 0x80})).At(3070, "A1");
    EXPECT_EQ(Hex(File("ORDERS.CDX")), Hex(img.Bytes));

    // Deleting the only key leaves an empty root leaf.
    // An edit reaches the index file at once, as the record does.
    t->First();
    // First moves to the one record, and EditRecord rewrites its key in place at the same offset
    // 3070 without a Commit.
    t->EditRecord({Text("B2")});
    EXPECT_EQ(Range("ORDERS.CDX", 3070, 2), "B2");
    auto& idx = Tree(*t);
    // The key passed to Delete is padded with blanks to the column width of 10, and 1 is the
    // record number, so it matches the stored key exactly.
    idx.Delete(0, 1, std::string("B2") + std::string(8, ' '));
    idx.Flush();
    // After Flush the root leaf's leading bytes go back to those of the empty image.
    EXPECT_EQ(Range("ORDERS.CDX", 2560, 4), Bytes({0x03, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(Walk(idx, 0).empty());
}

// The expected MDX of the same table for dBase VII or dBase V. The flavours differ in tag entry
// size (43 or 32), the info offset (37 or 15), the tag header block h (6 or 4, at h*512) and the
// file size (5120 or 4096).
Image OrdersMdx(bool vii) {
    size_t tagSize = vii ? 43 : 32, info = vii ? 37 : 15;
    uint8_t h = vii ? 6 : 4;
    Image img(vii ? 5120 : 4096);
    img.At(0, Bytes({vii ? 3 : 2, 0x76, 0x03, 0x13})).At(4, "ORDERS");
    img.At(20, Bytes({2, 0, 0x00, 0x04, 1, 48, static_cast<int>(tagSize), 0, 1, 0, 2, 0x57, h + 4}));
    img.At(44, Bytes({0x76, 0x03, 0x13}));
    img.At(512 + info + 2, Bytes({1}));
    size_t entry = 512 + tagSize;
    img.At(entry, Bytes({h})).At(entry + 4, "PK_ORDERS").At(entry + info, Bytes({0x10, 0, 0, 0, 2, 'C'}));
    size_t th = h * 512;
    img.At(th, Bytes({h + 2, 0, 0, 0, 2, 0, 0, 0, 0x10, 'C', 0x00, 0x57, 10, 0, 72, 0, 0, 0, 14, 0, 1}));
    img.At(th + 24, "ID")
        .At(th + 248, Bytes({h + 2, 0, 0, 0, h + 2}))
        .At(th + 257, Bytes({0x76, 0x03, 0x13}));
    return img;
}

TEST_F(IndexFileTest, MdxOfDBaseVIIAndVKeysIsByteExact) {
    for (TDBFFormat f : {dfdBaseVII, dfdBaseV}) {
        SCOPED_TRACE(DBFFormatName(f));
        bool vii = f == dfdBaseVII;
        std::string name = vii ? "ORDERS" : "ORDERS";
        // The directory is rebuilt for each flavour, so the second Create does not find the first
        // flavour's ORDERS files.
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        auto t = Create(f, name, KeyedTable("ID", "CHAR", 10, "pk_orders"));
        t->SetBulkIndexBuild(false); // every commit writes the keys
        Image img = OrdersMdx(vii);
        EXPECT_EQ(Hex(File("ORDERS.MDX")), Hex(img.Bytes));
        EXPECT_EQ(t->HeaderBytes()[28], 0x01);

        t->InsertRecord({Text("A1")});
        t->Commit();
        // The root page and the tag header sit two blocks apart in both flavours: blocks 8 and 6
        // for VII, 6 and 4 for V, each of 512 bytes.
        size_t root = (vii ? 8 : 6) * 512, th = (vii ? 6 : 4) * 512;
        img.At(root, Bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) + "A1" + std::string(8, ' '));
        img.At(th + 20, Bytes({2})).At(th + 246, Bytes({1}));
        EXPECT_EQ(Hex(File("ORDERS.MDX")), Hex(img.Bytes));
    }
}

TEST_F(IndexFileTest, MdxRootSplitsAfterSeventyThreeAscendingKeys) {
    auto t = Create(dfdBaseVII, "ORDERS", KeyedTable("ID", "CHAR", 10, "pk_orders"));
    // Keys K001 to K073 go in already ascending, so the split that one more key forces is at the
    // right edge of the root.
    for (int i = 1; i <= 73; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "K%03d", i);
        t->InsertRecord({Text(buf)});
    }
    t->Commit();
    t->Close();
    auto r = OpenDBFTable(Dir, "ORDERS");
    auto& idx = dynamic_cast<TMDXFile&>(Tree(*r));
    // After the split the root is page 12 and the file has 14 pages of 512 bytes, which the size
    // check below confirms from the file itself.
    EXPECT_EQ(idx.RootPage(0), 12u);
    EXPECT_EQ(idx.NumPages(), 14u);
    std::string f = File("ORDERS.MDX");
    ASSERT_EQ(f.size(), 14u * 512);
    auto le32 = [&](size_t o) { return GetLE32(reinterpret_cast<const uint8_t*>(f.data()) + o); };
    EXPECT_EQ(le32(3072 + 4), 6u);     // the tag's pages: three blocks
    EXPECT_EQ(le32(3072 + 252), 12u);  // LastBlock
    EXPECT_EQ(le32(8 * 512), 72u);     // the old root keeps 72 keys
    EXPECT_EQ(le32(10 * 512), 1u);     // the new leaf takes the 73rd
    EXPECT_EQ(le32(10 * 512 + 4), 8u); // the tag's last block when it was taken
    EXPECT_EQ(f.substr(10 * 512 + 12, 10), "K073      ");
    EXPECT_EQ(le32(12 * 512), 1u); // the new root: one entry ...
    EXPECT_EQ(le32(12 * 512 + 4), 10u);
    EXPECT_EQ(le32(12 * 512 + 8), 8u);
    EXPECT_EQ(f.substr(12 * 512 + 12, 10), "K072      ");
    EXPECT_EQ(le32(12 * 512 + 22), 10u); // ... and the new leaf to its right
    auto all = Walk(idx, 0);
    ASSERT_EQ(all.size(), 73u);
    // The walk returns keys in order and records in insert order, so entry i must be record i+1.
    for (int i = 0; i < 73; ++i)
        EXPECT_EQ(all[i].second, static_cast<uint32_t>(i + 1));
}

// Appends take character keys from the record bytes where those are the
// key; every other text (non-ASCII, control bytes, blanks, cut to the column,
// a nullable column) must still get the key its value builds.
TEST_F(IndexFileTest, AppendedTextKeysEqualKeysBuiltFromValues) {
    // The list holds a duplicate ("abc"), an empty value, multibyte UTF-8, a tab, text longer than
    // the 6-character column, and a trailing blank, each a case where the raw record bytes might
    // differ from the built key.
    const std::vector<std::string> texts = {"abc", " lead", "",   "\xC3\xA9t\xC3\xA9", "a\tb", "ABCDEFGHIJ",
                                            "zz ", "K0001", "abc"};
    struct Case {
        TDBFFormat Format;
        bool Nullable;
    };
    for (Case c : {Case{dfVisualFoxPro, false}, Case{dfVisualFoxPro, true}, Case{dfFoxPro2, false},
                   Case{dfdBaseVII, false}, Case{dfdBaseV, false}}) {
        SCOPED_TRACE(DBFFormatName(c.Format) + (c.Nullable ? " nullable" : ""));
        TTableMembers m;
        // The last argument is the non-null flag, so the Nullable case makes a column that can
        // hold null.
        m.Add("K", "CHAR", 6, -1, !c.Nullable);
        m.Constraints.push_back({ctPrimaryKey, "k", {{0, false}}});
        std::string name = "T" + std::to_string(c.Format) + (c.Nullable ? "N" : "");
        auto t = Create(c.Format, name, m);
        for (auto& text : texts)
            t->InsertRecord({Text(text)});
        t->Commit();
        // The expected keys come from GetIndexKeyData on each stored value, paired with record
        // numbers starting at 1.
        std::vector<std::pair<std::string, uint32_t>> expected;
        std::string key;
        for (int r = 0; r < t->GetRecordCount(); ++r) {
            t->SetRecno(r);
            t->ReadRecord();
            ASSERT_TRUE(t->GetIndexKeyData(t->GetFieldValue(0), 0, key, 0));
            expected.emplace_back(key, static_cast<uint32_t>(r + 1));
        }
        auto walked = Walk(Tree(*t), 0);
        // Both sides are sorted before comparing, so the order among equal keys (the two "abc"
        // records) does not matter.
        std::sort(expected.begin(), expected.end());
        std::sort(walked.begin(), walked.end());
        EXPECT_EQ(walked, expected);
    }
}

// Whether the index file is written after every append or once at the end,
// whether a search reads the tag between appends, and however small the node
// cache, the file comes out the same: deferred interior keys, headers and
// gathered node writes only move the moment of writing.
TEST_F(IndexFileTest, WritingLateOrEarlyLeavesTheSameIndexFile) {
    auto keyOf = [](int i) {
        // Mostly rising, with every seventh key going back below the last.
        char buf[16];
        // Every seventh key falls back: i=6 gives K000004 and i=13 gives K000009, both below the
        // previous key, so inserts also land inside the tree and not only at its right edge.
        std::snprintf(buf, sizeof buf, "K%06d", i % 7 == 6 ? i * 3 / 4 : i);
        return std::string(buf);
    };
    enum Mode { CommitEach, SearchEach, CommitAtEnd, SmallCache };
    struct Case {
        TDBFFormat Format;
        int KeyLength;
        int Rows;
    };
    // Long keys make deep trees of few entries a node.
    for (Case c : {Case{dfVisualFoxPro, 10, 12000}, Case{dfdBaseVII, 10, 12000},
                   Case{dfVisualFoxPro, 200, 3000}, Case{dfdBaseVII, 100, 3000}}) {
        SCOPED_TRACE(DBFFormatName(c.Format) + " C" + std::to_string(c.KeyLength));
        // Indexed by the Mode value, so each mode's file lands in its own slot for the comparisons
        // at the end.
        std::string files[4];
        for (Mode mode : {CommitEach, SearchEach, CommitAtEnd, SmallCache}) {
            // Each mode writes to its own directory, so the four runs never share a table or index
            // file.
            std::string dir = Dir + "/" + DBFFormatName(c.Format) + std::to_string(c.KeyLength) + "_" +
                              std::to_string(mode);
            std::filesystem::create_directories(dir);
            auto t = NewDBFTable(c.Format, dir, "T");
            t->CreateTable(dir, "T", KeyedTable("ID", "CHAR", c.KeyLength, "pk"));
            t->SetBulkIndexBuild(false); // keys added as they come
            // A cache limit of 6 nodes forces nodes out and back in during the run.
            if (mode == SmallCache) Tree(*t).SetCacheLimit(6);
            std::vector<int> found;
            for (int i = 0; i < c.Rows; ++i) {
                t->InsertRecord({Text(keyOf(i))});
                if (mode == CommitEach) t->Commit();
                if (mode == SearchEach) {
                    std::string key;
                    // Row i/2 was already inserted, since i/2 is never above i, so a search for
                    // its key must find at least one record even before any Commit.
                    t->GetIndexKeyData(Text(keyOf(i / 2)), 0, key, 0);
                    Tree(*t).FillCandidates(0, coEqual, key, found);
                    ASSERT_FALSE(found.empty()) << i;
                }
            }
            t->Commit();
            t->Close();
            // The bytes are read after Close, so every deferred write has already reached the
            // file.
            files[mode] = ReadFileBytes(dir + (c.Format == dfVisualFoxPro ? "/T.CDX" : "/T.MDX"));
            auto r = OpenDBFTable(dir, "T");
            EXPECT_EQ(Walk(Tree(*r), 0).size(), static_cast<size_t>(c.Rows));
        }
        // The size check guards against a tree so shallow that the equality checks would not
        // exercise interior nodes.
        EXPECT_GT(files[CommitEach].size(), 40000u); // deep enough for interior levels
        EXPECT_TRUE(files[SearchEach] == files[CommitEach]);
        EXPECT_TRUE(files[CommitAtEnd] == files[CommitEach]);
        EXPECT_TRUE(files[SmallCache] == files[CommitEach]);
    }
}

// A dBase VII table with two tags (ID and N) and a Visual FoxPro table with one tag; after
// ZapTable each file shrinks back to its size when first created.
TEST_F(IndexFileTest, ZapLeavesTheEmptyLayout) {
    TTableMembers m = KeyedTable("ID", "CHAR", 10, "pk_t");
    m.Add("N", "NUMERIC", 8, 2);
    auto t = Create(dfdBaseVII, "T", m);
    t->SetBulkIndexBuild(false); // every commit writes the keys
    TTableMembers ci;
    ci.Add("N", "NUMERIC", 8, 2);
    ci.Constraints.push_back({ctPrimaryKey, "n", {{0, false}}});
    t->AlterTableCreateIndex(ci);
    ASSERT_EQ(t->IndexFile()->GetIndexCount(), 2);
    for (int i = 0; i < 300; ++i)
        t->InsertRecord({Text("k" + std::to_string(i)), Float(i * 0.5)});
    t->Commit();
    // 7168 bytes is the two-tag file before any key; 300 rows must grow past it, so the size check
    // after the zap proves it shrank.
    EXPECT_GT(File("T.MDX").size(), 7168u);
    t->ZapTable();
    EXPECT_EQ(File("T.MDX").size(), 7168u);
    EXPECT_TRUE(Walk(Tree(*t), 0).empty());
    EXPECT_TRUE(Walk(Tree(*t), 1).empty());
    t->InsertRecord({Text("again"), Float(1)});
    t->Commit();
    // The N tag (tag 1) still takes new keys after the zap.
    EXPECT_EQ(Walk(Tree(*t), 1).size(), 1u);

    auto c = Create(dfVisualFoxPro, "C", KeyedTable("ID", "CHAR", 10, "pk_c"));
    c->SetBulkIndexBuild(false);
    for (int i = 0; i < 2000; ++i)
        c->InsertRecord({Text("key" + std::to_string(i))});
    c->Commit();
    EXPECT_GT(File("C.CDX").size(), 3072u);
    c->ZapTable();
    EXPECT_EQ(File("C.CDX").size(), 3072u);
    // The zapped CDX must end exactly like the fresh single-tag image, from its root leaf to the
    // end.
    EXPECT_EQ(Hex(File("C.CDX").substr(2560)), Hex(OrdersCdx().Bytes.substr(2560)));
    c->InsertRecord({Text("x")});
    c->Commit();
    c->Close();
    auto r = OpenDBFTable(Dir, "C");
    EXPECT_EQ(Walk(Tree(*r), 0).size(), 1u);
}

// Keys of one table column in ascending value order must sort ascending.
void ExpectAscending(TDBFDBase& t, int tag, const std::vector<TVirtualValue>& values) {
    auto& idx = Tree(t);
    std::string prev, key;
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(t.GetIndexKeyData(values[i], 0, key, tag));
        if (i > 0) {
            EXPECT_LT(idx.CompareKeys(idx.GetIndexKeyType(tag), prev, key), 0)
                << values[i - 1].AsText() << " vs " << values[i].AsText();
        }
        prev = key;
    }
}

TEST_F(IndexFileTest, KeyEncodingsAndOrders) {
    auto i7 = Create(dfdBaseVII, "I7", KeyedTable("V", "INTEGER", -1, "v"));
    std::string key;
    i7->GetIndexKeyData(Int(0), 0, key, 0);
    EXPECT_EQ(key, Bytes({0, 0, 0, 0}));
    i7->GetIndexKeyData(Int(1), 0, key, 0);
    EXPECT_EQ(key, Bytes({0x80, 0, 0, 1}));
    // Negative, zero and positive integers are checked in the order given here.
    ExpectAscending(*i7, 0, {Int(0), Int(-5), Int(5)}); // zero is stored as four zero bytes

    auto n7 = Create(dfdBaseVII, "N7", KeyedTable("V", "NUMERIC", 12, "v", 3));
    n7->GetIndexKeyData(Int(0), 0, key, 0);
    EXPECT_EQ(key, Bytes({0x34, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    n7->GetIndexKeyData(Float(12.5), 0, key, 0);
    EXPECT_EQ(key, Bytes({0x36, 0x05, 0x12, 0x50, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::string fromText;
    n7->GetIndexKeyData(Text("12.50"), 0, fromText, 0);
    // A numeric key built from the text "12.50" must compare equal to the one built from the float
    // 12.5.
    EXPECT_EQ(Tree(*n7).CompareKeys('N', key, fromText), 0);
    ExpectAscending(*n7, 0,
                    {Float(-1e10), Int(-100), Float(-12.5), Float(-0.5), Float(-0.001), Int(0), Float(0.001),
                     Float(0.25), Int(1), Float(12.5), Int(100), Float(123456.789), Float(1e15)});
    // The BCD conversion round-trips the text, keeping the leading zeros after the point and the
    // trailing zeros before it.
    EXPECT_EQ(TMDXFile::BcdToDBaseNumeric(TMDXFile::DBaseNumericToBcd("-0.0125")), "-0.0125");
    EXPECT_EQ(TMDXFile::BcdToDBaseNumeric(TMDXFile::DBaseNumericToBcd("1200")), "1200");

    auto d7 = Create(dfdBaseV, "D5", KeyedTable("V", "DATE", -1, "v"));
    d7->GetIndexKeyData(Text("2018-03-19"), 0, key, 0);
    double jdn;
    std::memcpy(&jdn, key.data(), 8);
    // The DATE key holds the Julian day number as an 8-byte double; 2018-03-19 is day 2458197. A
    // null date gives eight zero bytes.
    EXPECT_EQ(jdn, 2458197.0);
    d7->GetIndexKeyData(Null(), 0, key, 0);
    EXPECT_EQ(key, std::string(8, '\0'));

    auto ci = Create(dfVisualFoxPro, "CI", KeyedTable("V", "INTEGER", -1, "v"));
    ci->GetIndexKeyData(Int(-1), 0, key, 0);
    EXPECT_EQ(key, Bytes({0x7F, 0xFF, 0xFF, 0xFF}));
    ExpectAscending(*ci, 0, {Int(-1000000), Int(-1), Int(0), Int(1), Int(70000)});

    auto cn = Create(dfVisualFoxPro, "CN", KeyedTable("V", "NUMERIC", 10, "v", 2));
    ExpectAscending(*cn, 0, {Float(-1e6), Float(-0.5), Float(0.0), Float(0.25), Float(3)});

    TTableMembers nullable;
    nullable.Add("V", "NUMERIC", 10, 2, false);
    nullable.Constraints.push_back({ctPrimaryKey, "v", {{0, false}}});
    auto nn = Create(dfVisualFoxPro, "NN", nullable);
    // The nullable numeric column has a 9-byte key, and a null value is nine zero bytes.
    EXPECT_EQ(Tree(*nn).GetIndexKeyLength(0), 9);
    nn->GetIndexKeyData(Null(), 0, key, 0);
    EXPECT_EQ(key, std::string(9, '\0'));
    nn->GetIndexKeyData(Float(1.0), 0, key, 0);
    EXPECT_EQ(key, Bytes({0x80, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(IndexFileTest, TagCreationErrors) {
    // A key of several columns is one tag; a name longer than the dBase V
    // tag field is cut.
    TTableMembers two;
    two.Add("A", "CHAR", 4, -1, true).Add("B", "CHAR", 4, -1, true);
    two.Constraints.push_back({ctPrimaryKey, "pk_twelve_ch", {{0, false}, {1, false}}});
    // The two-column key becomes a single tag, and its 12-character name is upper-cased and cut to
    // 11 characters as PK_TWELVE_C.
    auto v = Create(dfdBaseV, "T5", two);
    ASSERT_EQ(v->IndexFile()->GetIndexCount(), 1);
    EXPECT_EQ(v->IndexFile()->GetIndexName(0), "PK_TWELVE_C");
    // Joined keys longer than a key holds, or over columns that cannot be
    // keyed, are refused and leave no file.
    TTableMembers wide;
    wide.Add("A", "CHAR", 254).Add("B", "CHAR", 254).Add("L", "LOGICAL");
    // Two CHAR(254) columns join to 508 bytes, too long for either flavour's key, and the error
    // names the joined columns as A+B.
    wide.Constraints.push_back({ctPrimaryKey, "pk_w", {{0, false}, {1, false}}});
    for (TDBFFormat f : {dfdBaseIV, dfVisualFoxPro}) {
        std::string err = ErrorOf([&] { Create(f, "W", wide); });
        EXPECT_NE(err.find("A+B"), std::string::npos) << err;
    }
    // Joining A with the LOGICAL column L fails for another reason, because L's type cannot take
    // part in a joined key.
    wide.Constraints[0].Columns = {{0, false}, {2, false}};
    EXPECT_EQ(ErrorOf([&] { Create(dfdBaseVII, "W", wide); }),
              "Primary key pk_w: column L of type L cannot be part of a key of several columns");
    // A refused key leaves no table, MDX or CDX file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("W.DBF")));
    EXPECT_FALSE(std::filesystem::exists(Path("W.MDX")));
    EXPECT_FALSE(std::filesystem::exists(Path("W.CDX")));

    for (TDBFFormat f : {dfdBaseVII, dfVisualFoxPro})
        EXPECT_EQ(
            ErrorOf([&] { Create(f, "L" + std::to_string(f), KeyedTable("L", "LOGICAL", -1, "pk_l")); }),
            "Unknown index type for field type L");

    // A CHAR(250) key is too long for Visual FoxPro, and the message gives the column and the
    // limit of 242.
    std::string err =
        ErrorOf([&] { Create(dfVisualFoxPro, "LONG", KeyedTable("NAME", "CHAR", 250, "pk_long")); });
    EXPECT_NE(err.find("NAME"), std::string::npos) << err;
    EXPECT_NE(err.find("242"), std::string::npos) << err;

    // dBase IV/V tag pages hold 47 tags.
    TTableMembers many;
    for (int i = 0; i < 48; ++i)
        many.Add("F" + std::to_string(i), "CHAR", 1);
    // The table has 48 one-character columns, but the MDX is created directly with 47 tags, so
    // adding tag 47 (the 48th) must fail.
    auto m = Create(dfdBaseV, "MANY", many);
    std::vector<TIndexFieldValue> fields;
    for (int i = 0; i < 47; ++i)
        fields.push_back({i, "T" + std::to_string(i), {}});
    TMDXFile mdx(m.get(), Path("MANY.MDX"), fields, true);
    EXPECT_EQ(mdx.GetIndexCount(), 47);
    EXPECT_EQ(ErrorOf([&] { mdx.AddIndex(47, "T47", ""); }), "Too much indexes");
    // Deleting a tag name that does not exist throws with the name in the message.
    EXPECT_EQ(ErrorOf([&] { mdx.DeleteIndex("NOPE"); }), "Index NOPE not found");
}

TEST_F(IndexFileTest, CreateAndDropIndexKeepTagsAndKeyColumns) {
    for (TDBFFormat f : {dfdBaseVII, dfFoxPro2}) {
        SCOPED_TRACE(DBFFormatName(f));
        std::string name = "X" + std::to_string(f);
        TTableMembers m;
        m.Add("NAME", "CHAR", 8).Add("QTY", "NUMERIC", 6);
        auto t = Create(f, name, m);
        for (int i = 0; i < 50; ++i)
            t->InsertRecord({Text("n" + std::to_string(i % 7)), Int(i)});
        t->Commit();
        TTableMembers ci;
        ci.Add("QTY", "NUMERIC", 6);
        ci.Constraints.push_back({ctPrimaryKey, "qty", {{0, false}}});
        // The index is added after 50 rows exist, and only column 1 (QTY) becomes a key column.
        t->AlterTableCreateIndex(ci);
        ASSERT_NE(t->IndexFile(), nullptr);
        EXPECT_TRUE(t->GetFieldIsKey(1));
        EXPECT_FALSE(t->GetFieldIsKey(0));
        EXPECT_EQ(Walk(Tree(*t), 0).size(), 50u); // built from the rows already there
        t->Close();
        auto r = OpenDBFTable(Dir, name);
        EXPECT_TRUE(r->GetFieldIsKey(1));
        // Dropping the only tag removes the index file as well, so IndexFile() is null and the
        // file is gone.
        r->AlterTableDropIndex({"QTY"});
        EXPECT_EQ(r->IndexFile(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(Path(name + (f == dfdBaseVII ? ".MDX" : ".CDX"))));
    }
}

// Both comparisons answered from a tag must hold every matching record.
TEST_F(IndexFileTest, CandidateListsAndTheirEdges) {
    for (TDBFFormat f : {dfdBaseVII, dfVisualFoxPro}) {
        SCOPED_TRACE(DBFFormatName(f));
        std::string name = "Q" + std::to_string(f);
        auto t = Create(f, name, KeyedTable("N", "NUMERIC", 6, "n"));
        // Records 1 to 7 hold 5, 3, 9, 3, 7, 1, 3, so value 3 is in records 2, 4 and 7 and value 1
        // is in record 6.
        std::vector<int> values = {5, 3, 9, 3, 7, 1, 3};
        for (int v : values)
            t->InsertRecord({Int(v)});
        t->Commit();
        auto& idx = Tree(*t);
        auto cand = [&](TDBFCompareOp op, int v) {
            std::string key;
            t->GetIndexKeyData(Int(v), 0, key, 0);
            std::vector<int> list;
            idx.FillCandidates(0, op, key, list);
            std::sort(list.begin(), list.end());
            return list;
        };
        using L = std::vector<int>;
        // Equal 3 gives 2, 4, 7; value 4 is absent, so no record matches.
        EXPECT_EQ(cand(coEqual, 3), (L{2, 4, 7}));
        EXPECT_EQ(cand(coEqual, 4), L{});
        EXPECT_EQ(cand(coLess, 100), (L{1, 2, 3, 4, 5, 6, 7}));
        // Less than 3 matches only the 1 in record 6.
        EXPECT_EQ(cand(coLess, 3), (L{6}));
        EXPECT_EQ(cand(coGreater, 3), (L{1, 3, 5}));
        // Greater than 4 works with a key that is not in the tag: values 5, 9 and 7, records 1, 3
        // and 5, the same as greater than 3.
        EXPECT_EQ(cand(coGreater, 4), (L{1, 3, 5}));
        EXPECT_EQ(cand(coGreaterEqual, 5), (L{1, 3, 5}));
        EXPECT_EQ(cand(coLessEqual, 3), (L{2, 4, 6, 7}));
        // Not equal 3 leaves records 1, 3, 5 and 6.
        EXPECT_EQ(cand(coNotEqual, 3), (L{1, 3, 5, 6}));

        // The table's search uses the tag named like the column.
        t->Close();
        TDBFData data(Dir, f, name);
        // Opening with the condition field 0 > 4 must yield the values 5, 7 and 9 read back
        // through the table.
        data.Open({{0, coGreater, Int(4)}});
        std::vector<std::string> seen;
        for (; !data.Eof(); data.Next())
            seen.push_back(data.GetFieldValue(0).AsText());
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{"5", "7", "9"}));
    }
}

// Tags of other programs: one function of a column and keys joined from
// columns follow every change of the records; a tag this program cannot
// evaluate is never searched.
TEST_F(IndexFileTest, ExpressionAndJoinedTagsFollowTheRecords) {
    for (TDBFFormat f : {dfdBaseIV, dfdBaseVII, dfFoxPro2, dfVisualFoxPro}) {
        SCOPED_TRACE(DBFFormatName(f));
        const std::string name = "E" + std::to_string(f);
        const std::string ext = f == dfdBaseIV || f == dfdBaseVII ? ".MDX" : ".CDX";
        TTableMembers m = KeyedTable("ID", "CHAR", 4, "pk");
        m.Add("NAME", "CHAR", 6, -1, true).Add("N", "NUMERIC", 5, 1).Add("D", "DATE");
        {
            auto t = Create(f, name, m);
            // AddIndex takes a key field number, a tag name and an expression text; the tags are
            // added while the freshly created table is open, then the table is reopened to use
            // them.
            t->IndexFile()->AddIndex(1, "UP", "UPPER(NAME)");
            t->IndexFile()->AddIndex(0, "J", "NAME+STR(N,5,1)+DTOS(D)");
            t->IndexFile()->AddIndex(0, "ID", "UPPER(ID)");
        }
        auto t = OpenDBFTable(Dir, name);
        t->InsertRecord({Text("b"), Text("bob"), Float(1.5), Text("2024-05-06")});
        t->InsertRecord({Text("a"), Text("Al"), Float(-2), Text("2023-12-31")});
        t->InsertRecord({Text("c"), Text("cy"), Float(12.5), Null()});
        t->Commit();
        t->SetRecno(0);
        // Record 1 is edited from "bob" to "Zed", so every tag must move its key as well.
        t->EditRecord({Text("b"), Text("Zed"), Float(1.5), Text("2024-05-06")});
        t->Commit();
        using TKeys = std::vector<std::pair<std::string, uint32_t>>;
        auto keysOf = [&](const char* tag) {
            auto& idx = Tree(*t);
            return Walk(idx, idx.GetIndexNo(tag));
        };
        // NAME is CHAR(6), so UPPER keys are padded to 6 characters. The edited record 1 now sorts
        // last as ZED.
        const TKeys up = {{"AL    ", 2}, {"CY    ", 3}, {"ZED   ", 1}};
        const TKeys joined = {
            {"Al     -2.020231231", 2}, {"Zed     1.520240506", 1}, {"cy     12.5        ", 3}};
        EXPECT_EQ(keysOf("UP"), up);
        EXPECT_EQ(keysOf("J"), joined);
        t->ReindexTable();
        EXPECT_EQ(keysOf("UP"), up);
        EXPECT_EQ(keysOf("J"), joined);
        t->SetRecno(0);
        t->SetRecordDeleted(true);
        // Packing removes deleted record 1, so Al and cy move to records 1 and 2 in every tag.
        t->PackTable(false, true);
        EXPECT_EQ(keysOf("UP"), (TKeys{{"AL    ", 1}, {"CY    ", 2}}));
        EXPECT_EQ(keysOf("J"), (TKeys{{"Al     -2.020231231", 1}, {"cy     12.5        ", 2}}));
        t->Close();

        TDBFData data(Dir, f, name);
        // Equality on column 0 for "a" after reopening must find the row whose NAME is Al.
        data.Open({{0, coEqual, Text("a")}});
        ASSERT_FALSE(data.Eof());
        EXPECT_EQ(data.GetFieldValue(1).AsText(), "Al");
    }
}

// Tags made elsewhere may be descending or unique: both are honoured.
TEST_F(IndexFileTest, DescendingAndUniqueTagsFromElsewhere) {
    struct Case {
        TDBFFormat format;
        const char* ext;
        // The byte offset inside the tag header that each case overwrites with its flag byte.
        size_t flagOffset; // in the tag header
        uint8_t flag;
        bool descending;
    };
    // Each patched flag gives either a descending tag or a unique one; the EXPECTs below check
    // that every case is exactly one of the two.
    const Case cases[] = {
        {dfdBaseVII, ".MDX", 6 * 512 + 8, 0x18, true},
        {dfdBaseVII, ".MDX", 6 * 512 + 8, 0x50, false},
        {dfVisualFoxPro, ".CDX", 1536 + 502, 0x01, true},
        {dfVisualFoxPro, ".CDX", 1536 + 14, 0x61, false},
    };
    int n = 0;
    for (auto& c : cases) {
        std::string name = "U" + std::to_string(n++);
        SCOPED_TRACE(name);
        auto t = Create(c.format, name, KeyedTable("N", "NUMERIC", 6, "n"));
        t->Close();
        std::string bytes = File(name + c.ext);
        bytes[c.flagOffset] = static_cast<char>(c.flag);
        WriteFileBytes(Path(name + c.ext), bytes);
        auto r = OpenDBFTable(Dir, name);
        auto& idx = Tree(*r);
        EXPECT_EQ(idx.GetIndexIsDescending(0), c.descending);
        EXPECT_EQ(idx.GetIndexIsUnique(0), !c.descending);
        std::vector<int> values;
        // Since 37 and 101 share no factor, the 400 values (i*37)%101 cover every number 0 to 100
        // at least three times.
        for (int i = 0; i < 400; ++i)
            values.push_back((i * 37) % 101);
        for (int v : values)
            r->InsertRecord({Int(v)});
        r->Commit();
        std::vector<int> walked;
        for (auto& [k, rec] : Walk(idx, 0))
            walked.push_back(values[rec - 1]);
        std::vector<int> expect = values;
        std::sort(expect.begin(), expect.end());
        // A descending tag keeps every duplicate in reverse order; a unique tag keeps one record
        // per value, so the expected list is deduplicated.
        if (c.descending)
            std::reverse(expect.begin(), expect.end());
        else
            expect.erase(std::unique(expect.begin(), expect.end()), expect.end());
        EXPECT_EQ(walked, expect);
        std::string key;
        r->GetIndexKeyData(Int(90), 0, key, 0);
        std::vector<int> list;
        idx.FillCandidates(0, coGreater, key, list);
        for (int rec : list)
            EXPECT_GT(values[rec - 1], 90);
        size_t above = std::count_if(values.begin(), values.end(), [](int v) { return v > 90; });
        // Values above 90 are 91 to 100, ten distinct numbers; a unique tag holds one record each,
        // so it gives 10 candidates.
        EXPECT_EQ(list.size(), c.descending ? above : 10u);
    }
}

TEST_F(IndexFileTest, TagExpressions) {
    TTableMembers m;
    m.Add("NAME", "CHAR", 10).Add("QTY", "NUMERIC", 8, 2).Add("DAY", "DATE");
    auto t = Create(dfdBaseIII, "E", m);
    struct Case {
        const char* text;
        TDBFExpression expr;
        int field;
        int a0, a1;
    };
    // Each accepted text yields a single-column expression with its kind, field number and up to
    // two arguments, and no joined parts. Case, spaces and a trailing comment are ignored.
    const Case ok[] = {
        {"name", deNONE, 0, 0, 0},
        {"UPPER(name)", deUPPER, 0, 0, 0},
        {"substr( NAME , 2, 3 )", deSUBSTR, 0, 2, 3},
        {"left(qty, 2.5)", deLEFT, 1, 0, 0},
        {"round(qty) /* note */", deROUND, 1, 0, 0},
    };
    for (auto& c : ok) {
        TDBFExpressionValue v = ParseIndexExpression(c.text, *t);
        EXPECT_EQ(v.DbfExpression, c.expr) << c.text;
        EXPECT_EQ(v.FieldNo, c.field) << c.text;
        EXPECT_EQ(v.Args[0], c.a0) << c.text;
        EXPECT_EQ(v.Args[1], c.a1) << c.text;
        EXPECT_TRUE(v.Parts.empty()) << c.text;
    }
    // Keys joined from columns, as text.
    struct Joined {
        const char* text;
        int length;
    };
    // Joined lengths add the parts: NAME (10) + STR(QTY,8,2) (8) + DTOS(DAY) (8) = 26, DTOS plus
    // NAME = 18, STR with no width = 10, and STR(QTY,5) + NAME = 15.
    for (const Joined& j : {Joined{"NAME+STR(QTY,8,2)+DTOS(DAY)", 26}, Joined{"dtos(day) + name", 18},
                            Joined{"STR(qty)", 10}, Joined{"str(QTY, 5)+name", 15}}) {
        TDBFExpressionValue v = ParseIndexExpression(j.text, *t);
        EXPECT_EQ(v.FieldNo, -1) << j.text;
        EXPECT_EQ(v.JoinedLength(), j.length) << j.text;
    }
    // Anything else is not evaluated at all, so never searched.
    for (const char* text : {"NOSUCH", "upper(nope)", "substr(name,1,2,3)", "upper(name+x)", "DTOS(name)",
                             "PADL(name, 4)", "UPPER(name)+qty", "name+qty", "STR(name,3)",
                             "upper(name) desc", "name+", "(name)", "str(qty,0)", "str(qty,4,4)", ")name("})
        EXPECT_FALSE(ParseIndexExpression(text, *t).Evaluable()) << text;

    // SUBSTR counts from 1, so positions 2 to 4 of "abcdef" give "bcd".
    TDBFExpressionValue sub = ParseIndexExpression("SUBSTR(NAME,2,3)", *t);
    EXPECT_EQ(ApplyExpressionToText(sub, "abcdef"), "bcd");
    EXPECT_EQ(ApplyExpressionToText(ParseIndexExpression("RIGHT(NAME,2)", *t), "abcdef"), "ef");
    EXPECT_EQ(ApplyExpressionToText(ParseIndexExpression("ALLTRIM(NAME)", *t), "  ab  "), "ab");
    // Both ABS(-2.5) and ROUND(2.5) are expected to give 3 as an integer, while FLOOR(-2.5) gives
    // -3.0 as a number.
    EXPECT_EQ(ApplyExpressionToInteger(ParseIndexExpression("ABS(QTY)", *t), -2.5), 3);
    EXPECT_EQ(ApplyExpressionToInteger(ParseIndexExpression("ROUND(QTY)", *t), 2.5), 3);
    EXPECT_EQ(ApplyExpressionToNumber(ParseIndexExpression("FLOOR(QTY)", *t), -2.5), -3.0);
}

// A tag whose expression this program cannot evaluate: the table opens and
// reads, a change that would have to keep the tag up to date is refused
// with the expression's failure (so the flagged tag never goes stale), and
// marking a record deleted, which changes no key, goes on.
TEST_F(IndexFileTest, TagsWithUnknownExpressionsRefuseChanges) {
    // Every replacement expression below is padded to these 18 characters, so patching the file in
    // place keeps its layout.
    const std::string original = "SUBSTR(ID,  1,  2)"; // the patches keep its length
    struct Case {
        std::string Expression, Message;
    };
    const Case cases[] = {
        {"PADLX(ID)         ", "Unknown expression value PADLX"},
        {"UPPER(NOSUCH)     ", "Unknown expression FieldName NOSUCH"},
        {"SUBSTR(ID,1,2,3)  ", "Expression values index 2 too high"},
        {"NOSUCH            ", "Unknown expression FieldName NOSUCH"},
        {"UPPER(ID) + (     ", "Unknown expression value ("},
    };
    int n = 0;
    for (TDBFFormat f : {dfdBaseIV, dfVisualFoxPro})
        for (const Case& c : cases) {
            const std::string name = "X" + std::to_string(n++);
            const bool cdx = f == dfVisualFoxPro;
            SCOPED_TRACE(name + " " + c.Expression);
            {
                auto t = Create(f, name, KeyedTable("ID", "CHAR", 4, "pk"));
                // The SUB tag is added with a valid expression; the bytes of its expression text
                // are then overwritten in the file with an expression the reader cannot evaluate.
                t->IndexFile()->AddIndex(0, "SUB", original);
                t->InsertRecord({Text("ab")});
                t->InsertRecord({Text("cd")});
            }
            // CDX files keep expressions in lower case.
            auto cased = [&](std::string text) {
                // Lower-casing is applied both to the text searched for in the file and to the
                // text written over it.
                if (cdx) std::transform(text.begin(), text.end(), text.begin(), ::tolower);
                return text;
            };
            const std::string ext = cdx ? ".CDX" : ".MDX";
            std::string bytes = File(name + ext);
            size_t at = bytes.find(cased(original));
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, original.size(), cased(c.Expression));
            WriteFileBytes(Path(name + ext), bytes);
            // The last word of the message is the expression's own text, so it is lower-cased for
            // CDX, as in NOSUCH becoming nosuch. The index-range message has no such text and is
            // kept as written.
            const std::string message = c.Message.substr(0, c.Message.rfind(' ') + 1) +
                                        cased(c.Message.substr(c.Message.rfind(' ') + 1));
            const std::string expected = c.Message.find("index") != std::string::npos ? c.Message : message;

            TMemoryLogAppender log;
            TLog::Global().AddAppender(&log);
            auto t = OpenDBFTable(Dir, name);
            TLog::Global().RemoveAppender(&log);
            // Opening logs once that the tag cannot be evaluated, with the reason in parentheses.
            EXPECT_NE(log.GetText().find("cannot evaluate (" + expected + ")"), std::string::npos)
                << log.GetText();
            t->SetRecno(1);
            ASSERT_TRUE(t->ReadRecord());
            EXPECT_EQ(t->GetFieldValue(0).AsText(), "cd");
            // Insert, edit and reindex would each have to compute SUB keys, so each throws the
            // expression's failure.
            EXPECT_EQ(ErrorOf([&] { t->InsertRecord({Text("ef")}); }), expected);
            EXPECT_EQ(ErrorOf([&] { t->EditRecord({Text("zz")}); }), expected);
            EXPECT_EQ(ErrorOf([&] { t->ReindexTable(); }), expected);
            // Marking a record deleted changes no key, so it goes through and the count stays at
            // 2.
            t->SetRecordDeleted(true);
            EXPECT_EQ(t->GetRecordCount(), 2);
            t->Close();
            // The index flag in byte 28 stays up, because no change was allowed to leave SUB
            // stale.
            EXPECT_EQ(static_cast<uint8_t>(File(name + ".DBF")[28]) & 0x01, 0x01);
            auto again = OpenDBFTable(Dir, name);
            // The pk tag still holds both records after reopening.
            EXPECT_EQ(Walk(Tree(*again), again->IndexFile()->GetIndexNo("pk")).size(), 2u);
        }
}

// A damaged index file is reported once, with the file and the reason, and
// treated as absent: searches scan, appends go on, the flag goes down with
// the first write (no reader trusts stale tags), and REINDEX builds the tags
// whose definitions can still be read.
TEST_F(IndexFileTest, DamagedFilesAreSetAsideAndRebuilt) {
    struct Case {
        TDBFFormat format;
        const char* ext;
        // Tells how the damage is applied: at a byte offset, by replacing the whole file, or by
        // cutting the file.
        int64_t offset; // -1: the whole file is garbage; -2: cut to `bytes.size()` bytes
        std::string bytes;
        bool tagsKnown; // the tag's definition survives the damage
    };
    // 4096 bytes of one repeated value, used as the whole index file in the garbage cases.
    const std::string garbage(4096, '\x5A');
    const Case cases[] = {
        {dfdBaseVII, ".MDX", 28, Bytes({0xFF, 0}), true},               // tag count
        {dfdBaseVII, ".MDX", 26, Bytes({7}), true},                     // tag size
        {dfdBaseVII, ".MDX", 3072 + 12, Bytes({0, 0}), true},           // key length 0
        {dfdBaseVII, ".MDX", 3072, Bytes({0xFF, 0xFF, 0, 0}), true},    // root page out of range
        {dfdBaseVII, ".MDX", 4096, Bytes({0xFF, 0, 0, 0}), true},       // entry count
        {dfdBaseVII, ".MDX", 4096 + 8 + 14, Bytes({3, 0, 0, 0}), true}, // child loop
        {dfdBaseVII, ".MDX", -2, std::string(3500, ' '), true},         // cut inside the root
        {dfdBaseVII, ".MDX", -1, garbage, false}, // garbage: the descriptor marks the key
        {dfVisualFoxPro, ".CDX", 0, Bytes({0xFF, 0xFF, 0, 0}), false},    // directory root
        {dfVisualFoxPro, ".CDX", 1024 + 23, Bytes({0}), false},           // entry width
        {dfVisualFoxPro, ".CDX", 1048, Bytes({0xFF, 0xFF, 0xFF}), false}, // tag header offset
        {dfVisualFoxPro, ".CDX", 2560, Bytes({0, 0, 5, 0}), true},        // interior node pointing nowhere
        {dfVisualFoxPro, ".CDX", 2560 + 23, Bytes({1}), true},            // entries overlap keys
        {dfVisualFoxPro, ".CDX", 1536 + 12, Bytes({0, 0}), true},         // key length 0
        {dfVisualFoxPro, ".CDX", -2, std::string(2800, ' '), true},       // cut inside the root
        {dfVisualFoxPro, ".CDX", -1, garbage, false},
    };
    int n = 0;
    for (auto& c : cases) {
        std::string name = "B" + std::to_string(n++);
        SCOPED_TRACE(name + c.ext);
        auto t = Create(c.format, name, KeyedTable("ID", "CHAR", 10, "pk"));
        t->InsertRecord({Text("one")});
        t->Commit();
        t->Close();
        std::string bytes = File(name + c.ext);
        if (c.offset == -1)
            bytes = c.bytes;
        else if (c.offset == -2)
            bytes.resize(c.bytes.size());
        else
            bytes.replace(static_cast<size_t>(c.offset), c.bytes.size(), c.bytes);
        WriteFileBytes(Path(name + c.ext), bytes);
        auto flag = [&] { return static_cast<uint8_t>(File(name + ".DBF")[28]) & 0x01; };

        TMemoryLogAppender log;
        TLog::Global().AddAppender(&log);
        // The file is opened twice, yet the report must appear only once in the log; each search
        // still finds "one" by scanning.
        for (int reads = 0; reads < 2; ++reads) {
            TDBFData data(Dir, c.format, name);
            data.Open({{0, coEqual, Text("one")}});
            ASSERT_FALSE(data.Eof());
            EXPECT_EQ(data.GetFieldValue(0).AsText(), "one");
            EXPECT_TRUE(data.File()->IndexDamaged());
        }
        // Reading alone never clears the index flag in byte 28 of the table header.
        EXPECT_EQ(flag(), 0x01) << "reading leaves the file alone";
        {
            TDBFData data(Dir, c.format, name);
            data.InsertRecord({Text("two")});
            // The first insert clears the flag before its change lands, so no reader trusts the
            // stale tags.
            EXPECT_EQ(flag(), 0) << "the first write takes the flag down";
            data.Close();
        }
        TLog::Global().RemoveAppender(&log);
        std::string text = log.GetText();
        std::string report = "Index file " + Path(name + c.ext) + " is damaged and not used: ";
        size_t at = text.find(report);
        EXPECT_NE(at, std::string::npos) << text;
        // A second search from just after the first hit must find nothing, which proves a single
        // report.
        EXPECT_EQ(text.find(report, at + 1), std::string::npos) << "reported more than once: " << text;

        auto r = OpenDBFTable(Dir, name);
        EXPECT_EQ(r->GetRecordCount(), 2);
        // After a write past a damaged index, the reopened table reports that the index needs a
        // rebuild.
        EXPECT_TRUE(r->IndexNeedsRebuild());
        r->ReindexTable();
        EXPECT_FALSE(r->IndexDamaged());
        // An MDX gets its index back even from garbage, as the case comment says. Only Visual
        // FoxPro with lost tag definitions ends with no index and the flag down.
        if (c.tagsKnown || c.format != dfVisualFoxPro) {
            ASSERT_TRUE(r->IndexFile() != nullptr);
            EXPECT_EQ(ExpectTagsHoldLiveRecords(*r), 2u);
            EXPECT_EQ(flag(), 0x01);
            if (c.tagsKnown) {
                // The tag can be found by name only when its definition survived the damage.
                EXPECT_GE(r->IndexFile()->GetIndexNo("PK"), 0);
            }
        } else {
            // Nothing tells what the tags were: the table goes on without them.
            EXPECT_TRUE(r->IndexFile() == nullptr);
            EXPECT_EQ(flag(), 0);
        }
    }
}

} // namespace
