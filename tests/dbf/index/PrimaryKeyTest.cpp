// A primary key made through the SQL gateway (a plain tag named pk_ + the
// table's name) keeps its keys unique among the live records; the tag bits
// stay as written, and tags of files made elsewhere keep their own rules.
#include "IndexTestUtil.h"

#include "core/TextUtils.h"

#include <gmock/gmock.h>
#include <set>

using namespace velmora;
using namespace velmora::test;
using ::testing::HasSubstr;

namespace {

class PrimaryKeyTest : public DbfTest {};

const TDBFFormat kIndexed[] = {dfdBaseIV, dfdBaseV, dfdBaseVII, dfFoxPro2, dfVisualFoxPro};

int LiveRecords(TDBFDBase& t) {
    int live = 0;
    for (t.First(); !t.Eof(); t.Next())
        live += t.ReadRecord() && !t.GetRecordDeleted();
    return live;
}

// A key of one column and a key joined from two, in every flavour with
// index files: first a load into the empty table (its keys wait for the
// end, and come out of order too), then the table reopened (every key in
// the tag).
TEST_F(PrimaryKeyTest, RecordsThatRepeatALiveKeyAreRefused) {
    struct Key {
        const char* Table;
        std::vector<TIndexColumnInfo> Columns;
        const char* Shown; // the key of (3, "a") in the message
    };
    const Key keys[] = {{"ORDERS", {{0, false}}, "ID = 3"},
                        {"LINES", {{0, false}, {1, false}}, "ID = 3, PART = a"}};
    for (TDBFFormat format : kIndexed)
        for (const Key& k : keys) {
            SCOPED_TRACE(DBFFormatName(format) + " " + k.Table);
            const bool joined = k.Columns.size() > 1;
            TTableMembers m;
            m.Add("ID", "NUMERIC", 8).Add("PART", "CHAR", 4).Add("NAME", "CHAR", 10);
            m.Constraints.push_back({ctPrimaryKey, "pk_" + LowerCase(k.Table), k.Columns});
            auto t = Create(format, k.Table, m);
            auto insert = [&](int id, const char* part) {
                return ErrorOf([&] { t->InsertRecord({Int(id), Text(part), Text("n")}); });
            };
            for (int id : {1, 3, 5, 2})
                EXPECT_EQ(insert(id, "a"), "");
            const std::string repeated = insert(3, "a");
            EXPECT_THAT(repeated,
                        HasSubstr(std::string("Duplicate key ") + k.Shown + " in primary key PK_" + k.Table +
                                  " of " + t->FileName() + ": record 2 holds it already"));
            EXPECT_EQ(insert(3, "b") == "", joined) << "another part makes another key only when joined";
            EXPECT_EQ(t->GetRecordCount(), joined ? 5 : 4);
            t->Close();

            t = OpenDBFTable(Dir, k.Table);
            EXPECT_THAT(insert(5, "a"), HasSubstr("record 3 holds it already"));
            // The key of a deleted record is free again.
            t->SetRecno(2);
            t->SetRecordDeleted(true);
            EXPECT_EQ(insert(5, "a"), "");
            // An edit may keep its key, not take another live record's.
            t->SetRecno(0);
            EXPECT_EQ(ErrorOf([&] { t->EditRecord({Int(1), Text("a"), Text("renamed")}); }), "");
            t->SetRecno(0);
            EXPECT_THAT(ErrorOf([&] {
                            t->EditRecord({Int(2), Text("a"), Text("taken")});
                        }),
                        HasSubstr("Duplicate key"));
            t->SetRecno(0);
            ASSERT_TRUE(t->ReadRecord());
            EXPECT_EQ(t->GetFieldValue(0).AsText(), "1");
            EXPECT_EQ(Trim(t->GetFieldValue(2).AsText()), "renamed");
            t->Close();

            t = OpenDBFTable(Dir, k.Table);
            EXPECT_EQ(LiveRecords(*t), joined ? 5 : 4);
            EXPECT_EQ(t->HeaderBytes()[28] & 0x01, 0x01);
            EXPECT_EQ(ExpectTagsHoldLiveRecords(*t), static_cast<size_t>(joined ? 5 : 4));
            EXPECT_FALSE(Tree(*t).GetIndexIsUnique(0)) << "the tag is written as before";
            t->Close();
        }
}

// Keys of a load into an empty table that come in any order: the repeated
// ones are refused, all others kept, and the tags hold every record.
TEST_F(PrimaryKeyTest, ALoadInAnyOrderKeepsTheFirstOfEachKey) {
    for (TDBFFormat format : {dfdBaseIV, dfVisualFoxPro}) {
        SCOPED_TRACE(DBFFormatName(format));
        auto t = Create(format, "SALES", KeyedTable("ID", "NUMERIC", 8, "pk_sales"));
        std::set<int> kept;
        int refused = 0, repeated = 0;
        for (int i = 0; i < 3000; ++i) {
            // Ascending for a while, then values of 0..2999 in a mixed order.
            int id = i < 1000 ? i : (i * 7919) % 3000;
            repeated += !kept.insert(id).second;
            refused += ErrorOf([&] { t->InsertRecord({Int(id)}); }) != "";
        }
        t->Close();
        t = OpenDBFTable(Dir, "SALES");
        std::set<int> ids;
        for (t->First(); !t->Eof(); t->Next()) {
            ASSERT_TRUE(t->ReadRecord());
            EXPECT_TRUE(ids.insert(std::stoi(t->GetFieldValue(0).AsText())).second);
        }
        EXPECT_EQ(ids, kept);
        EXPECT_EQ(refused, repeated);
        EXPECT_GT(repeated, 0);
        EXPECT_EQ(ExpectTagsHoldLiveRecords(*t), ids.size());
        t->Close();
    }
}

// A run killed while it loaded leaves the index flag down over tags that
// miss records: the next insert rebuilds the tags first, so that the rows it
// brings are checked against every key already there.
TEST_F(PrimaryKeyTest, AnIndexLeftIncompleteIsRebuiltBeforeTheNextRow) {
    for (TDBFFormat format : {dfdBaseIV, dfVisualFoxPro}) {
        SCOPED_TRACE(DBFFormatName(format));
        const std::string ext = format == dfdBaseIV ? ".MDX" : ".CDX";
        Create(format, "K", KeyedTable("N", "NUMERIC", 6, "pk_k"))->Close();
        const std::string emptyTags = File("K" + ext);
        auto t = OpenDBFTable(Dir, "K");
        for (int n : {1, 2, 3})
            t->InsertRecord({Int(n)});
        t->Close();
        WriteFileBytes(Path("K" + ext), emptyTags);
        std::string table = File("K.DBF");
        table[28] = static_cast<char>(table[28] & ~0x01);
        WriteFileBytes(Path("K.DBF"), table);

        t = OpenDBFTable(Dir, "K");
        EXPECT_THAT(ErrorOf([&] { t->InsertRecord({Int(2)}); }), HasSubstr("record 2 holds it already"));
        EXPECT_TRUE(t->TakeIndexRebuilt());
        EXPECT_EQ(ErrorOf([&] { t->InsertRecord({Int(4)}); }), "");
        t->Close();
        t = OpenDBFTable(Dir, "K");
        EXPECT_EQ(t->HeaderBytes()[28] & 0x01, 0x01);
        EXPECT_EQ(ExpectTagsHoldLiveRecords(*t), 4u);
        t->Close();
    }
}

// Files made elsewhere: a plain tag of another name is no primary key, and
// a unique or descending tag keeps its own rule (a unique tag takes the
// first record of a key and the record still goes in).
TEST_F(PrimaryKeyTest, TagsOfOtherProgramsKeepTheirRules) {
    struct Case {
        TDBFFormat Format;
        const char* Ext;
        const char* Key;
        size_t FlagOffset; // in the tag header; 0: unchanged
        uint8_t Flag;
    };
    const Case cases[] = {
        {dfdBaseIV, ".MDX", "n", 0, 0},
        {dfVisualFoxPro, ".CDX", "n", 0, 0},
        {dfdBaseVII, ".MDX", "pk_k", 6 * 512 + 8, 0x50},    // unique
        {dfdBaseVII, ".MDX", "pk_k", 6 * 512 + 8, 0x18},    // descending
        {dfVisualFoxPro, ".CDX", "pk_k", 1536 + 14, 0x61},  // unique
        {dfVisualFoxPro, ".CDX", "pk_k", 1536 + 502, 0x01}, // descending
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DBFFormatName(c.Format) + " " + c.Key + " " + std::to_string(c.Flag));
        for (const char* ext : {".DBF", ".MDX", ".CDX"})
            DbfDeleteFile(Path(std::string("K") + ext));
        Create(c.Format, "K", KeyedTable("N", "NUMERIC", 6, c.Key))->Close();
        if (c.FlagOffset) {
            std::string bytes = File(std::string("K") + c.Ext);
            bytes[c.FlagOffset] = static_cast<char>(c.Flag);
            WriteFileBytes(Path(std::string("K") + c.Ext), bytes);
        }
        auto t = OpenDBFTable(Dir, "K");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ErrorOf([&] { t->InsertRecord({Int(7)}); }), "");
        t->Close();
        t = OpenDBFTable(Dir, "K");
        EXPECT_EQ(LiveRecords(*t), 3);
        EXPECT_EQ(Walk(Tree(*t), 0).size(), Tree(*t).GetIndexIsUnique(0) ? 1u : 3u);
        t->Close();
    }
}

} // namespace
