#include "dbf/index/IndexTree.h"

#include "core/Log.h"
#include "dbf/index/IndexBuildProgress.h"
#include "dbf/io/DBFError.h"
#include "dbf/io/DBFFile.h"
#include "dbf/table/DBFDBase.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

namespace {
// Deeper trees than this only come from damaged files (a loop of children).
constexpr size_t kMaxDepth = 48;
} // namespace

std::string EncodeOrderedDouble(double v) {
    if (std::isnan(v) || v == 0) v = 0.0;
    uint64_t bits = DoubleBits(v);
    bits = (bits >> 63) ? ~bits : bits ^ (uint64_t{1} << 63);
    std::string out(8, '\0');
    PutBE64(reinterpret_cast<uint8_t*>(out.data()), bits);
    return out;
}

double DecodeOrderedDouble(const uint8_t* p) {
    uint64_t bits = GetBE64(p);
    if (bits == 0) return 0.0;
    bits = (bits >> 63) ? bits & ~(uint64_t{1} << 63) : ~bits;
    return BitsDouble(bits);
}

TDBFIndexTree::TDBFIndexTree(TDBFDBase* parent, std::string fileName)
    : TDBFIndexFile(parent, std::move(fileName)) {}

TDBFIndexTree::~TDBFIndexTree() = default;

const TDBFExpressionValue& TDBFIndexTree::GetIndexExpression(int idxNo) const {
    if (idxNo < 0 || idxNo >= static_cast<int>(FExpressions.size()))
        DbfRaise("Index number %d out of range (%d tags)", idxNo, static_cast<int>(FExpressions.size()));
    return FExpressions[idxNo];
}

std::string TDBFIndexTree::GetIndexExpressionFieldName(int idxNo) const {
    int f = GetIndexExpression(idxNo).FieldNo;
    return f >= 0 && f < FDBF->FieldCount() ? FDBF->Field(f).Name : std::string();
}

int TDBFIndexTree::GetIndexKeyFieldNo(int idxNo) const {
    if (idxNo < 0 || idxNo >= static_cast<int>(FExpressions.size())) return -1;
    return FExpressions[idxNo].FieldNo;
}

int TDBFIndexTree::Compare(int idxNo, const std::string& a, const std::string& b) const {
    int c = CompareKeys(GetIndexKeyType(idxNo), a, b);
    return GetIndexIsDescending(idxNo) ? -c : c;
}

TIndexNodePtr TDBFIndexTree::GetNode(int idxNo, uint32_t blockNo) {
    TIndexNodePtr& memo = FMemo[(blockNo ^ (blockNo >> 9)) % kMemoSize];
    if (memo && memo->BlockNo == blockNo) return memo;
    auto it = FCache.find(blockNo);
    if (it != FCache.end()) {
        memo = it->second;
        return it->second;
    }
    TIndexNodePtr node;
    try {
        node = std::make_shared<TIndexNode>(DecodeNode(idxNo, blockNo));
    } catch (const EDBFIndexDamaged&) {
        throw;
    } catch (const EDBFError& e) {
        // A node that cannot be read or makes no sense: the file is damaged.
        throw EDBFIndexDamaged(e.what());
    }
    ++FNodeReads;
    // Bounded: write what changed and start over rather than track ages;
    // the hot path (root and current branch) comes back with a few reads.
    if (FCache.size() >= FCacheLimit) TrimCache();
    // Trimming writes, and settling keys on the way may have fetched this
    // very node: the cached one is the one to change.
    auto [it2, added] = FCache.emplace(blockNo, node);
    if (!added) node = it2->second;
    FMemo[(blockNo ^ (blockNo >> 9)) % kMemoSize] = node;
    return node;
}

void TDBFIndexTree::MarkDirty(int idxNo, const TIndexNodePtr& node) {
    node->DirtyTag = idxNo;
    if (node->Dirty) return;
    node->Dirty = true;
    FDirty.push_back(node);
}

