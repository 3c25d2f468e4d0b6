// Tags built bottom-up from sorted entries: the level logic on a layout of
// tiny nodes kept in memory (every size from no entry to many levels), and
// the CDX and MDX layouts at their edges (no key, one key, exactly one full
// leaf, one more, equal keys only, the longest keys, many levels), each
// walking as the same load added key by key, found by searches, and taking
// further keys row by row afterwards.
#include "IndexTestUtil.h"

#include "dbf/index/IndexPacker.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

using namespace velmora;
using namespace velmora::test;

namespace {

// ---------------------------------------------------------------- level logic

constexpr size_t kFakeNodeSize = 256;
constexpr uint32_t kFakeRoot = 9999; // where the root goes, as a CDX tag header names it

struct FakeEntry {
    std::string Key;
    uint32_t RecNo = 0;
    uint32_t Child = 0;
    bool operator==(const FakeEntry&) const = default;
};

struct FakeNode {
    bool Leaf = false, Root = false;
    uint32_t Self = 0, Left = 0, Right = 0;
    std::vector<FakeEntry> Entries;
};

// Nodes of at most Capacity four-byte keys, serialized as text lines.
class TFakePackedNode : public TPackedNode {
public:
    TFakePackedNode(bool leaf, size_t capacity) : FLeaf(leaf), FCapacity(capacity) {}
    bool Add(std::string_view key, uint32_t recNo, uint32_t child) override {
        if (FEntries.size() >= FCapacity) return false;
        FEntries.push_back({std::string(key), recNo, child});
        return true;
    }
    bool Empty() const override { return FEntries.empty(); }
    void Encode(std::string& out, uint32_t self, uint32_t left, uint32_t right, bool root) override {
        out = std::to_string(FLeaf) + " " + std::to_string(root) + " " + std::to_string(self) + " " +
              std::to_string(left) + " " + std::to_string(right) + " " + std::to_string(FEntries.size());
        for (auto& e : FEntries)
            out += " " + e.Key + " " + std::to_string(e.RecNo) + " " + std::to_string(e.Child);
        out.resize(kFakeNodeSize, ' ');
    }
    void Clear() override { FEntries.clear(); }
    std::string_view LastKey() const override { return FEntries.back().Key; }
    uint32_t LastRecNo() const override { return FEntries.back().RecNo; }

private:
    bool FLeaf;
    size_t FCapacity;
    std::vector<FakeEntry> FEntries;
};

class TFakeLayout : public TPackLayout {
public:
    TFakeLayout(size_t leafCapacity, size_t interiorCapacity)
        : FLeafCap(leafCapacity), FInteriorCap(interiorCapacity) {}
    std::unique_ptr<TPackedNode> NewNode(bool leaf) override {
        return std::make_unique<TFakePackedNode>(leaf, leaf ? FLeafCap : FInteriorCap);
    }
    uint32_t Allocate(int, bool) override {
        Allocated.insert(FNext);
        return FNext++;
    }
    uint32_t RootAddress(bool) override { return kFakeRoot; }
    void SetRoot(uint32_t address) override { Root = address; }
    int64_t FileOffset(uint32_t address) const override { return int64_t(address) * int64_t(kFakeNodeSize); }
    size_t NodeSize() const override { return kFakeNodeSize; }
    void WriteNodes(int64_t offset, const std::string& bytes) override {
        ASSERT_EQ(bytes.size() % kFakeNodeSize, 0u);
        for (size_t at = 0; at < bytes.size(); at += kFakeNodeSize) {
            FakeNode n;
            std::istringstream in(bytes.substr(at, kFakeNodeSize));
            size_t count = 0;
            in >> n.Leaf >> n.Root >> n.Self >> n.Left >> n.Right >> count;
            n.Entries.resize(count);
            for (auto& e : n.Entries)
                in >> e.Key >> e.RecNo >> e.Child;
            ASSERT_EQ(int64_t(n.Self) * int64_t(kFakeNodeSize), offset + int64_t(at))
                << "written at its place";
            ASSERT_TRUE(Nodes.emplace(n.Self, n).second) << "node " << n.Self << " written twice";
        }
    }

