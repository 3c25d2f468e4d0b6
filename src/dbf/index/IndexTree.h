#pragma once
// What the MDX and CDX files share: decoded nodes kept in a bounded cache,
// positions in a tag, walking, finding and the candidate lists of searches.
#include "dbf/index/DBFIndexFile.h"
#include "dbf/index/IndexExpression.h"
#include "dbf/index/IndexKeySorter.h"
#include "dbf/index/IndexPacker.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

class TCodePageConverter;

// One entry of a decoded node. A leaf entry holds a record number; an
// interior entry the child's block (MDX page or CDX file offset), and in a
// CDX file also the record number of the child's last key.
struct TIndexNodeEntry {
    std::string Key;
    uint32_t RecNo = 0;
    uint32_t Child = 0;
};

struct TIndexNode {
    uint32_t BlockNo = 0;
    bool IsLeaf = true;
    std::vector<TIndexNodeEntry> Entries;
    uint32_t Rightmost = 0;    // MDX interior: child after the last entry
    uint32_t PrevBlock = 0;    // MDX: second word of the block
    uint16_t Attributes = 0;   // CDX: 1 root, 2 leaf
    int32_t LeftSibling = -1;  // CDX
    int32_t RightSibling = -1; // CDX
    int KeyBytes = -1;         // CDX leaf: key bytes its entries store, -1 when not counted
    uint32_t MaxRecNo = 0;     // CDX leaf: largest record number, valid with KeyBytes
    bool Dirty = false;        // changed since last written
    int DirtyTag = 0;          // the tag whose key layout writes it
};
using TIndexNodePtr = std::shared_ptr<TIndexNode>;

// One level of a position: the node and the entry within it (for interior
// nodes the child taken). A position is the chain from the root to a leaf.
struct TDBFLinkedListEntry {
    uint32_t BlockNo = 0;
    int EntryNo = 0;
    bool IsLeaf = false;
};
using TDBFIndexPosition = std::vector<TDBFLinkedListEntry>;

class TDBFIndexTree : public TDBFIndexFile {
public:
    TDBFIndexTree(TDBFDBase* parent, std::string fileName);
    ~TDBFIndexTree() override;
    TDBFIndexTree* Tree() override { return this; }

    // Compares an entry's key with a searched key in the tag's own order
    // (a descending tag reverses it). The raw comparison is CompareKeys.
    virtual int CompareKeys(char keyType, const std::string& a, const std::string& b) const = 0;
    virtual char GetIndexKeyType(int idxNo) const = 0;
    virtual int GetIndexKeyLength(int idxNo) const = 0;
    const TDBFExpressionValue& GetIndexExpression(int idxNo) const;
    std::string GetIndexExpressionFieldName(int idxNo) const;
    int GetIndexKeyFieldNo(int idxNo) const override;
    void Flush() override;

    // Positions; Found tells whether the key is present.
    TDBFIndexPosition FindFirstEntry(int idxNo, const std::string& key, bool& found);
    TDBFIndexPosition FindLastEntry(int idxNo, const std::string& key, bool& found);
    TDBFIndexPosition GetLeftmostEntry(int idxNo);
    TDBFIndexPosition GetRightmostEntry(int idxNo);
    bool IncEntryNo(TDBFIndexPosition& pos, int idxNo);
    bool DecEntryNo(TDBFIndexPosition& pos, int idxNo);
    // Moves a position that sits after the last entry of its leaf to the
    // next entry; false at the end of the tag.
    bool Normalize(TDBFIndexPosition& pos, int idxNo);
    // The entry a position names; false when it names none.
    bool EntryAt(const TDBFIndexPosition& pos, int idxNo, TIndexNodeEntry& entry);
    void FillListByEntries(const TDBFIndexPosition& first, const TDBFIndexPosition& last,
                           std::vector<int>& list, int idxNo);
    void FillCandidates(int idxNo, TDBFCompareOp op, const std::string& key, std::vector<int>& list) override;
    // Every entry of a tag in index order.
    void WalkTag(int idxNo, const std::function<void(const std::string& key, uint32_t recNo)>& visit);

