// The CDX side of building a tag bottom-up (see IndexPacker.h): compressed
// leaves packed entry by entry as key-by-key maintenance packs them (each
// leaf holds entries until the next no longer fits, as appends in key order
// fill them), interior nodes with as many entries as fit, and the root in the
// place the tag header names, so the header stays as it is.
#include "dbf/index/CDXFile.h"
#include "dbf/index/IndexPacker.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmora {

namespace {

void PutCommon(std::string& out, uint16_t attributes, int count, uint32_t left, uint32_t right) {
    out.assign(TCDXFile::kNodeSize, '\0');
    uint8_t* p = ByteData(out);
    PutLE16(p, attributes);
    PutLE16(p + 2, static_cast<uint32_t>(count));
    PutLE32(p + 4, left); // TPackLayout::kNone is the format's -1
    PutLE32(p + 8, right);
}

// A compressed leaf: key bytes less those shared with the entry before and
// less the trailing fill, stored from the end of the node down; record
// number, shared and trailing counts bit-packed from the front.
class TCDXPackedLeaf final : public TPackedNode {
public:
    TCDXPackedLeaf(int keyLength, char keyType)
        : FKeyLength(keyLength), FFiller(keyType == 'C' ? ' ' : '\0'),
          FCountBits(std::bit_width(static_cast<unsigned>(keyLength))) {
        FLast.reserve(static_cast<size_t>(keyLength));
    }

    bool Add(std::string_view key, uint32_t recNo, uint32_t) override {
        const int len = FKeyLength;
        int trail = 0;
        while (trail < len) {
            char c = key[static_cast<size_t>(len - 1 - trail)];
            if (c != '\0' && c != FFiller) break;
            ++trail;
        }
        int dup = 0;
        if (FCount > 0)
            while (dup < len - trail && FLast[static_cast<size_t>(dup)] == key[static_cast<size_t>(dup)])
                ++dup;
        const int stored = len - dup - trail;
        const uint32_t maxRec = std::max(FMaxRec, recNo);
        const int e = EntryBytes(maxRec);
        if (FCount >= TCDXFile::kLeafFreeSpace ||
            FKeyBytes + stored + (FCount + 1) * e > TCDXFile::kLeafFreeSpace)
            return false;
        FEnd -= stored;
        std::memcpy(FKeys + FEnd, key.data() + dup, static_cast<size_t>(stored));
        FKeyBytes += stored;
        FDup[FCount] = static_cast<uint8_t>(dup);
        FTrail[FCount] = static_cast<uint8_t>(trail);
        FRec[FCount] = recNo;
        ++FCount;
        FMaxRec = maxRec;
        FLast.assign(key.data(), static_cast<size_t>(len));
        return true;
    }

    bool Empty() const override { return FCount == 0; }