void TDBFIndexTree::PutNode(int idxNo, TIndexNode node) {
    uint32_t block = node.BlockNo;
    auto it = FCache.find(block);
    if (it == FCache.end() && FCache.size() >= FCacheLimit) {
        // Trim first: it may bring the block back (see GetNode).
        TrimCache();
        it = FCache.find(block);
    }
    if (it != FCache.end()) {
        bool dirty = it->second->Dirty;
        *it->second = std::move(node);
        it->second->Dirty = dirty;
        MarkDirty(idxNo, it->second);
        return;
    }
    auto p = std::make_shared<TIndexNode>(std::move(node));
    p->Dirty = false;
    FCache.emplace(block, p);
    MarkDirty(idxNo, p);
}

void TDBFIndexTree::Touch(int idxNo, const TIndexNodePtr& node) {
    // The cache may have started over since the node was fetched.
    auto it = FCache.find(node->BlockNo);
    if (it == FCache.end())
        FCache.emplace(node->BlockNo, node);
    else if (it->second != node)
        it->second = node;
    TIndexNodePtr& memo = FMemo[(node->BlockNo ^ (node->BlockNo >> 9)) % kMemoSize];
    if (memo && memo->BlockNo == node->BlockNo) memo = node;
    MarkDirty(idxNo, node);
}

void TDBFIndexTree::ClearCache() {
    // Unwritten changes go, and with them the interior keys still owed.
    for (auto& h : FAppendHints)
        h.ParentsPending = false;
    FAnyParentsPending = false;
    for (auto& n : FDirty)
        n->Dirty = false;
    ForgetMemo();
    FCache.clear();
    FDirty.clear();
    Restructured();
}

const TDBFIndexPosition* TDBFIndexTree::AppendPosition(int idxNo, const std::string& key) {
    if (GetIndexIsDescending(idxNo) || idxNo < -1) return nullptr;
    size_t slot = static_cast<size_t>(idxNo + 1);
    if (FAppendHints.size() <= slot) FAppendHints.resize(slot + 1);
    TAppendHint& hint = FAppendHints[slot];
    if (hint.Version != FVersion) {
        // Pending keys belong to the path about to be replaced.
        SettleParents();
        hint.Path.clear();
        hint.Leaf.reset();
        DescendRightmost(idxNo, RootBlock(idxNo), hint.Path);
        hint.Leaf = GetNode(idxNo, hint.Path.back().BlockNo);
        hint.Version = FVersion;
    }
    const TIndexNode& leaf = *hint.Leaf;
    // An empty leaf proves nothing about the keys left of it. (Ascending:
    // the raw comparison is the tag's.)
    if (leaf.Entries.empty() || CompareKeys(GetIndexKeyType(idxNo), leaf.Entries.back().Key, key) >= 0)
        return nullptr;
    hint.Path.back().EntryNo = static_cast<int>(leaf.Entries.size());
    return &hint.Path;
}

void TDBFIndexTree::SettleAllParents() {
    FAnyParentsPending = false;
    // Every change of the tree's shape settles first, so the paths are
    // current. (Settling may fetch nodes and so start the cache over, which
    // moves the version on but leaves the paths as they are.)
    for (size_t slot = 0; slot < FAppendHints.size(); ++slot)
        if (FAppendHints[slot].ParentsPending && FAppendHints[slot].Version != FVersion)
            throw EDBFAssertion(DbfFormat("Append path of tag %d is stale", static_cast<int>(slot) - 1));
    for (size_t slot = 0; slot < FAppendHints.size(); ++slot) {
        TAppendHint& hint = FAppendHints[slot];
        if (!hint.ParentsPending) continue;
        hint.ParentsPending = false;
        SettleAppendPath(static_cast<int>(slot) - 1, hint.Path);
    }
}

void TDBFIndexTree::TrimCache() {
    // Write what changed, then keep the interior nodes (few, and on every
    // search path) and let the leaves go.
    Flush();
    ForgetMemo();
    size_t interior = 0;
    for (auto it = FCache.begin(); it != FCache.end();) {
        if (it->second->IsLeaf) {
            it = FCache.erase(it);
        } else {
            ++interior;
            ++it;
        }
    }
    if (interior >= FCacheLimit / 2) FCache.clear();
    // The leaves the append paths hold stay: they are the ones in use, and
    // the paths stay valid, as the tree keeps its shape.
    for (auto& hint : FAppendHints)
        if (hint.Version == FVersion && hint.Leaf) FCache.emplace(hint.Leaf->BlockNo, hint.Leaf);
}