    // Adds the keys of every tag on a character column straight from the
    // column's bytes in the record. False, with nothing added, when some
    // tag's key is not those bytes as they stand (an expression, a null
    // flag, text outside printable ASCII): the caller then builds the keys
    // from the column's value.
    bool AddTextKeys(int fieldNo, int recNo, const uint8_t* bytes, int length);

    // Nodes read from the file since the object was made (for tests and
    // benchmarks of the cache).
    int64_t NodeReads() const { return FNodeReads; }
    // The most nodes kept decoded (tests run it small to trim often).
    void SetCacheLimit(size_t nodes) { FCacheLimit = std::max<size_t>(nodes, 4); }

    // A tag definition read from a damaged file (ANSI name and expression):
    // false, with a log line, when the expression cannot be evaluated.
    bool SalvagedTag(const std::string& name, const std::string& expression,
                     std::vector<TIndexFieldValue>& out);

    // Bulk loading, for appends to tags that are empty: Add collects the
    // keys (sorted in runs within memoryBudget bytes, spilled beside the
    // file beyond it) and FinishBulkLoad builds each tag from them in tag
    // order, bottom-up (IndexPacker.h): leaves first, written as they fill,
    // then the levels above. The tags hold the entries adding the keys one
    // by one would give them, in the same order; a tag that already held
    // entries gets its keys added one by one. Any other use of the tags (a
    // search, a walk, a delete, a tag added or dropped) finishes first;
    // ZapIndex drops the collected keys.
    void BeginBulkLoad(size_t memoryBudget);
    void FinishBulkLoad();
    bool BulkLoading() const { return !FBulk.empty(); }
    // Entries collected so far (for tests and benchmarks).
    size_t BulkKeyCount() const;
    size_t BulkRuns() const;

protected:
    // Format side.
    virtual TIndexNode DecodeNode(int idxNo, uint32_t blockNo) = 0;
    virtual void EncodeNode(int idxNo, const TIndexNode& node) = 0;
    virtual uint32_t RootBlock(int idxNo) const = 0;
    // The format's nodes and their places for building an empty tag
    // bottom-up; null where the format has none.
    virtual std::unique_ptr<TPackLayout> PackLayout(int /*idxNo*/) { return nullptr; }
    bool TagEmpty(int idxNo);
    // Adds a tag's sorted keys one by one (a tag that held entries).
    void AddSortedKeys(int idxNo, TIndexKeySorter& keys);
    // Writes the bytes of one or more adjacent nodes at a file offset.
    virtual void WriteNodeRun(int64_t offset, const std::string& bytes) = 0;
    // While Flush writes nodes, the formats hand their bytes to GatherNode:
    // nodes that follow each other in the file go out in one write.
    bool Gathering() const { return FGathering; }
    void GatherNode(int64_t offset, const std::string& bytes);
    virtual int ExpressionCount() const { return static_cast<int>(FExpressions.size()); }
    // While bulk loading Add hands its key (as the tag stores it) here;
    // true when taken.
    bool TakeBulkKey(int idxNo, int recNo, const std::string& key);
    void DiscardBulkLoad() { FBulk.clear(); }
    void FinishBulkLoadFirst() {
        if (!FBulk.empty()) FinishBulkLoad();
    }
    // How a tag's keys sort: by their bytes, as text up to a zero byte, or
    // only through CompareKeys.
    virtual TKeyOrder KeyOrder(int /*idxNo*/) const { return TKeyOrder::Compare; }

