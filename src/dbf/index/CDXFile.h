#pragma once
// The production index of FoxPro 2 and Visual FoxPro tables (".CDX").
#include "dbf/index/IndexTree.h"
#include "dbf/io/DBFFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class TCDXPackLayout;

struct TCDXIndexInfo {
    std::string Name;       // ANSI, upper case
    std::string Expression; // ANSI, lower case as stored
    std::string Filter;
    char KeyType = 'C';
    bool Valid = false;
    bool IsDesc = false;
    uint32_t RootNode = 0; // file offset of the root node
    uint32_t RecNo = 0;    // file offset of the tag header
    uint16_t KeyLength = 0;
    int KeyRecLen = 0;
    uint8_t Options = 0;
    bool Nullable = false;
};

class TCDXFile : public TDBFIndexTree {
public:
    // The longest key a tag may have: two interior entries must fit a node.
    static constexpr int kMaxKeyLength = 242;
    // Node layout: 512-byte nodes, 488 bytes for a leaf's entries (24 before
    // them), 500 for an interior node's (12 of the common part); attributes.
    static constexpr int kNodeSize = 512;
    static constexpr int kLeafFreeSpace = 488;
    static constexpr int kInteriorSpace = 500;
    static constexpr uint16_t kAttrRoot = 1;
    static constexpr uint16_t kAttrLeaf = 2;
    static constexpr int kDirectory = -1; // tag number of the tag directory

    TCDXFile(TDBFDBase* parent, const std::string& fileName, const std::vector<TIndexFieldValue>& fields,
             bool isNew);
    ~TCDXFile() override;

    void SetBeforeWrite(std::function<void()> hook) override { FFileStream.SetBeforeWrite(std::move(hook)); }
    void Open() override;
    std::vector<TIndexFieldValue> TagDefinitions() override;
    void Close() override;
    void ZapIndex() override;
    int GetIndexCount() const override { return static_cast<int>(FIndexInfos.size()); }
    std::string GetIndexName(int idxNo) const override;
    bool GetIndexIsValid(int idxNo) const override;
    bool GetIndexIsDescending(int idxNo) const override;
    bool GetIndexIsUnique(int idxNo) const override;
    bool GetIndexIsPlain(int idxNo) const override;
    std::string StoredTagName(const std::string& name) const override;
    bool GetIndexNullable(int idxNo) const override;
    char GetIndexKeyType(int idxNo) const override;
    int GetIndexKeyLength(int idxNo) const override;
    void GetIndexFields(std::vector<std::string>& list) const override;
    void AddIndex(int fieldNo, const std::string& indexName, const std::string& expression) override;
    void DeleteIndex(const std::string& indexName) override;
    void Add(int idxNo, int recNo, const std::string& key) override;
    void Delete(int idxNo, int recNo, const std::string& key) override;
    bool BuildKey(const TVirtualValue& value, int fieldNo, std::string& key, int idxNo) override;
    int CompareKeys(char keyType, const std::string& a, const std::string& b) const override;

    const TCDXIndexInfo& IndexInfo(int idxNo) const;

    // Packs a leaf's entries into a 512-byte node; false when they do not fit.
    static bool CompressLeaf(const TIndexNode& node, char keyType, int keyLength, std::string& out);

private:
    friend class TCDXPackLayout;
    std::unique_ptr<TPackLayout> PackLayout(int idxNo) override;
    void CreateFile(const std::vector<TIndexFieldValue>& fields);
    void ReadNodeBytes(uint32_t offset, std::string& out);
    void WriteNodeBytes(uint32_t offset, const std::string& bytes);
    void WriteNodeRun(int64_t offset, const std::string& bytes) override;
    uint32_t AppendNode();
    void InsertEntry(int idxNo, const TDBFIndexPosition& path, int level, int pos, TIndexNodeEntry entry,
                     bool onAppendPath = false);
    void SettleAppendPath(int idxNo, const TDBFIndexPosition& path) override;
    void UpdateParentKey(int idxNo, const TDBFIndexPosition& path, int level);
    void RemoveEntry(int idxNo, const TDBFIndexPosition& path, int level, int entryNo);
    bool Fits(int idxNo, TIndexNode& node, int inserted);
    TIndexNode DecodeNode(int idxNo, uint32_t blockNo) override;
    void EncodeNode(int idxNo, const TIndexNode& node) override;
    uint32_t RootBlock(int idxNo) const override;
    bool PlainTextKey(int idxNo) const override;
    TKeyOrder KeyOrder(int idxNo) const override;
    void KeyTypeForField(int fieldNo, char& keyType, int& keyLength) const;
    std::string DirectoryKey(const std::string& name) const;
    std::string AnsiName(const std::string& name);
    void WriteEmptyRoot(uint32_t offset);

    TDBFFileStream FFileStream;
    std::string FHeader; // 1024 bytes
    std::vector<TCDXIndexInfo> FIndexInfos;
    int64_t FFileSize = 0;
};

} // namespace velmora