void TDBFIndexTree::Flush() {
    SettleParents();
    if (FDirty.empty()) return;
    // Children before the nodes that point at them (leaves, then interior
    // nodes, then roots), so that a process killed halfway leaves no node
    // pointing at a block not yet written; within each group in file order,
    // so that appended nodes extend the file without holes.
    std::vector<TIndexNodePtr> dirty;
    dirty.swap(FDirty);
    auto rank = [](const TIndexNode& n) { return n.IsLeaf ? 0 : ((n.Attributes & 1) ? 2 : 1); };
    std::sort(dirty.begin(), dirty.end(), [&](const TIndexNodePtr& a, const TIndexNodePtr& b) {
        int ra = rank(*a), rb = rank(*b);
        return ra != rb ? ra < rb : a->BlockNo < b->BlockNo;
    });
    FGathering = true;
    try {
        for (auto& n : dirty)
            EncodeNode(n->DirtyTag, *n);
        WriteGathered();
    } catch (...) {
        // Nothing counts as written: every node stays for another try.
        FGathering = false;
        FRun.clear();
        FDirty = std::move(dirty);
        throw;
    }
    FGathering = false;
    for (auto& n : dirty)
        n->Dirty = false;
}

void TDBFIndexTree::GatherNode(int64_t offset, const std::string& bytes) {
    constexpr size_t kMaxRun = 1 << 20;
    if (!FRun.empty() && FRunStart + static_cast<int64_t>(FRun.size()) == offset && FRun.size() < kMaxRun) {
        FRun += bytes;
        return;
    }
    WriteGathered();
    FRunStart = offset;
    FRun = bytes;
}

void TDBFIndexTree::WriteGathered() {
    if (FRun.empty()) return;
    WriteNodeRun(FRunStart, FRun);
    FRun.clear();
}

int TDBFIndexTree::ChildCount(const TIndexNode& n) const {
    if (n.IsLeaf) return 0;
    return static_cast<int>(n.Entries.size()) + (FRightmostChild ? 1 : 0);
}

uint32_t TDBFIndexTree::ChildAt(const TIndexNode& n, int i) const {
    if (i >= 0 && i < static_cast<int>(n.Entries.size())) return n.Entries[i].Child;
    if (FRightmostChild && i == static_cast<int>(n.Entries.size())) return n.Rightmost;
    throw EDBFAssertion(DbfFormat("Index node %u has no child %d", n.BlockNo, i));
}

void TDBFIndexTree::CheckDepth(const TDBFIndexPosition& pos) const {
    if (pos.size() > kMaxDepth)
        DbfRaise("Index file %s is damaged: its tree is deeper than %d levels", FFileName.c_str(),
                 static_cast<int>(kMaxDepth));
}

void TDBFIndexTree::DescendLeftmost(int idxNo, uint32_t block, TDBFIndexPosition& pos) {
    for (;;) {
        CheckDepth(pos);
        TIndexNodePtr n = GetNode(idxNo, block);
        pos.push_back({block, 0, n->IsLeaf});
        if (n->IsLeaf) return;
        if (ChildCount(*n) == 0) throw EDBFAssertion(DbfFormat("Index node %u has no entries", block));
        block = ChildAt(*n, 0);
    }
}

void TDBFIndexTree::DescendRightmost(int idxNo, uint32_t block, TDBFIndexPosition& pos) {
    for (;;) {
        CheckDepth(pos);
        TIndexNodePtr n = GetNode(idxNo, block);
        if (n->IsLeaf) {
            pos.push_back({block, static_cast<int>(n->Entries.size()) - 1, true});
            return;
        }
        int c = ChildCount(*n);
        if (c == 0) throw EDBFAssertion(DbfFormat("Index node %u has no entries", block));
        pos.push_back({block, c - 1, false});
        block = ChildAt(*n, c - 1);
    }
}