    // The tag's key is the column's text, blank padded, and nothing else.
    virtual bool PlainTextKey(int /*idxNo*/) const { return false; }
    // A key the tag's byte order puts away from its value order (dBase VII
    // stores the integer 0 as four zero bytes, before every negative key).
    virtual bool OutOfOrderKey(int /*idxNo*/, std::string& /*key*/) const { return false; }
    int Compare(int idxNo, const std::string& a, const std::string& b) const;
    TIndexNodePtr GetNode(int idxNo, uint32_t blockNo);
    // Stores a node; it reaches the file with the next Flush.
    void PutNode(int idxNo, TIndexNode node);
    // Marks a node changed in place.
    void Touch(int idxNo, const TIndexNodePtr& node);
    void ClearCache(); // drops unwritten changes too
    // Called whenever nodes split, empty or move, or tags change: the
    // append paths are settled first, as they are about to go stale.
    void Restructured() {
        SettleParents();
        ++FVersion;
    }
    // Where a key above every key of an ascending tag goes: the end of the
    // rightmost leaf, found without a search while the tree keeps its shape.
    // The path stays valid until the next change of the tree.
    const TDBFIndexPosition* AppendPosition(int idxNo, const std::string& key);
    // Interior keys above the rightmost leaf may lag behind appends to it
    // (a format whose interior keys are the last key of their child); they
    // are brought up to date before anything reads them or writes the file.
    void ParentsPending(int idxNo) {
        FAppendHints[static_cast<size_t>(idxNo + 1)].ParentsPending = true;
        FAnyParentsPending = true;
    }
    void SettleParents() {
        if (FAnyParentsPending) SettleAllParents();
    }
    // Brings the interior keys on a rightmost path up to date with its leaf.
    virtual void SettleAppendPath(int /*idxNo*/, const TDBFIndexPosition& /*path*/) {}
    void TrimCache();
    bool HasChanges() const { return !FDirty.empty(); }
    // Marks a node changed that is in the cache (fetched with no GetNode since).
    void MarkDirty(int idxNo, const TIndexNodePtr& node);
    int ChildCount(const TIndexNode& n) const;
    uint32_t ChildAt(const TIndexNode& n, int i) const;
    void DescendLeftmost(int idxNo, uint32_t block, TDBFIndexPosition& pos);
    void DescendRightmost(int idxNo, uint32_t block, TDBFIndexPosition& pos);
    void CheckDepth(const TDBFIndexPosition& pos) const;
    // Moves a position whose leaf entry is out of range to the nearest entry
    // in the given direction (+1 forward, -1 backward); false past the end.
    bool Settle(TDBFIndexPosition& pos, int idxNo, int direction);

    // Key building helpers for the formats.
    bool Present(const TVirtualValue& v) const;
    std::string AnsiText(const TVirtualValue& v);
    static double NumberOf(const TVirtualValue& v, bool& ok);

    std::vector<TDBFExpressionValue> FExpressions;
    bool FRightmostChild = false; // interior nodes have a child after the last entry
    std::unordered_map<uint32_t, TIndexNodePtr> FCache;
    std::vector<TIndexNodePtr> FDirty; // changed nodes, each once
    // The last nodes fetched, checked before the cache's hash table; always
    // a subset of the cache.
    static constexpr size_t kMemoSize = 8;
    TIndexNodePtr FMemo[kMemoSize];
    void ForgetMemo() {
        for (auto& m : FMemo)
            m.reset();
    }
    struct TAppendHint {
        uint64_t Version = 0;
        TDBFIndexPosition Path;
        TIndexNodePtr Leaf;          // the rightmost leaf, while Version holds
        bool ParentsPending = false; // interior keys above Leaf lag behind it
    };
    std::vector<TAppendHint> FAppendHints; // per tag, the directory first
    uint64_t FVersion = 1;
    bool FAnyParentsPending = false;
    // An edit (a key deleted, then its new key added) is written at once,
    // as the table writes the edited record at once; appends wait for the
    // table's commit, as its appended records do.
    bool FWriteAfterAdd = false;
    size_t FCacheLimit = 16384;                    // nodes: some 50 MB with short keys
    static constexpr size_t kBulkCacheLimit = 256; // while a bulk load adds its keys
    int64_t FNodeReads = 0;
    void SettleAllParents();
    void WriteGathered();
    bool FGathering = false;
    int64_t FRunStart = 0;
    std::string FRun; // gathered node bytes from FRunStart on
    std::unique_ptr<TCodePageConverter> FConverter;
    std::vector<std::unique_ptr<TIndexKeySorter>> FBulk; // per tag while bulk loading
    int FAsciiCodePage = -1;                             // the code page FAsciiSame was found for
    bool FAsciiSame = false; // printable ASCII is the same bytes in it and in UTF-8
    std::string FKeyBuffer;  // reused by AddTextKeys
};

// The order-preserving double encoding: sign bit flipped for values >= 0,
// every bit flipped for negative ones, big-endian.
std::string EncodeOrderedDouble(double v);
double DecodeOrderedDouble(const uint8_t* p);
// Julian day number of a date given as days since 30 December 1899.
inline double JulianDayOfDays(double days) {
    return days + 2415019.0;
}

} // namespace velmora