    std::set<uint32_t> Allocated;
    std::map<uint32_t, FakeNode> Nodes;
    uint32_t Root = kNone;

private:
    size_t FLeafCap, FInteriorCap;
    uint32_t FNext = 1;
};

// The entries under a node in order; every interior entry names its child's
// last entry, and all leaves lie at one depth. Nodes of each level are
// gathered left to right.
void Collect(const TFakeLayout& layout, uint32_t address, size_t depth, std::vector<FakeEntry>& out,
             std::vector<std::vector<uint32_t>>& levels, std::set<size_t>& leafDepths) {
    auto it = layout.Nodes.find(address);
    ASSERT_NE(it, layout.Nodes.end()) << "node " << address << " never written";
    const FakeNode& n = it->second;
    ASSERT_FALSE(n.Entries.empty());
    if (levels.size() <= depth) levels.resize(depth + 1);
    levels[depth].push_back(address);
    if (n.Leaf) {
        leafDepths.insert(depth);
        out.insert(out.end(), n.Entries.begin(), n.Entries.end());
        return;
    }
    for (const FakeEntry& e : n.Entries) {
        size_t before = out.size();
        Collect(layout, e.Child, depth + 1, out, levels, leafDepths);
        ASSERT_GT(out.size(), before);
        EXPECT_EQ(e.Key, out.back().Key);
        EXPECT_EQ(e.RecNo, out.back().RecNo);
    }
}

TEST(IndexPackerLevels, EveryShapeFromNoEntryToManyLevels) {
    constexpr size_t kLeaf = 4, kInterior = 3;
    // No entry, one, a full leaf, one more, two full levels, one more, and
    // enough for several levels; every second run has equal keys only.
    for (size_t count : {0, 1, 4, 5, 12, 13, 36, 37, 500}) {
        for (bool same : {false, true}) {
            SCOPED_TRACE("count " + std::to_string(count) + (same ? " equal keys" : ""));
            TFakeLayout layout(kLeaf, kInterior);
            std::vector<FakeEntry> in;
            {
                TIndexPacker packer(layout);
                for (size_t i = 0; i < count; ++i) {
                    char key[24];
                    std::snprintf(key, sizeof key, "k%03zu", same ? 7 : i);
                    in.push_back({key, static_cast<uint32_t>(i + 1), 0});
                    packer.Add(in.back().Key, in.back().RecNo);
                }
                packer.Finish();
            }
            if (count == 0) {
                EXPECT_TRUE(layout.Nodes.empty());
                EXPECT_EQ(layout.Root, TPackLayout::kNone);
                continue;
            }
            ASSERT_EQ(layout.Root, kFakeRoot);
            ASSERT_TRUE(layout.Nodes.at(kFakeRoot).Root);
            std::vector<FakeEntry> out;
            std::vector<std::vector<uint32_t>> levels;
            std::set<size_t> leafDepths;
            Collect(layout, kFakeRoot, 0, out, levels, leafDepths);
            ASSERT_EQ(out, in);
            EXPECT_EQ(leafDepths.size(), 1u) << "leaves at one depth";
            // Each level linked left to right; every node but the last of its
            // level full.
            for (size_t d = 0; d < levels.size(); ++d) {
                const auto& row = levels[d];
                for (size_t i = 0; i < row.size(); ++i) {
                    const FakeNode& n = layout.Nodes.at(row[i]);
                    EXPECT_EQ(n.Root, d == 0);
                    EXPECT_EQ(n.Left, i == 0 ? TPackLayout::kNone : row[i - 1]);
                    EXPECT_EQ(n.Right, i + 1 == row.size() ? TPackLayout::kNone : row[i + 1]);
                    if (i + 1 < row.size()) {
                        EXPECT_EQ(n.Entries.size(), n.Leaf ? kLeaf : kInterior);
                    }
                }
            }
            // Every place taken holds a node; the root is in its own place.
            std::set<uint32_t> written;
            for (auto& [address, n] : layout.Nodes)
                if (address != kFakeRoot) written.insert(address);
            EXPECT_EQ(written, layout.Allocated);
        }
    }
}

// ---------------------------------------------------------------- the formats

struct FormatCase {
    TDBFFormat Format;
    int KeyLength;
};

std::string FormatCaseName(const ::testing::TestParamInfo<FormatCase>& i) {
    return DBFFormatName(i.param.Format) + "_C" + std::to_string(i.param.KeyLength);
}

class IndexPackerFormatTest : public DbfTest, public ::testing::WithParamInterface<FormatCase> {
protected:
    // Keys spread over the alphabet, padded to the column (blank tails and
    // shared heads, as leaves compress them).
    static std::string KeyText(int i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%c%06d", 'A' + i % 26, i);
        return buf;
    }

