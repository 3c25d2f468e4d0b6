// Randomized model tests: whatever mix of inserts, edits and deletes, every
// tag walks in key order and holds exactly the keys of the table, and every
// search through a tag finds what a sequential scan finds.
#include "IndexTestUtil.h"

#include "dbf/table/DBFData.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

using namespace velmora;
using namespace velmora::test;

namespace {

enum class KeyKind { Char, Numeric, Date, Integer, LongChar };

struct KeyCase {
    TDBFFormat Format;
    KeyKind Kind;
    bool Ascending;
};

std::string CaseName(const KeyCase& c) {
    const char* k[] = {"C", "N", "D", "I", "C200"};
    return DBFFormatName(c.Format) + "_" + k[static_cast<int>(c.Kind)] + (c.Ascending ? "_asc" : "_rnd");
}

TTableMembers MembersFor(KeyKind kind) {
    switch (kind) {
    case KeyKind::Char:
        return KeyedTable("K", "CHAR", 10, "k");
    case KeyKind::Numeric:
        return KeyedTable("K", "NUMERIC", 12, "k", 3);
    case KeyKind::Date:
        return KeyedTable("K", "DATE", -1, "k");
    case KeyKind::LongChar:
        return KeyedTable("K", "CHAR", 200, "k");
    default:
        return KeyedTable("K", "INTEGER", -1, "k");
    }
}

// The i-th value of a run: rising with i, or drawn at random from a range
// small enough to repeat (equal keys) and wide enough to split nodes.
TVirtualValue ValueFor(KeyKind kind, bool ascending, int i, std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, 3000);
    int r = ascending ? i : pick(rng);
    switch (kind) {
    case KeyKind::Char: {
        if (ascending) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "K%07d", i);
            return Text(buf);
        }
        // Short texts over few letters: shared prefixes and trailing blanks.
        std::string s;
        int len = 1 + r % 10;
        for (int k = 0; k < len; ++k)
            s.push_back("abcAB "[(r / (k + 1) + k * 7) % 6]);
        if (s[0] == ' ') s[0] = 'z';
        return Text(s);
    }
    case KeyKind::LongChar: {
        // Long keys: a few per node, so splits reach every level.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%07d", r);
        return Text(std::string(150, 'x') + buf);
    }
    case KeyKind::Numeric:
        return Float((r - 1500) / 8.0);
    case KeyKind::Date:
        return TVirtualValue::Date(36000 + r);
    default:
        return Int(r - 1500);
    }
}

class IndexModelTest : public DbfTest, public ::testing::WithParamInterface<KeyCase> {};

using Entry = std::pair<std::string, uint32_t>;

// The walk must be in key order and hold exactly the model's entries.
void ExpectTagEquals(TDBFIndexTree& idx, int tag, std::vector<Entry> model) {
    auto walked = Walk(idx, tag);
    char type = idx.GetIndexKeyType(tag);
    for (size_t i = 1; i < walked.size(); ++i)
        ASSERT_LE(idx.CompareKeys(type, walked[i - 1].first, walked[i].first), 0) << "out of order at " << i;
    std::sort(walked.begin(), walked.end());
    std::sort(model.begin(), model.end());
    ASSERT_EQ(walked.size(), model.size());
    ASSERT_TRUE(walked == model);
}