TDBFIndexPosition TDBFIndexTree::FindFirstEntry(int idxNo, const std::string& key, bool& found) {
    SettleParents();
    TDBFIndexPosition pos;
    uint32_t block = RootBlock(idxNo);
    found = false;
    for (;;) {
        CheckDepth(pos);
        TIndexNodePtr n = GetNode(idxNo, block);
        auto it = std::lower_bound(
            n->Entries.begin(), n->Entries.end(), key,
            [&](const TIndexNodeEntry& e, const std::string& k) { return Compare(idxNo, e.Key, k) < 0; });
        int i = static_cast<int>(it - n->Entries.begin());
        if (n->IsLeaf) {
            pos.push_back({block, i, true});
            found = it != n->Entries.end() && Compare(idxNo, it->Key, key) == 0;
            if (it == n->Entries.end()) {
                // Separators are never lowered after deletions, so the equal
                // keys may start in a following leaf.
                TDBFIndexPosition next = pos;
                TIndexNodeEntry e;
                if (Normalize(next, idxNo) && EntryAt(next, idxNo, e) && Compare(idxNo, e.Key, key) == 0) {
                    found = true;
                    return next;
                }
            }
            return pos;
        }
        int c = ChildCount(*n);
        if (c == 0) throw EDBFAssertion(DbfFormat("Index node %u has no entries", block));
        if (i >= c) i = c - 1;
        pos.push_back({block, i, false});
        block = ChildAt(*n, i);
    }
}

bool TDBFIndexTree::EntryAt(const TDBFIndexPosition& pos, int idxNo, TIndexNodeEntry& entry) {
    if (pos.empty()) return false;
    TIndexNodePtr n = GetNode(idxNo, pos.back().BlockNo);
    int e = pos.back().EntryNo;
    if (e < 0 || e >= static_cast<int>(n->Entries.size())) return false;
    entry = n->Entries[e];
    return true;
}

TDBFIndexPosition TDBFIndexTree::FindLastEntry(int idxNo, const std::string& key, bool& found) {
    TDBFIndexPosition pos = FindFirstEntry(idxNo, key, found);
    if (!found) return pos;
    TIndexNodeEntry e;
    for (;;) {
        TDBFIndexPosition next = pos;
        if (!IncEntryNo(next, idxNo) || !EntryAt(next, idxNo, e) || Compare(idxNo, e.Key, key) != 0) break;
        pos = std::move(next);
    }
    return pos;
}

TDBFIndexPosition TDBFIndexTree::GetLeftmostEntry(int idxNo) {
    TDBFIndexPosition pos;
    DescendLeftmost(idxNo, RootBlock(idxNo), pos);
    return pos;
}

TDBFIndexPosition TDBFIndexTree::GetRightmostEntry(int idxNo) {
    TDBFIndexPosition pos;
    DescendRightmost(idxNo, RootBlock(idxNo), pos);
    TIndexNodeEntry e;
    if (!EntryAt(pos, idxNo, e)) DecEntryNo(pos, idxNo);
    return pos;
}

bool TDBFIndexTree::Settle(TDBFIndexPosition& pos, int idxNo, int direction) {
    for (;;) {
        if (pos.empty()) return false;
        TIndexNodePtr leaf = GetNode(idxNo, pos.back().BlockNo);
        int e = pos.back().EntryNo;
        if (e >= 0 && e < static_cast<int>(leaf->Entries.size())) return true;
        pos.pop_back();
        while (!pos.empty()) {
            auto& top = pos.back();
            TIndexNodePtr n = GetNode(idxNo, top.BlockNo);
            top.EntryNo += direction;
            if (top.EntryNo >= 0 && top.EntryNo < ChildCount(*n)) {
                if (direction > 0)
                    DescendLeftmost(idxNo, ChildAt(*n, top.EntryNo), pos);
                else
                    DescendRightmost(idxNo, ChildAt(*n, top.EntryNo), pos);
                break;
            }
            pos.pop_back();
        }
    }
}

bool TDBFIndexTree::Normalize(TDBFIndexPosition& pos, int idxNo) {
    return Settle(pos, idxNo, 1);
}