    // A table named `name` loaded with the given keys in that order.
    void Load(const std::string& name, const std::vector<std::string>& keys, bool bulk) {
        auto t = Create(GetParam().Format, name, KeyedTable("K", "CHAR", GetParam().KeyLength, "k"));
        t->SetBulkIndexBuild(bulk);
        for (const std::string& k : keys)
            t->InsertRecord({Text(k)});
        t->Close();
    }

    // Entries of the first leaf of a table's tag, and the tag's depth.
    static std::pair<int, size_t> FirstLeaf(TDBFIndexTree& idx) {
        TDBFIndexPosition p = idx.GetLeftmostEntry(0);
        const size_t depth = p.size();
        if (!idx.Normalize(p, 0)) return {0, depth};
        const uint32_t leaf = p.back().BlockNo;
        int n = 0;
        do {
            ++n;
        } while (idx.IncEntryNo(p, 0) && p.back().BlockNo == leaf);
        return {n, depth};
    }
};

TEST_P(IndexPackerFormatTest, EdgesWalkAsKeyByKeyAndTakeMoreKeys) {
    const int probeRows = GetParam().KeyLength > 100 ? 400 : 3000;
    std::vector<std::string> universe;
    for (int i = 0; i < probeRows; ++i)
        universe.push_back(KeyText(i));
    std::sort(universe.begin(), universe.end());
    std::mt19937 rng(11);
    auto shuffled = [&](std::vector<std::string> keys) {
        std::shuffle(keys.begin(), keys.end(), rng);
        return keys;
    };
    // How many of these keys a packed leaf holds.
    Load("PROBE", shuffled(universe), true);
    int full;
    size_t probeDepth;
    {
        auto t = OpenDBFTable(Dir, "PROBE");
        std::tie(full, probeDepth) = FirstLeaf(Tree(*t));
    }
    ASSERT_GT(full, 1);
    ASSERT_LT(full, probeRows);
    // As full as keys added in ascending order leave their leaves.
    Load("ASCENDING", universe, false);
    {
        auto t = OpenDBFTable(Dir, "ASCENDING");
        EXPECT_EQ(FirstLeaf(Tree(*t)).first, full)
            << "a packed leaf holds as many entries as the format takes";
    }
    if (GetParam().KeyLength > 100) {
        EXPECT_GE(probeDepth, 4u) << "long keys make many levels";
    }

    struct SizeCase {
        const char* Name;
        std::vector<std::string> Keys;
        size_t Depth; // of the packed tag; 0: not checked
    };
    std::vector<SizeCase> cases = {
        {"no key", {}, 1},
        {"one key", {universe[0]}, 1},
        {"one full leaf", shuffled({universe.begin(), universe.begin() + full}), 1},
        {"one more than a full leaf", shuffled({universe.begin(), universe.begin() + full + 1}), 2},
        {"equal keys only", std::vector<std::string>(3 * full + 2, universe[5]), 0},
        {"many levels", shuffled(universe), probeDepth},
    };
    int n = 0;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string bulk = "B" + std::to_string(n), byKey = "R" + std::to_string(n);
        ++n;
        Load(bulk, c.Keys, true);
        Load(byKey, c.Keys, false);
        auto b = OpenDBFTable(Dir, bulk);
        auto r = OpenDBFTable(Dir, byKey);
        auto walked = Walk(Tree(*b), 0);
        ASSERT_EQ(walked.size(), c.Keys.size());
        ASSERT_TRUE(walked == Walk(Tree(*r), 0)) << "packed and key-by-key tags differ";
        if (c.Depth) {
            EXPECT_EQ(FirstLeaf(Tree(*b)).second, c.Depth);
        }
        // Every key is found, with all its records in record order.
        std::map<std::string, std::vector<int>> records;
        for (auto& [key, recNo] : walked)
            records[key].push_back(static_cast<int>(recNo));
        for (auto& [key, recNos] : records) {
            std::vector<int> found;
            Tree(*b).FillCandidates(0, coEqual, key, found);
            ASSERT_EQ(found, recNos) << "key " << key;
        }
        // The packed nodes take keys row by row: between, before and after
        // the ones there, splitting full nodes.
        std::vector<std::pair<std::string, uint32_t>> model = walked;
        std::uniform_int_distribution<int> pick(0, probeRows + 50);
        for (int i = 0; i < 2 * full + 5; ++i) {
            std::string k = i % 3 == 0 && !c.Keys.empty() ? c.Keys[i % c.Keys.size()] : KeyText(pick(rng));
            b->InsertRecord({Text(k)});
            std::string key;
            b->GetIndexKeyData(Text(k), 0, key, 0);
            model.emplace_back(key, static_cast<uint32_t>(b->GetRecordCount()));
        }
        b->Commit();
        std::sort(model.begin(), model.end());
        ASSERT_TRUE(Walk(Tree(*b), 0) == model) << "keys added after the packed build";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, IndexPackerFormatTest,
                         ::testing::Values(FormatCase{dfVisualFoxPro, 10}, FormatCase{dfVisualFoxPro, 242},
                                           FormatCase{dfdBaseVII, 10}, FormatCase{dfdBaseVII, 254},
                                           FormatCase{dfdBaseV, 10}, FormatCase{dfFoxPro2, 10}),
                         FormatCaseName);

} // namespace

