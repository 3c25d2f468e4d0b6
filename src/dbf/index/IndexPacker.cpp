#include "dbf/index/IndexPacker.h"

#include "dbf/io/DBFError.h"

#include <algorithm>

namespace velmora {

namespace {
// Written nodes wait in memory up to this much and go out in file order,
// adjacent ones in one write.
constexpr size_t kBatchBytes = 1 << 20;
} // namespace

TIndexPacker::TIndexPacker(TPackLayout& layout) : FLayout(layout) {}

TIndexPacker::~TIndexPacker() = default;

void TIndexPacker::Add(std::string_view key, uint32_t recNo) {
    Push(0, key, recNo, 0);
}

void TIndexPacker::Push(size_t level, std::string_view key, uint32_t recNo, uint32_t child) {
    if (level == FLevels.size()) {
        FLevels.emplace_back();
        FLevels.back().Node = FLayout.NewNode(level == 0);
    }
    if (FLevels[level].Node->Add(key, recNo, child)) return;
    // The node is full: it is written, and the entry starts the next one.
    // (key may point into the node below, which stays as it is until this
    // returns.)
    CloseNode(level, false);
    if (!FLevels[level].Node->Add(key, recNo, child))
        throw EDBFAssertion("An index entry does not fit an empty node");
}

void TIndexPacker::CloseNode(size_t level, bool last) {
    TLevel& l = FLevels[level];
    if (l.Self == TPackLayout::kNone)
        l.Self = FLayout.Allocate(static_cast<int>(level), l.Left == TPackLayout::kNone);
    const uint32_t self = l.Self;
    const uint32_t right = last ? TPackLayout::kNone : FLayout.Allocate(static_cast<int>(level), false);
    l.Node->Encode(FNode, self, l.Left, right, false);
    Write(self);
    const std::string key(l.Node->LastKey());
    const uint32_t recNo = l.Node->LastRecNo();
    l.Left = self;
    l.Self = right;
    l.Node->Clear();
    Push(level + 1, key, recNo, self); // may add a level: l is not used after
}

void TIndexPacker::Finish() {
    for (size_t level = 0; level < FLevels.size(); ++level) {
        if (level + 1 < FLevels.size()) {
            CloseNode(level, true);
            continue;
        }
        // The top level: its one node is the root.
        TLevel& l = FLevels[level];
        if (l.Node->Empty()) break;
        const uint32_t root = FLayout.RootAddress(level == 0);
        l.Node->Encode(FNode, root, TPackLayout::kNone, TPackLayout::kNone, true);
        Write(root);
        WriteBatch();
        FLayout.SetRoot(root);
        break;
    }
    WriteBatch();
}

void TIndexPacker::Write(uint32_t address) {
    if (FNode.size() != FLayout.NodeSize()) throw EDBFAssertion("Packed index node of the wrong size");
    if (FBatch.size() + FNode.size() > kBatchBytes) WriteBatch();
    if (FBatch.empty()) FBatch.reserve(kBatchBytes);
    FPlaces.emplace_back(FLayout.FileOffset(address), FBatch.size());
    FBatch += FNode;
}

void TIndexPacker::WriteBatch() {
    if (FPlaces.empty()) return;
    std::sort(FPlaces.begin(), FPlaces.end());
    const size_t size = FLayout.NodeSize();
    std::string run;
    int64_t start = 0;
    for (auto& [offset, at] : FPlaces) {
        if (!run.empty() && start + static_cast<int64_t>(run.size()) != offset) {
            FLayout.WriteNodes(start, run);
            run.clear();
        }
        if (run.empty()) start = offset;
        run.append(FBatch, at, size);
    }
    FLayout.WriteNodes(start, run);
    FPlaces.clear();
    FBatch.clear();
}

} // namespace velmora