// Keys in and full walks out, straight through the index file.
TEST_P(IndexModelTest, IndexFileAgainstModel) {
    const KeyCase c = GetParam();
    std::mt19937 rng(1234 + static_cast<int>(c.Kind) * 10 + c.Format);
    auto t = Create(c.Format, "M", MembersFor(c.Kind));
    auto& idx = Tree(*t);
    std::vector<Entry> model;
    uint32_t nextRec = 1;
    std::string key;
    std::uniform_real_distribution<double> coin(0, 1);
    for (int batch = 0; batch < 10; ++batch) {
        for (int op = 0; op < 1500; ++op) {
            if (model.empty() || coin(rng) < 0.7) {
                ASSERT_TRUE(t->GetIndexKeyData(ValueFor(c.Kind, c.Ascending, static_cast<int>(nextRec), rng),
                                               0, key, 0));
                idx.Add(0, static_cast<int>(nextRec), key);
                model.emplace_back(key, nextRec++);
            } else {
                size_t victim = std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng);
                idx.Delete(0, static_cast<int>(model[victim].second), model[victim].first);
                model.erase(model.begin() + static_cast<long>(victim));
            }
        }
        ExpectTagEquals(idx, 0, model);
        // Candidate lists against the model, around a key that is present.
        const std::string& probe =
            model[std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng)].first;
        for (TDBFCompareOp op : {coEqual, coLess, coGreater, coNotEqual}) {
            std::vector<int> got;
            idx.FillCandidates(0, op, probe, got);
            std::set<int> want;
            for (auto& [k, r] : model) {
                int cmp = idx.CompareKeys(idx.GetIndexKeyType(0), k, probe);
                bool in = op == coEqual     ? cmp == 0
                          : op == coLess    ? cmp < 0
                          : op == coGreater ? cmp > 0
                                            : cmp != 0;
                if (in) want.insert(static_cast<int>(r));
            }
            std::set<int> gotSet(got.begin(), got.end());
            ASSERT_EQ(gotSet.size(), got.size()) << "a record listed twice";
            for (int r : want)
                ASSERT_TRUE(gotSet.count(r)) << "op " << op << " misses record " << r;
            // Only a dBase VII integer 0 (stored before the negatives) may come in extra.
            for (int r : gotSet)
                if (!want.count(r)) {
                    auto it = std::find_if(model.begin(), model.end(), [&](const Entry& e) {
                        return e.second == static_cast<uint32_t>(r);
                    });
                    ASSERT_TRUE(it != model.end());
                    ASSERT_EQ(it->first, std::string(4, '\0')) << "op " << op << " extra record " << r;
                }
        }
    }
    // Everything reads back the same from a fresh open.
    t->Close();
    auto r = OpenDBFTable(Dir, "M");
    ExpectTagEquals(Tree(*r), 0, model);
}

// The same through the table: appends, edits and deletes keep the tag equal
// to the keys of the records in the file (a deleted record keeps its key
// until PACK), and indexed searches match sequential ones.
TEST_P(IndexModelTest, TableAgainstSequentialScan) {
    const KeyCase c = GetParam();
    std::mt19937 rng(99 + static_cast<int>(c.Kind) * 10 + c.Format);
    TTableMembers m = MembersFor(c.Kind);
    m.Add("P", "NUMERIC", 8);
    auto t = Create(c.Format, "T", m);
    int serial = 0;
    std::uniform_real_distribution<double> coin(0, 1);
    auto fileKeys = [&](TDBFDBase& tab, bool liveOnly) {
        std::vector<Entry> out;
        std::string key;
        for (int r = 0; r < tab.GetRecordCount(); ++r) {
            tab.SetRecno(r);
            tab.ReadRecord();
            if (liveOnly && tab.GetRecordDeleted()) continue;
            tab.GetIndexKeyData(tab.GetFieldValue(0), 0, key, 0);
            out.emplace_back(key, static_cast<uint32_t>(r + 1));
        }
        return out;
    };
    for (int batch = 0; batch < 5; ++batch) {
        for (int op = 0; op < 1250; ++op) {
            double x = coin(rng);
            int count = t->GetRecordCount();
            if (count == 0 || x < 0.6) {
                t->InsertRecord({ValueFor(c.Kind, c.Ascending, ++serial, rng), Int(serial)});
            } else {
                t->Commit();
                t->SetRecno(std::uniform_int_distribution<int>(0, count - 1)(rng));
                if (x < 0.85)
                    t->EditRecord({ValueFor(c.Kind, c.Ascending, ++serial, rng), Int(serial)});
                else
                    t->SetRecordDeleted(true);
            }
        }
        t->Commit();
        ExpectTagEquals(Tree(*t), 0, fileKeys(*t, false));

        // Indexed and sequential searches must agree.
        t->SetRecno(std::uniform_int_distribution<int>(0, t->GetRecordCount() - 1)(rng));
        t->ReadRecord();
        TVirtualValue probe = t->GetFieldValue(0);
        t->Close();
        for (TDBFCompareOp op : {coEqual, coLess, coGreaterEqual, coNotEqual}) {
            std::vector<int> found[2];
            for (int indexed = 0; indexed < 2; ++indexed) {
                TDBFData data(Dir, c.Format, "T");
                data.FUseIndexedSearch = indexed == 1;
                for (data.Open({{0, op, probe}}); !data.Eof(); data.Next())
                    found[indexed].push_back(data.GetBookmark());
                std::sort(found[indexed].begin(), found[indexed].end());
            }
            ASSERT_EQ(found[0], found[1]) << "op " << op << " value " << probe.AsText();
        }
        t = OpenDBFTable(Dir, "T");
    }
    // PACK rebuilds the tag from the live records only.
    t->PackTable(false, true);
    ExpectTagEquals(Tree(*t), 0, fileKeys(*t, true));
}