class IndexPackerReindexTest : public DbfTest {};

// A unique tag (as other programs make them) keeps one entry per key, the
// first record's: REINDEX builds it so from the sorted keys as adding them
// one by one does.
TEST_F(IndexPackerReindexTest, UniqueTagKeepsTheFirstRecordOfEachKey) {
    struct UniqueCase {
        TDBFFormat Format;
        const char* Index;
        size_t FlagAt; // byte of the first tag's header holding the unique flag
        uint8_t Flag;
    };
    // The first tag's header follows the file header and the tag directory's
    // root (CDX), or the file header and tag table pages (MDX).
    for (const UniqueCase& c : {UniqueCase{dfVisualFoxPro, ".CDX", 1536 + 14, 0x01},
                                UniqueCase{dfdBaseVII, ".MDX", 6 * 512 + 8, 0x40},
                                UniqueCase{dfdBaseV, ".MDX", 4 * 512 + 8, 0x40}}) {
        SCOPED_TRACE(DBFFormatName(c.Format));
        std::vector<std::vector<std::pair<std::string, uint32_t>>> walks;
        std::map<std::string, uint32_t> firstRecord; // key as the tag holds it
        for (bool bulk : {true, false}) {
            const std::string name = bulk ? "UB" : "UR";
            {
                auto t = Create(c.Format, name, KeyedTable("K", "CHAR", 10, "k"));
                t->SetBulkIndexBuild(false);
                std::mt19937 rng(5);
                std::uniform_int_distribution<int> pick(0, 499);
                for (int i = 0; i < 3000; ++i) {
                    std::string k = "U" + std::to_string(pick(rng));
                    t->InsertRecord({Text(k)});
                    k.resize(10, ' ');
                    firstRecord.emplace(k, static_cast<uint32_t>(i + 1));
                }
                t->Close();
            }
            std::string bytes = File(name + c.Index);
            ASSERT_GT(bytes.size(), c.FlagAt);
            bytes[c.FlagAt] = static_cast<char>(static_cast<uint8_t>(bytes[c.FlagAt]) | c.Flag);
            WriteFileBytes(Path(name + c.Index), bytes);
            auto t = OpenDBFTable(Dir, name);
            ASSERT_TRUE(Tree(*t).GetIndexIsUnique(0));
            t->SetBulkIndexBuild(bulk);
            t->ReindexTable();
            walks.push_back(Walk(Tree(*t), 0));
        }
        ASSERT_TRUE(walks[0] == walks[1]) << "packed and key-by-key unique tags differ";
        std::map<std::string, uint32_t> kept(walks[0].begin(), walks[0].end());
        EXPECT_EQ(kept.size(), walks[0].size()) << "a key held twice";
        EXPECT_EQ(kept, firstRecord);
    }
}