    void Encode(std::string& out, uint32_t, uint32_t left, uint32_t right, bool root) override {
        PutCommon(out, root ? TCDXFile::kAttrRoot | TCDXFile::kAttrLeaf : TCDXFile::kAttrLeaf, FCount, left,
                  right);
        uint8_t* p = ByteData(out);
        const int d = FCountBits;
        const int e = EntryBytes(FMaxRec);
        const int r = 8 * e - 2 * d;
        for (int i = 0; i < FCount; ++i) {
            uint64_t v =
                FRec[i] | static_cast<uint64_t>(FDup[i]) << r | static_cast<uint64_t>(FTrail[i]) << (r + d);
            for (int b = 0; b < e; ++b)
                p[24 + i * e + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        std::memcpy(p + FEnd, FKeys + FEnd, static_cast<size_t>(TCDXFile::kNodeSize - FEnd));
        PutLE16(p + 12, static_cast<uint32_t>(TCDXFile::kLeafFreeSpace - FKeyBytes - FCount * e));
        PutLE32(p + 14, r >= 32 ? 0xFFFFFFFFu : (1u << r) - 1);
        p[18] = static_cast<uint8_t>((1u << d) - 1);
        p[19] = static_cast<uint8_t>((1u << d) - 1);
        p[20] = static_cast<uint8_t>(r);
        p[21] = static_cast<uint8_t>(d);
        p[22] = static_cast<uint8_t>(d);
        p[23] = static_cast<uint8_t>(e);
    }

    void Clear() override {
        FCount = 0;
        FKeyBytes = 0;
        FEnd = TCDXFile::kNodeSize;
        FMaxRec = 0xFFFF;
    }

    std::string_view LastKey() const override { return FLast; }
    uint32_t LastRecNo() const override { return FCount ? FRec[FCount - 1] : 0; }

private:
    // Bytes of one entry's packed numbers: the record number in as many bits
    // as the largest needs (16 at least), then the two counts.
    int EntryBytes(uint32_t maxRec) const { return (std::bit_width(maxRec) + 2 * FCountBits + 7) / 8; }

    int FKeyLength;
    char FFiller;
    int FCountBits;
    int FCount = 0;
    int FKeyBytes = 0;
    int FEnd = TCDXFile::kNodeSize;
    uint32_t FMaxRec = 0xFFFF;
    uint8_t FDup[TCDXFile::kLeafFreeSpace];
    uint8_t FTrail[TCDXFile::kLeafFreeSpace];
    uint32_t FRec[TCDXFile::kLeafFreeSpace];
    char FKeys[TCDXFile::kNodeSize];
    std::string FLast;
};

// An interior node: whole keys, each with the record number of its child's
// last entry and the child's offset (both big-endian).
class TCDXPackedInterior final : public TPackedNode {
public:
    explicit TCDXPackedInterior(int keyLength)
        : FKeyLength(keyLength), FCapacity(TCDXFile::kInteriorSpace / (keyLength + 8)) {
        FEntries.reserve(static_cast<size_t>(FCapacity * (keyLength + 8)));
    }

    bool Add(std::string_view key, uint32_t recNo, uint32_t child) override {
        if (FCount >= FCapacity) return false;
        const size_t at = FEntries.size();
        FEntries.append(key.data(), static_cast<size_t>(FKeyLength));
        FEntries.append(8, '\0');
        uint8_t* e = ByteData(FEntries) + at + FKeyLength;
        PutBE32(e, recNo);
        PutBE32(e + 4, child);
        FLastRec = recNo;
        ++FCount;
        return true;
    }

    bool Empty() const override { return FCount == 0; }

    void Encode(std::string& out, uint32_t, uint32_t left, uint32_t right, bool root) override {
        PutCommon(out, root ? TCDXFile::kAttrRoot : 0, FCount, left, right);
        std::memcpy(out.data() + 12, FEntries.data(), FEntries.size());
    }

    void Clear() override {
        FEntries.clear();
        FCount = 0;
    }

    std::string_view LastKey() const override {
        return std::string_view(FEntries).substr(FEntries.size() - static_cast<size_t>(FKeyLength) - 8,
                                                 static_cast<size_t>(FKeyLength));
    }
    uint32_t LastRecNo() const override { return FLastRec; }

private:
    int FKeyLength;
    int FCapacity;
    int FCount = 0;
    uint32_t FLastRec = 0;
    std::string FEntries;
};

} // namespace

class TCDXPackLayout final : public TPackLayout {
public:
    TCDXPackLayout(TCDXFile& file, int idxNo) : FFile(file), FIdxNo(idxNo) {}

    std::unique_ptr<TPackedNode> NewNode(bool leaf) override {
        const int keyLength = FFile.GetIndexKeyLength(FIdxNo);
        if (leaf) return std::make_unique<TCDXPackedLeaf>(keyLength, FFile.GetIndexKeyType(FIdxNo));
        return std::make_unique<TCDXPackedInterior>(keyLength);
    }
    uint32_t Allocate(int, bool) override { return FFile.AppendNode(); }
    // The empty root the tag was made with, which the tag header names.
    uint32_t RootAddress(bool) override { return FFile.RootBlock(FIdxNo); }
    void SetRoot(uint32_t) override {}
    int64_t FileOffset(uint32_t address) const override { return address; }
    size_t NodeSize() const override { return TCDXFile::kNodeSize; }
    void WriteNodes(int64_t offset, const std::string& bytes) override { FFile.WriteNodeRun(offset, bytes); }

private:
    TCDXFile& FFile;
    int FIdxNo;
};

std::unique_ptr<TPackLayout> TCDXFile::PackLayout(int idxNo) {
    if (idxNo < 0 || idxNo >= GetIndexCount()) return nullptr;
    return std::make_unique<TCDXPackLayout>(*this, idxNo);
}

} // namespace velmora