bool TDBFIndexTree::IncEntryNo(TDBFIndexPosition& pos, int idxNo) {
    if (pos.empty()) return false;
    ++pos.back().EntryNo;
    return Settle(pos, idxNo, 1);
}

bool TDBFIndexTree::DecEntryNo(TDBFIndexPosition& pos, int idxNo) {
    if (pos.empty()) return false;
    --pos.back().EntryNo;
    return Settle(pos, idxNo, -1);
}

void TDBFIndexTree::FillListByEntries(const TDBFIndexPosition& first, const TDBFIndexPosition& last,
                                      std::vector<int>& list, int idxNo) {
    TDBFIndexPosition p = first;
    if (!Normalize(p, idxNo)) return;
    TIndexNodeEntry e;
    while (EntryAt(p, idxNo, e)) {
        list.push_back(static_cast<int>(e.RecNo));
        if (!last.empty() && p.back().BlockNo == last.back().BlockNo &&
            p.back().EntryNo == last.back().EntryNo)
            break;
        if (!IncEntryNo(p, idxNo)) break;
    }
}

void TDBFIndexTree::FillCandidates(int idxNo, TDBFCompareOp op, const std::string& key,
                                   std::vector<int>& list) {
    list.clear();
    FinishBulkLoadFirst();
    if (idxNo < 0 || idxNo >= GetIndexCount()) return;
    if (GetIndexIsDescending(idxNo)) {
        // Tag order runs the other way: the numerically greater keys come first.
        switch (op) {
        case coGreater:
            op = coLess;
            break;
        case coLess:
            op = coGreater;
            break;
        case coGreaterEqual:
            op = coLessEqual;
            break;
        case coLessEqual:
            op = coGreaterEqual;
            break;
        default:
            break;
        }
    }
    TIndexNodeEntry e;
    auto equal = [&] {
        bool found;
        TDBFIndexPosition p = FindFirstEntry(idxNo, key, found);
        if (!found) return;
        while (EntryAt(p, idxNo, e) && Compare(idxNo, e.Key, key) == 0) {
            list.push_back(static_cast<int>(e.RecNo));
            if (!IncEntryNo(p, idxNo)) break;
        }
    };
    auto less = [&] {
        TDBFIndexPosition p = GetLeftmostEntry(idxNo);
        if (!Normalize(p, idxNo)) return;
        while (EntryAt(p, idxNo, e) && Compare(idxNo, e.Key, key) < 0) {
            list.push_back(static_cast<int>(e.RecNo));
            if (!IncEntryNo(p, idxNo)) break;
        }
    };
    auto greater = [&] {
        bool found;
        TDBFIndexPosition p = FindFirstEntry(idxNo, key, found);
        if (!Normalize(p, idxNo)) return;
        while (EntryAt(p, idxNo, e)) {
            if (Compare(idxNo, e.Key, key) > 0) list.push_back(static_cast<int>(e.RecNo));
            if (!IncEntryNo(p, idxNo)) break;
        }
    };
    switch (op) {
    case coEqual:
        equal();
        break;
    case coGreater:
        greater();
        break;
    case coLess:
        less();
        break;
    case coGreaterEqual:
        equal();
        greater();
        break;
    case coLessEqual:
        less();
        equal();
        break;
    case coNotEqual:
        less();
        greater();
        break;
    default:
        WalkTag(idxNo, [&](const std::string&, uint32_t r) { list.push_back(static_cast<int>(r)); });
        return;
    }
    std::string odd;
    if (op != coEqual && OutOfOrderKey(idxNo, odd) && Compare(idxNo, odd, key) != 0) {
        // Keys stored out of value order may satisfy any range: take them too.
        std::vector<int> extra;
        bool found;
        TDBFIndexPosition p = FindFirstEntry(idxNo, odd, found);
        while (found && EntryAt(p, idxNo, e) && Compare(idxNo, e.Key, odd) == 0) {
            extra.push_back(static_cast<int>(e.RecNo));
            if (!IncEntryNo(p, idxNo)) break;
        }
        if (!extra.empty()) {
            std::vector<int> sorted = list;
            std::sort(sorted.begin(), sorted.end());
            for (int r : extra)
                if (!std::binary_search(sorted.begin(), sorted.end(), r)) list.push_back(r);
        }
    }
}