// A load into an empty table builds its tags at the end from the sorted keys
// (a budget this small spills them in many runs): every walk holds exactly
// the keys of the records in order, equals entry for entry the walk of the
// same load added key by key, and indexed searches find what scans find.
// Until the build the table's index flag is down.
TEST_P(IndexModelTest, BulkLoadEqualsRowByRowLoad) {
    const KeyCase c = GetParam();
    TTableMembers m = MembersFor(c.Kind);
    m.Add("P", "NUMERIC", 8);
    const int rows = 12000;
    for (const char* name : {"B", "R"}) {
        const bool bulk = name[0] == 'B';
        std::mt19937 rng(7 + static_cast<int>(c.Kind) * 10 + c.Format);
        auto t = Create(c.Format, name, m);
        t->SetBulkIndexBuild(bulk, 64 * 1024);
        for (int i = 1; i <= rows; ++i) {
            t->InsertRecord({ValueFor(c.Kind, c.Ascending, i, rng), Int(i)});
            if (i % 1000 == 0) t->Commit();
        }
        EXPECT_EQ(t->BulkIndexPending(), bulk);
        EXPECT_EQ((t->HeaderBytes()[28] & 0x01) == 0, bulk) << "index flag while the tags wait";
        if (bulk) {
            EXPECT_GT(Tree(*t).BulkRuns(), 1u);
        }
        t->Close();
    }
    auto b = OpenDBFTable(Dir, "B");
    auto r = OpenDBFTable(Dir, "R");
    ASSERT_EQ(b->HeaderBytes()[28] & 0x01, 0x01);
    auto walked = Walk(Tree(*b), 0);
    ASSERT_TRUE(walked == Walk(Tree(*r), 0)) << "bulk and key-by-key tags differ";
    std::vector<Entry> keys;
    std::string key;
    for (int i = 0; i < b->GetRecordCount(); ++i) {
        b->SetRecno(i);
        b->ReadRecord();
        b->GetIndexKeyData(b->GetFieldValue(0), 0, key, 0);
        keys.emplace_back(key, static_cast<uint32_t>(i + 1));
    }
    ExpectTagEquals(Tree(*b), 0, keys);
    b->SetRecno(rows / 3);
    b->ReadRecord();
    TVirtualValue probe = b->GetFieldValue(0);
    b->Close();
    for (TDBFCompareOp op : {coEqual, coLess, coGreaterEqual}) {
        std::vector<int> found[2];
        for (int indexed = 0; indexed < 2; ++indexed) {
            TDBFData data(Dir, c.Format, "B");
            data.FUseIndexedSearch = indexed == 1;
            for (data.Open({{0, op, probe}}); !data.Eof(); data.Next())
                found[indexed].push_back(data.GetBookmark());
            std::sort(found[indexed].begin(), found[indexed].end());
        }
        ASSERT_EQ(found[0], found[1]) << "op " << op << " value " << probe.AsText();
    }
}

std::vector<KeyCase> AllCases() {
    std::vector<KeyCase> out;
    for (TDBFFormat f : {dfdBaseVII, dfVisualFoxPro})
        for (KeyKind k :
             {KeyKind::Char, KeyKind::Numeric, KeyKind::Date, KeyKind::Integer, KeyKind::LongChar})
            for (bool asc : {true, false})
                out.push_back({f, k, asc});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Keys, IndexModelTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return CaseName(i.param); });

} // namespace
