#pragma once
// The production index of dBase IV, V and VII tables (".MDX").
#include "dbf/index/IndexTree.h"
#include "dbf/io/DBFFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class TMDXPackLayout;

// A dBase numeric key: digit count marker, sign and scale, packed digits.
struct TDBaseNumeric {
    uint8_t IntLen = 0x34;
    uint8_t SignScaleUnk = 1;
    uint8_t Fraction[10] = {};
};

class TMDXFile : public TDBFIndexTree {
public:
    static constexpr int kMaxTags = 48;
    // The file is made of 512-byte pages, allocated in 1,024-byte blocks.
    static constexpr int kBlockSize = 1024;
    static constexpr int kPageSize = 512;

    // isNew: create the file with one tag per field; otherwise open the
    // existing file (Open reads it).
    TMDXFile(TDBFDBase* parent, const std::string& fileName, const std::vector<TIndexFieldValue>& fields,
             bool isNew);
    ~TMDXFile() override;

    void SetBeforeWrite(std::function<void()> hook) override { FFileStream.SetBeforeWrite(std::move(hook)); }
    void Open() override;
    void Close() override;
    void Flush() override;
    void ZapIndex() override;
    std::vector<TIndexFieldValue> TagDefinitions() override;
    int GetIndexCount() const override { return static_cast<int>(FTags.size()); }
    std::string GetIndexName(int idxNo) const override;
    bool GetIndexIsValid(int idxNo) const override { return idxNo >= 0 && idxNo < GetIndexCount(); }
    bool GetIndexIsDescending(int idxNo) const override;
    bool GetIndexIsUnique(int idxNo) const override;
    std::string StoredTagName(const std::string& name) const override { return TagName(name); }
    char GetIndexKeyType(int idxNo) const override;
    int GetIndexKeyLength(int idxNo) const override;
    void GetIndexFields(std::vector<std::string>& list) const override;
    void AddIndex(int fieldNo, const std::string& indexName, const std::string& expression) override;
    void DeleteIndex(const std::string& indexName) override;
    void Add(int idxNo, int recNo, const std::string& key) override;
    void Delete(int idxNo, int recNo, const std::string& key) override;
    bool BuildKey(const TVirtualValue& value, int fieldNo, std::string& key, int idxNo) override;
    int CompareKeys(char keyType, const std::string& a, const std::string& b) const override;

    // Decimal text ("-12.5", "1e3") as a numeric key and back to text.
    static TDBaseNumeric DBaseNumericToBcd(const std::string& decimal);
    static std::string BcdToDBaseNumeric(const TDBaseNumeric& n);
    static int CompareNumeric(const uint8_t* a, const uint8_t* b);

    // Layout facts for callers and tests.
    uint32_t NumPages() const;
    uint32_t RootPage(int idxNo) const;

private:
    friend class TMDXPackLayout;
    std::unique_ptr<TPackLayout> PackLayout(int idxNo) override;
    struct TTag {
        std::string Entry;  // the tag-table slot, TagSize bytes
        std::string Header; // the first 260 bytes of the tag's header block
        uint32_t HeaderPageNo() const;
        uint32_t RootPage() const;
        uint16_t KeyLen() const;
        uint8_t KeyFormat() const;
        int KeyRecLen = 0;
        int MaxNumKeys = 0;
    };

    void CreateFile(const std::vector<TIndexFieldValue>& fields);
    void WriteHeader(const char* message);
    void WriteTagEntry(int slot, const std::string& entry, const char* message);
    void WriteTagHeader(int idxNo);
    // Headers a new block changed: written with the nodes, not per block.
    void WritePendingHeaders();
    std::string ReadBlock(uint32_t blockNo);
    void WriteBlock(uint32_t blockNo, const std::string& block);
    void WriteNodeRun(int64_t offset, const std::string& bytes) override;
    int64_t SeekBlock(uint32_t blockNo) const;
    uint32_t AllocateBlock(int idxNo, uint32_t& prevLast);
    void InsertEntry(int idxNo, const TDBFIndexPosition& path, int level, int pos, TIndexNodeEntry entry,
                     uint32_t newChild);
    TIndexNode DecodeNode(int idxNo, uint32_t blockNo) override;
    void EncodeNode(int idxNo, const TIndexNode& node) override;
    uint32_t RootBlock(int idxNo) const override;
    bool PlainTextKey(int idxNo) const override;
    TKeyOrder KeyOrder(int idxNo) const override;
    bool OutOfOrderKey(int idxNo, std::string& key) const override;
    const TTag& Tag(int idxNo) const;
    char KeyTypeForField(int fieldNo) const;
    int NameLength() const { return FVII ? 33 : 11; }
    int InfoOffset() const { return FVII ? 37 : 15; }
    int TagPagesBytes() const { return FVII ? 2560 : 1536; }
    uint32_t HeaderPages() const { return FVII ? 6 : 4; }
    std::string TagName(const std::string& name) const;
    void StampDate(uint8_t* ymd) const;

    TDBFFileStream FFileStream;
    bool FVII = true;
    int FTagSize = 43;
    std::array<uint8_t, 47> FHeader{};
    std::vector<TTag> FTags;
    bool FHeaderPending = false;
    std::vector<bool> FTagHeaderPending; // per tag
};

} // namespace velmora