void TDBFIndexTree::WalkTag(int idxNo, const std::function<void(const std::string&, uint32_t)>& visit) {
    FinishBulkLoadFirst();
    TDBFIndexPosition p = GetLeftmostEntry(idxNo);
    if (!Normalize(p, idxNo)) return;
    TIndexNodeEntry e;
    while (EntryAt(p, idxNo, e)) {
        visit(e.Key, e.RecNo);
        if (!IncEntryNo(p, idxNo)) break;
    }
}

bool TDBFIndexTree::AddTextKeys(int fieldNo, int recNo, const uint8_t* bytes, int length) {
    int count = GetIndexCount();
    bool any = false;
    for (int idx = 0; idx < count; ++idx) {
        if (GetIndexKeyFieldNo(idx) != fieldNo) continue;
        if (!PlainTextKey(idx)) return false;
        any = true;
    }
    if (!any) return true;
    // Such bytes read back as the same text and turn into the same key.
    for (int i = 0; i < length; ++i)
        if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
    int codePage = FDBF->CodePage();
    if (FAsciiCodePage != codePage) {
        std::string ascii;
        for (int c = 0x20; c <= 0x7E; ++c)
            ascii.push_back(static_cast<char>(c));
        TCodePageConverter converter(codePage);
        FAsciiSame = converter.ToUtf8(ascii) == ascii && converter.FromUtf8(ascii) == ascii;
        FAsciiCodePage = codePage;
    }
    if (!FAsciiSame) return false;
    for (int idx = 0; idx < count; ++idx) {
        if (GetIndexKeyFieldNo(idx) != fieldNo) continue;
        size_t keyLen = static_cast<size_t>(GetIndexKeyLength(idx));
        FKeyBuffer.assign(reinterpret_cast<const char*>(bytes),
                          std::min(keyLen, static_cast<size_t>(length)));
        FKeyBuffer.resize(keyLen, ' ');
        // Printable bytes padded with blanks are a key as every format
        // stores it: while bulk loading it goes straight to the sorter.
        if (!TakeBulkKey(idx, recNo, FKeyBuffer)) Add(idx, recNo, FKeyBuffer);
    }
    return true;
}

bool TDBFIndexTree::Present(const TVirtualValue& v) const {
    if (v.IsNull()) return false;
    if ((v.ValueType == vtText || v.ValueType == vtBlob) && v.Text.empty()) return false;
    return true;
}

bool TDBFIndexTree::SalvagedTag(const std::string& name, const std::string& expression,
                                std::vector<TIndexFieldValue>& out) {
    TCodePageConverter converter(FDBF->CodePage());
    std::string tag = converter.ToUtf8(name), expr = converter.ToUtf8(expression);
    TDBFExpressionValue e = ParseIndexExpression(expr, *FDBF);
    if (!e.Evaluable()) {
        TLog::Global().Error("Tag " + tag + " of the damaged index file " + FFileName +
                             " is not built again: " + e.Error);
        return false;
    }
    // A plain column keeps the column's own name as its expression.
    bool plain = e.FieldNo >= 0 && e.DbfExpression == deNONE && e.Parts.empty();
    out.push_back({e.FieldNo >= 0 ? e.FieldNo : e.Parts[0].FieldNo, tag, plain ? std::string() : expr});
    return true;
}

std::string TDBFIndexTree::AnsiText(const TVirtualValue& v) {
    if (v.ValueType == vtBlob) return v.Text;
    if (!FConverter || FConverter->CodePage() != FDBF->CodePage())
        FConverter = std::make_unique<TCodePageConverter>(FDBF->CodePage());
    return FConverter->FromUtf8(v.AsText());
}

double TDBFIndexTree::NumberOf(const TVirtualValue& v, bool& ok) {
    ok = true;
    try {
        double d = v.AsFloat();
        if (std::isfinite(d)) return d;
    } catch (const Exception&) {
    }
    ok = false;
    return 0;
}

