#pragma once
// Sorts the (key, record number) entries of one tag in bounded memory: runs
// of at most a memory budget are sorted and, when more come, spilled to a
// temporary file (unnamed, so nothing is left behind by a crash) and merged
// at the end.
//
//   TIndexKeySorter s(10, 64 << 20, folder, compare);
//   s.Add(key, recNo);                     // every key of the load
//   s.Finish([&](const std::string& key, uint32_t recNo) { ... });  // in order
//
// Order: compare(a, b) < 0 first; equal keys by record number. Key types
// whose order is that of their bytes (TKeyOrder::Bytes), or of their bytes up
// to the first zero byte (TKeyOrder::Text), are compared without calling it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class TKeyOrder { Bytes, Text, Compare };

class TIndexKeySorter {
public:
    using TCompare = std::function<int(const std::string&, const std::string&)>;
    using TVisit = std::function<void(const std::string& key, uint32_t recNo)>;

    TIndexKeySorter(size_t keyLength, size_t memoryBudget, std::string spillFolder, TKeyOrder order,
                    TCompare compare);
    ~TIndexKeySorter();
    TIndexKeySorter(const TIndexKeySorter&) = delete;
    TIndexKeySorter& operator=(const TIndexKeySorter&) = delete;

    void Add(std::string_view key, uint32_t recNo);
    // Hands every entry over in order and empties the sorter.
    void Finish(const TVisit& visit);
    size_t Count() const { return FCount; }
    size_t Runs() const { return FRuns.size(); }

private:
    size_t EntrySize() const { return FKeyLength + 4; }
    void SortBuffer();
    void SpillBuffer();
    void CloseSpill();
    int CompareEntries(const char* a, const char* b) const;

    size_t FKeyLength;
    size_t FBudget;
    std::string FFolder;
    TCompare FCompare;
    TKeyOrder FOrderKind;
    std::string FBuffer; // entries: key bytes, then the record number
    // Entry numbers in sorted order, each with the first eight key bytes as
    // a number (in the byte orders), which decides most comparisons.
    struct TSortItem {
        uint64_t Prefix;
        uint32_t Entry;
    };
    std::vector<TSortItem> FOrder;
    std::vector<TSortItem> FMoved; // the other half of each radix pass
    bool FInOrder = true;          // the buffered entries came in sorted order
    bool FTicking = false;         // in Finish: sorting counts towards the index build's progress
    uint64_t PrefixOf(const char* key) const;
    size_t FCount = 0;
    int FSpill = -1; // temporary file of the spilled runs
    struct TRun {
        uint64_t Offset = 0;
        uint64_t Entries = 0;
    };
    std::vector<TRun> FRuns;
    uint64_t FSpillEnd = 0;
    mutable std::string FScratchA, FScratchB;
};

} // namespace velmora
