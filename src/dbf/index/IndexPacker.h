#pragma once
// Builds an empty tag bottom-up from its entries in tag order: leaves are
// filled one after the other in the format's own byte layout and written as
// they fill, each full node hands its last entry to the level above, and the
// one node left on the top level becomes the root. No key is searched for,
// and memory holds one open node per level plus a batch of written nodes.
//
//   TMyLayout layout(...);                 // the format side, below
//   TIndexPacker packer(layout);
//   for (each entry in tag order) packer.Add(key, recNo);
//   packer.Finish();                       // the last nodes and the root
//
// The entries come in the order the tag keeps them (equal keys by record
// number); the packer takes every one it is given.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One node being filled.
class TPackedNode {
public:
    virtual ~TPackedNode() = default;
    // Adds an entry after the others (child: the address of the node below,
    // on interior levels); false, with nothing added, when it has no room.
    virtual bool Add(std::string_view key, uint32_t recNo, uint32_t child) = 0;
    virtual bool Empty() const = 0;
    // The node's bytes at `self`, with its neighbours on its level (kNone
    // where there is none), as the tag's root when `root`.
    virtual void Encode(std::string& out, uint32_t self, uint32_t left, uint32_t right, bool root) = 0;
    virtual void Clear() = 0;
    // The last entry added, which the level above files the node under.
    virtual std::string_view LastKey() const = 0;
    virtual uint32_t LastRecNo() const = 0;
};

// What a format gives the packer: its nodes and where they go.
class TPackLayout {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    virtual ~TPackLayout() = default;
    virtual std::unique_ptr<TPackedNode> NewNode(bool leaf) = 0;
    // The address of a new node on a level (0: leaves); first: the level's
    // first node.
    virtual uint32_t Allocate(int level, bool first) = 0;
    // Where the root goes (leaf: the tag fits one leaf), and the tag
    // pointing at it once it is written.
    virtual uint32_t RootAddress(bool leaf) = 0;
    virtual void SetRoot(uint32_t address) = 0;
    virtual int64_t FileOffset(uint32_t address) const = 0;
    virtual size_t NodeSize() const = 0;
    // Writes the bytes of adjacent nodes starting at a file offset.
    virtual void WriteNodes(int64_t offset, const std::string& bytes) = 0;
};

class TIndexPacker {
public:
    explicit TIndexPacker(TPackLayout& layout);
    ~TIndexPacker();
    TIndexPacker(const TIndexPacker&) = delete;
    TIndexPacker& operator=(const TIndexPacker&) = delete;

    void Add(std::string_view key, uint32_t recNo);
    // Writes the open nodes and the root; nothing when no entry came.
    void Finish();
    // Levels of the tree so far (1: leaves only).
    int Levels() const { return static_cast<int>(FLevels.size()); }

private:
    struct TLevel {
        std::unique_ptr<TPackedNode> Node;
        uint32_t Self = TPackLayout::kNone; // the open node's address, once it has one
        uint32_t Left = TPackLayout::kNone;
    };
    void Push(size_t level, std::string_view key, uint32_t recNo, uint32_t child);
    // Writes a level's open node and files it on the level above; last: no
    // node follows it on its level.
    void CloseNode(size_t level, bool last);
    void Write(uint32_t address);
    void WriteBatch();

    TPackLayout& FLayout;
    std::vector<TLevel> FLevels;
    std::string FNode;                               // bytes of the node being written
    std::string FBatch;                              // nodes not yet written, in the order made
    std::vector<std::pair<int64_t, size_t>> FPlaces; // file offset and place in FBatch
};

} // namespace velmora