// ---------------------------------------------------------------- bulk loading

void TDBFIndexTree::BeginBulkLoad(size_t memoryBudget) {
    FinishBulkLoadFirst();
    int count = GetIndexCount();
    if (count <= 0) return;
    size_t share = memoryBudget / static_cast<size_t>(count);
    for (int idx = 0; idx < count; ++idx) {
        TKeyOrder order = GetIndexIsDescending(idx) ? TKeyOrder::Compare : KeyOrder(idx);
        FBulk.push_back(std::make_unique<TIndexKeySorter>(
            static_cast<size_t>(GetIndexKeyLength(idx)), share, DbfDirectory(FFileName), order,
            [this, idx](const std::string& a, const std::string& b) { return Compare(idx, a, b); }));
    }
}

bool TDBFIndexTree::TakeBulkKey(int idxNo, int recNo, const std::string& key) {
    if (FBulk.empty()) return false;
    if (idxNo < 0 || static_cast<size_t>(idxNo) >= FBulk.size())
        throw EDBFAssertion(DbfFormat("Bulk key for tag %d of %zu", idxNo, FBulk.size()));
    FBulk[static_cast<size_t>(idxNo)]->Add(key, static_cast<uint32_t>(recNo));
    return true;
}

bool TDBFIndexTree::TagEmpty(int idxNo) {
    TIndexNodePtr root = GetNode(idxNo, RootBlock(idxNo));
    return root->IsLeaf && root->Entries.empty();
}

void TDBFIndexTree::FinishBulkLoad() {
    // Taken out first: the keys now go into the tags themselves. A failure
    // leaves the tags partly built, as a failed add would; REINDEX rebuilds.
    // A stop asked through the build's progress hook is such a failure.
    std::vector<std::unique_ptr<TIndexKeySorter>> bulk = std::move(FBulk);
    FBulk.clear();
    // Changes waiting in the cache go out before tags are written around it.
    Flush();
    bool packed = false;
    for (size_t i = 0; i < bulk.size(); ++i) {
        const int idx = static_cast<int>(i);
        std::unique_ptr<TPackLayout> layout = TagEmpty(idx) ? PackLayout(idx) : nullptr;
        if (!layout) {
            AddSortedKeys(idx, *bulk[i]);
            continue;
        }
        packed = true;
        TIndexPacker packer(*layout);
        // A unique tag keeps the first record of equal keys, as adding them
        // in record order does.
        const bool unique = GetIndexIsUnique(idx);
        std::string previous;
        bool any = false;
        bulk[i]->Finish([&](const std::string& key, uint32_t recNo) {
            IndexBuildTick();
            if (unique) {
                if (any && Compare(idx, previous, key) == 0) return;
                previous = key;
                any = true;
            }
            packer.Add(key, recNo);
        });
        packer.Finish();
    }
    if (!packed) return;
    // The cache holds the packed tags' empty roots: read them again.
    Flush();
    ClearCache();
}

void TDBFIndexTree::AddSortedKeys(int idxNo, TIndexKeySorter& keys) {
    // The keys come in order, so only the rightmost paths are in use: a few
    // nodes of cache are enough, and the filled leaves are written and let go
    // instead of piling up as the tags grow.
    struct TCacheLimit {
        size_t& Limit;
        size_t Saved;
        ~TCacheLimit() { Limit = Saved; }
    } limit{FCacheLimit, FCacheLimit};
    FCacheLimit = std::min(FCacheLimit, kBulkCacheLimit);
    keys.Finish([&](const std::string& key, uint32_t recNo) {
        IndexBuildTick();
        Add(idxNo, static_cast<int>(recNo), key);
    });
}

size_t TDBFIndexTree::BulkKeyCount() const {
    size_t n = 0;
    for (auto& b : FBulk)
        n += b->Count();
    return n;
}

size_t TDBFIndexTree::BulkRuns() const {
    size_t n = 0;
    for (auto& b : FBulk)
        n += b->Runs();
    return n;
}

} // namespace velmora
