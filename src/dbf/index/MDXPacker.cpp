// The MDX side of building a tag bottom-up (see IndexPacker.h): leaves and
// interior blocks filled to the most entries a block takes, blocks taken from
// the end of the file as key-by-key maintenance takes them (each naming the
// tag's block taken before it), the first leaf in the empty root block the
// tag was made with, and a new root named in the tag header.
#include "dbf/index/IndexPacker.h"
#include "dbf/index/MDXFile.h"

#include <cstring>
#include <unordered_map>

namespace velmora {

namespace {

using TPrevBlocks = std::unordered_map<uint32_t, uint32_t>;

// A block's entries: a 4-byte number (a leaf's record number, an interior
// entry's child) and the key. An interior block keeps its last child after
// its entries, without a key.
class TMDXPackedNode final : public TPackedNode {
public:
    TMDXPackedNode(bool leaf, int keyLength, int maxKeys, TPrevBlocks& prev)
        : FLeaf(leaf), FKeyLength(keyLength), FRecordLength(keyLength + 4),
          FCapacity(leaf ? maxKeys : maxKeys + 1), FPrev(prev) {
        FEntries.reserve(static_cast<size_t>(FCapacity * FRecordLength));
    }

    bool Add(std::string_view key, uint32_t recNo, uint32_t child) override {
        if (FCount >= FCapacity) return false;
        const size_t at = FEntries.size();
        FEntries.append(4, '\0');
        PutLE32(ByteData(FEntries) + at, FLeaf ? recNo : child);
        FEntries.append(key.data(), static_cast<size_t>(FKeyLength));
        FLastRec = recNo;
        ++FCount;
        return true;
    }

    bool Empty() const override { return FCount == 0; }

    void Encode(std::string& out, uint32_t self, uint32_t, uint32_t, bool) override {
        out.assign(TMDXFile::kBlockSize, '\0');
        uint8_t* p = ByteData(out);
        auto prev = FPrev.find(self);
        if (prev != FPrev.end()) {
            PutLE32(p + 4, prev->second);
            FPrev.erase(prev);
        }
        // A leaf ends with a zero number; an interior block with its last
        // child's, which is where the last entry starts.
        const int keys = FLeaf ? FCount : FCount - 1;
        PutLE32(p, static_cast<uint32_t>(keys));
        std::memcpy(p + 8, FEntries.data(), static_cast<size_t>(keys * FRecordLength + (FLeaf ? 0 : 4)));
    }

    void Clear() override {
        FEntries.clear();
        FCount = 0;
    }

    std::string_view LastKey() const override {
        return std::string_view(FEntries).substr(FEntries.size() - static_cast<size_t>(FKeyLength));
    }
    uint32_t LastRecNo() const override { return FLastRec; }

private:
    bool FLeaf;
    int FKeyLength;
    int FRecordLength;
    int FCapacity;
    int FCount = 0;
    uint32_t FLastRec = 0;
    std::string FEntries;
    TPrevBlocks& FPrev;
};

} // namespace

class TMDXPackLayout final : public TPackLayout {
public:
    TMDXPackLayout(TMDXFile& file, int idxNo)
        : FFile(file), FIdxNo(idxNo), FFirstLeaf(file.RootPage(idxNo)) {}

    std::unique_ptr<TPackedNode> NewNode(bool leaf) override {
        const auto& tag = FFile.Tag(FIdxNo);
        return std::make_unique<TMDXPackedNode>(leaf, tag.KeyLen(), tag.MaxNumKeys, FPrev);
    }
    uint32_t Allocate(int level, bool first) override {
        if (level == 0 && first) return FFirstLeaf;
        uint32_t prev = 0;
        uint32_t block = FFile.AllocateBlock(FIdxNo, prev);
        FPrev[block] = prev;
        return block;
    }
    uint32_t RootAddress(bool leaf) override { return leaf ? FFirstLeaf : Allocate(1, false); }
    void SetRoot(uint32_t address) override {
        uint8_t* h = ByteData(FFile.FTags[static_cast<size_t>(FIdxNo)].Header);
        PutLE32(h, address);
        // As the first key added marks it.
        h[20] = 2;
        h[246] = 1;
        // Written with the file's other headers as it flushes.
        FFile.FTagHeaderPending.resize(std::max(FFile.FTagHeaderPending.size(), FFile.FTags.size()));
        FFile.FTagHeaderPending[static_cast<size_t>(FIdxNo)] = true;
    }
    int64_t FileOffset(uint32_t address) const override {
        return static_cast<int64_t>(address) * TMDXFile::kPageSize;
    }
    size_t NodeSize() const override { return TMDXFile::kBlockSize; }
    void WriteNodes(int64_t offset, const std::string& bytes) override { FFile.WriteNodeRun(offset, bytes); }

private:
    TMDXFile& FFile;
    int FIdxNo;
    uint32_t FFirstLeaf;
    TPrevBlocks FPrev; // blocks taken and the tag's block taken before each
};

std::unique_ptr<TPackLayout> TMDXFile::PackLayout(int idxNo) {
    if (idxNo < 0 || idxNo >= GetIndexCount()) return nullptr;
    return std::make_unique<TMDXPackLayout>(*this, idxNo);
}

} // namespace velmora
