/*
 * Reads and writes a CDX compound index. A header holds a directory tree that maps each tag name
 * to the offset of that tag's header, and each tag has its own B-tree rooted at the block its
 * header names. Leaves store each key without the prefix it shares with the previous key and
 * without its trailing fill, with counts and record numbers packed in bit fields; interior entries
 * hold each child's last key, record number and block. Open fills FIndexInfos and FExpressions
 * side by side, one entry per tag. Add and Delete search a path, then InsertEntry and RemoveEntry
 * split or unlink cached nodes and keep parent keys current.
 */
#include "dbf/index/CDXFile.h"

#include "core/TextUtils.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFDBase.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

namespace velmora {

namespace {

// The file header and each tag header take this many bytes; a new file's directory root and each
// new tag's root node follow their header directly.
constexpr int kHeaderSize = 1024;

// The number of bits needed to hold v: 10 gives 4 and 0xFFFF gives 16. Leaf layouts size their bit
// fields with it.
int BitsFor(uint64_t v) {
    return static_cast<int>(std::bit_width(v));
}

// The key type and length a column type gets; 0 when it cannot be indexed.
char CdxKeyType(char columnType) {
    // G, P, W and + columns index as 4-byte integers. L is not mapped, so KeyTypeForField raises
    // for a logical column, while Open keeps the raw 'L' type for an existing tag.
    switch (columnType) {
    case 'C':
    case 'V':
    case 'Q':
    case 'N':
    case 'F':
    case 'B':
    case 'D':
    case 'T':
    case 'Y':
    case 'I':
        return columnType;
    case 'G':
    case 'P':
    case 'W':
    case '+':
        return 'I';
    default:
        return 0;
    }
}

} // namespace

// A new file is created empty and gets its header, directory and tags only when fields are given.
// An existing file is only opened and sized here; its tags are read by Open.
TCDXFile::TCDXFile(TDBFDBase* parent, const std::string& fileName,
                   const std::vector<TIndexFieldValue>& fields, bool isNew)
    : TDBFIndexTree(parent, fileName) {
    FRightmostChild = false;
    // The header buffer always has full size, so offset lookups into it work before Open has run.
    FHeader.assign(kHeaderSize, '\0');
    if (isNew) {
        FFileStream.Create(fileName);
        FFileSize = 0;
        if (!fields.empty()) CreateFile(fields);
    } else {
        FFileStream.Open(fileName);
        FFileSize = FFileStream.Size();
    }
}

TCDXFile::~TCDXFile() = default;

// Every tag lookup goes through here, so a number outside the loaded tags raises instead of
// reading past FIndexInfos.
const TCDXIndexInfo& TCDXFile::IndexInfo(int idxNo) const {
    if (idxNo < 0 || idxNo >= static_cast<int>(FIndexInfos.size()))
        DbfRaise("Index number %d out of range (%d tags)", idxNo, static_cast<int>(FIndexInfos.size()));
    return FIndexInfos[idxNo];
}

std::string TCDXFile::GetIndexName(int idxNo) const {
    return IndexInfo(idxNo).Name;
}
// Timestamp ('T') tags count as not valid even when their expression parsed.
bool TCDXFile::GetIndexIsValid(int idxNo) const {
    if (idxNo < 0 || idxNo >= GetIndexCount()) return false;
    return FIndexInfos[idxNo].Valid && FIndexInfos[idxNo].KeyType != 'T';
}
bool TCDXFile::GetIndexIsDescending(int idxNo) const {
    return idxNo >= 0 && idxNo < GetIndexCount() && FIndexInfos[idxNo].IsDesc;
}
bool TCDXFile::GetIndexIsUnique(int idxNo) const {
    // The directory holds each tag name once, so it counts as unique, and Add skips a name it
    // already finds there.
    if (idxNo == kDirectory) return true;
    return idxNo >= 0 && idxNo < GetIndexCount() && (FIndexInfos[idxNo].Options & 0x01) != 0;
}
bool TCDXFile::GetIndexIsPlain(int idxNo) const {
    // Options: 0x01 unique, 0x08 a FOR filter, 0x80 a candidate key.
    return idxNo >= 0 && idxNo < GetIndexCount() && (FIndexInfos[idxNo].Options & 0x89) == 0 &&
           !FIndexInfos[idxNo].IsDesc;
}
std::string TCDXFile::StoredTagName(const std::string& name) const {
    // As AddIndex stores it in the directory, and Open reads it back.
    std::string n = const_cast<TCDXFile*>(this)->AnsiName(UpperCase(name));
    // A name longer than the directory's key length is cut to that length, so two names that share
    // that prefix store as the same tag.
    n.resize(std::min(n.size(), static_cast<size_t>(std::max(0, GetIndexKeyLength(kDirectory)))));
    while (!n.empty() && (n.back() == ' ' || n.back() == '\0'))
        n.pop_back();
    return n;
}
bool TCDXFile::GetIndexNullable(int idxNo) const {
    return idxNo >= 0 && idxNo < GetIndexCount() && FIndexInfos[idxNo].Nullable;
}
TKeyOrder TCDXFile::KeyOrder(int idxNo) const {
    char type = GetIndexKeyType(idxNo);
    // Keys of types C, Q and V compare as text, stopping at a zero byte; all other types compare
    // as raw bytes (see CompareKeys).
    return type == 'C' || type == 'Q' || type == 'V' ? TKeyOrder::Text : TKeyOrder::Bytes;
}

char TCDXFile::GetIndexKeyType(int idxNo) const {
    return idxNo == kDirectory ? 'C' : IndexInfo(idxNo).KeyType;
}
int TCDXFile::GetIndexKeyLength(int idxNo) const {
    // The directory's key length is the LE16 at header offset 12, which CreateFile sets to 10. Tag
    // key lengths come from each tag header, read by Open or written by AddIndex.
    return idxNo == kDirectory ? GetLE16(ByteData(FHeader) + 12) : IndexInfo(idxNo).KeyLength;
}
uint32_t TCDXFile::RootBlock(int idxNo) const {
    // The directory root offset is the header's first four bytes. Tag roots keep their block
    // across root splits and emptying, so the offsets stored in the headers stay valid.
    return idxNo == kDirectory ? GetLE32(ByteData(FHeader)) : IndexInfo(idxNo).RootNode;
}

// True only for non-nullable character tags without an expression function, whose key is the text
// itself with no marker byte and no transformation.
bool TCDXFile::PlainTextKey(int idxNo) const {
    const TCDXIndexInfo& info = IndexInfo(idxNo);
    return info.KeyType == 'C' && !info.Nullable && GetIndexExpression(idxNo).DbfExpression == deNONE;
}

// Lists the distinct non-empty tag expressions in sorted order; tags that share an expression
// appear once.
void TCDXFile::GetIndexFields(std::vector<std::string>& list) const {
    list.clear();
    for (auto& i : FIndexInfos)
        if (!i.Expression.empty()) list.push_back(i.Expression);
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// The converter is rebuilt whenever the table's code page differs from the cached one, so names
// always follow the table's current code page.
std::string TCDXFile::AnsiName(const std::string& name) {
    if (!FConverter || FConverter->CodePage() != FDBF->CodePage())
        FConverter = std::make_unique<TCodePageConverter>(FDBF->CodePage());
    return FConverter->FromUtf8(name);
}

std::string TCDXFile::DirectoryKey(const std::string& name) const {
    // The name is padded with zero bytes to the directory key length. Add then turns those
    // trailing zeros into blanks, which matches the blank padding DeleteIndex builds.
    std::string k = name;
    k.resize(GetIndexKeyLength(kDirectory), '\0');
    return k;
}

// ---------------------------------------------------------------- node I/O

void TCDXFile::ReadNodeBytes(uint32_t offset, std::string& out) {
    // A node must start at or after one node size and end within FFileSize. Otherwise the seek
    // error reports the file size and the offset asked for.
    out.assign(TCDXFile::kNodeSize, '\0');
    if (offset < TCDXFile::kNodeSize || static_cast<int64_t>(offset) + TCDXFile::kNodeSize > FFileSize)
        DbfRaise("Seek error: %d instead of %d", static_cast<int>(std::min<int64_t>(FFileSize, INT32_MAX)),
                 static_cast<int>(offset));
    // A short read, such as a file that ends inside the node, raises as well.
    if (FFileStream.ReadAt(offset, out.data(), TCDXFile::kNodeSize) <
        static_cast<size_t>(TCDXFile::kNodeSize))
        DbfRaise("Read FPageSize exception");
}

void TCDXFile::WriteNodeBytes(uint32_t offset, const std::string& bytes) {
    DBF_ASSERT(offset >= 1, "CDX node offset below 1");
    // While gathering, writes are collected by GatherNode instead of going straight to the stream.
    // Either way, FFileSize grows to cover the node.
    if (Gathering())
        GatherNode(offset, bytes);
    else
        WriteNodeRun(offset, bytes);
    FFileSize = std::max<int64_t>(FFileSize, static_cast<int64_t>(offset) + TCDXFile::kNodeSize);
}

void TCDXFile::WriteNodeRun(int64_t offset, const std::string& bytes) {
    FFileStream.WriteAtOrFail(offset, bytes, "Write FPageSize exception");
}

uint32_t TCDXFile::AppendNode() {
    // New nodes go at the end of the file. Offsets must stay below INT32_MAX because siblings are
    // kept as int32_t, with -1 meaning none.
    if (FFileSize + TCDXFile::kNodeSize > INT32_MAX) DbfRaise("Index file %s is full", FFileName.c_str());
    uint32_t offset = static_cast<uint32_t>(FFileSize);
    FFileSize += TCDXFile::kNodeSize;
    return offset;
}

// Trailing bytes a leaf leaves out of a key: zero bytes, and blanks of
// character keys.
static int TrailingFill(const std::string& key, char keyType) {
    // Counts the trailing fill bytes from the end. For example, a 5-byte C key "AB" followed by
    // two blanks and one zero byte gives 3; a non-C key counts only the zero byte and gives 1.
    int len = static_cast<int>(key.size());
    int trail = 0;
    while (trail < len) {
        char c = key[len - 1 - trail];
        if (c != '\0' && !(keyType == 'C' && c == ' ')) break;
        ++trail;
    }
    return trail;
}

// A zeroed node with the part every node starts with: attributes, entry
// count and the two siblings.
static uint8_t* NewNodeBytes(const TIndexNode& node, std::string& out) {
    // Bytes 0 to 11 hold the attributes (LE16), the entry count (LE16) and the left and right
    // sibling offsets (LE32 each); leaves and interior nodes share this layout.
    out.assign(TCDXFile::kNodeSize, '\0');
    uint8_t* p = ByteData(out);
    PutLE16(p, node.Attributes);
    PutLE16(p + 2, static_cast<uint32_t>(node.Entries.size()));
    PutLE32(p + 4, static_cast<uint32_t>(node.LeftSibling));
    PutLE32(p + 8, static_cast<uint32_t>(node.RightSibling));
    return p;
}

// Leaf layout: the free byte count at 12, the record-number mask at 14, the duplicate and trailing
// masks at 18 and 19, and the bit widths r, d, t and entry size e at 20 to 23. Entries of e bytes
// start at 24, and key bytes are packed backwards from the node's end. Returns false when the
// entries do not fit, leaving out partly written.
bool TCDXFile::CompressLeaf(const TIndexNode& node, char keyType, int keyLength, std::string& out) {
    uint8_t* p = NewNodeBytes(node, out);
    // Duplicate and trailing counts can each reach keyLength, so both get its bit width; keyLength
    // 10 gives d = t = 4.
    int d = BitsFor(static_cast<uint64_t>(keyLength)), t = d;
    int free = TCDXFile::kLeafFreeSpace;
    int end = TCDXFile::kNodeSize;
    // Every entry takes at least one byte of the free space.
    if (node.Entries.size() > static_cast<size_t>(TCDXFile::kLeafFreeSpace)) return false;
    // Each array holds one count per entry, and the size check above keeps i within them.
    uint8_t dups[TCDXFile::kLeafFreeSpace], trails[TCDXFile::kLeafFreeSpace];
    // maxRec starts at 0xFFFF, so r is never below 16 bits.
    uint32_t maxRec = 0xFFFF;
    for (size_t i = 0; i < node.Entries.size(); ++i) {
        const std::string& k = node.Entries[i].Key;
        // Every entry must already be exactly keyLength bytes. A wrong length fails the
        // compression instead of corrupting the layout.
        if (static_cast<int>(k.size()) != keyLength) return false;
        int trail = TrailingFill(k, keyType);
        int dup = 0;
        if (i > 0) {
            const std::string& prev = node.Entries[i - 1].Key;
            // dup stops before the trailing fill, so dup + trail never exceeds keyLength and the
            // stored count never goes negative.
            while (dup < keyLength - trail && prev[dup] == k[dup])
                ++dup;
        }
        // Example with keyLength 10: the previous key is "ABC" plus 7 blanks and this key is
        // "ABCDEF" plus 4 blanks. That gives dup 3 and trail 4, so the 3 bytes "DEF" are stored.
        int stored = keyLength - dup - trail;
        if (free < stored) return false;
        end -= stored;
        std::memcpy(p + end, k.data() + dup, stored);
        free -= stored;
        dups[i] = static_cast<uint8_t>(dup);
        trails[i] = static_cast<uint8_t>(trail);
        maxRec = std::max(maxRec, node.Entries[i].RecNo);
    }
    // e is the entry size in whole bytes, and r then takes the spare bits. With maxRec 0xFFFF and
    // d = t = 4: r is 16, e = (16 + 8 + 7) / 8 = 3, and r stays 24 - 8 = 16. With maxRec 100000: r
    // is 17, e is 4, and r widens to 24.
    int r = BitsFor(maxRec);
    int e = (r + d + t + 7) / 8;
    r = 8 * e - d - t;
    for (size_t i = 0; i < node.Entries.size(); ++i) {
        // Entry bits are checked against the free space left after the key bytes, because the two
        // areas grow toward each other.
        if (free < e) return false;
        // Each entry holds the record number in the low r bits, then the duplicate count in d
        // bits, then the trailing count in t bits, written little-endian over e bytes.
        uint64_t v = node.Entries[i].RecNo | static_cast<uint64_t>(dups[i]) << r |
                     static_cast<uint64_t>(trails[i]) << (r + d);
        for (int b = 0; b < e; ++b)
            p[24 + i * e + b] = static_cast<uint8_t>(v >> (8 * b));
        free -= e;
    }
    PutLE16(p + 12, static_cast<uint32_t>(free));
    // The mask covers r bits. At r 32 the shift would overflow, so the full mask is written
    // instead.
    PutLE32(p + 14, r >= 32 ? 0xFFFFFFFFu : (1u << r) - 1);
    p[18] = static_cast<uint8_t>((1u << d) - 1);
    p[19] = static_cast<uint8_t>((1u << t) - 1);
    p[20] = static_cast<uint8_t>(r);
    p[21] = static_cast<uint8_t>(d);
    p[22] = static_cast<uint8_t>(t);
    p[23] = static_cast<uint8_t>(e);
    return true;
}

// Reads the node and rebuilds full keys. Every count, width and child offset is range-checked
// first, so a damaged file raises instead of reading outside the node or following a child back to
// itself.
TIndexNode TCDXFile::DecodeNode(int idxNo, uint32_t offset) {
    std::string b;
    ReadNodeBytes(offset, b);
    const uint8_t* p = ByteData(b);
    int keyLen = GetIndexKeyLength(idxNo);
    char keyType = GetIndexKeyType(idxNo);
    TIndexNode n;
    n.BlockNo = offset;
    n.Attributes = GetLE16(p);
    n.IsLeaf = (n.Attributes & TCDXFile::kAttrLeaf) != 0;
    int count = GetLE16(p + 2);
    n.LeftSibling = static_cast<int32_t>(GetLE32(p + 4));
    n.RightSibling = static_cast<int32_t>(GetLE32(p + 8));
    auto damaged = [&](const char* what) {
        DbfRaise("Index file %s is damaged: node at %u %s", FFileName.c_str(), offset, what);
    };
    if (!n.IsLeaf) {
        // Interior entries have a fixed size: the key, then the record number and child offset as
        // big-endian 32-bit values.
        if (count * (keyLen + 8) > TCDXFile::kInteriorSpace) damaged("holds too many entries");
        n.Entries.resize(count);
        for (int i = 0; i < count; ++i) {
            const uint8_t* e = p + 12 + i * (keyLen + 8);
            n.Entries[i].Key.assign(reinterpret_cast<const char*>(e), keyLen);
            n.Entries[i].RecNo = GetBE32(e + keyLen);
            n.Entries[i].Child = GetBE32(e + keyLen + 4);
            uint32_t c = n.Entries[i].Child;
            // A child offset is rejected if it lies in the header area, equals this node, or ends
            // past the file.
            if (c < TCDXFile::kNodeSize || c == offset ||
                static_cast<int64_t>(c) + TCDXFile::kNodeSize > FFileSize)
                damaged("points outside the file");
        }
        return n;
    }
    int r = p[20], d = p[21], t = p[22], e = p[23];
    // A layout CompressLeaf could not have written counts as damage: e must be 1 to 8 bytes, with
    // all three fields fitting in 8 * e bits.
    if (e < 1 || e > 8 || r + d + t > 8 * e || r > 32 || d > 16 || t > 16) damaged("has a bad entry layout");
    if (count * e > TCDXFile::kLeafFreeSpace) damaged("holds too many entries");
    uint64_t recMask = r >= 32 ? 0xFFFFFFFFull : (1ull << r) - 1;
    uint64_t dupMask = (1ull << d) - 1, trailMask = (1ull << t) - 1;
    int end = TCDXFile::kNodeSize;
    // Key bytes may not run down into the entry area, which ends at floor.
    int floor = 24 + count * e;
    char filler = keyType == 'C' ? ' ' : '\0';
    n.Entries.resize(count);
    // prev starts as all filler; the first entry must have dup 0, so it takes nothing from it.
    std::string prev(keyLen, filler);
    for (int i = 0; i < count; ++i) {
        uint64_t v = 0;
        for (int k = 0; k < e; ++k)
            v |= static_cast<uint64_t>(p[24 + i * e + k]) << (8 * k);
        int dup = static_cast<int>((v >> r) & dupMask);
        int trail = static_cast<int>((v >> (r + d)) & trailMask);
        if (dup + trail > keyLen || (i == 0 && dup > 0)) damaged("has a bad key");
        int stored = keyLen - dup - trail;
        end -= stored;
        if (end < floor) damaged("has overlapping keys");
        // Each key is the previous key's first dup bytes, then the stored bytes read backwards
        // from the end, then trail filler bytes (blanks for C, zeros for other types). This is why
        // Add stores the trailing zeros of C keys as blanks.
        std::string key = prev.substr(0, dup);
        key.append(reinterpret_cast<const char*>(p + end), stored);
        key.append(trail, filler);
        n.Entries[i].RecNo = static_cast<uint32_t>(v & recMask);
        n.Entries[i].Key = key;
        prev = std::move(key);
    }
    return n;
}

// Key bytes entry i stores after entry i - 1 (prev null: the first entry).
static int StoredBytes(const std::string& key, const std::string* prev, char keyType) {
    int len = static_cast<int>(key.size());
    int trail = TrailingFill(key, keyType);
    int dup = 0;
    if (prev) {
        // The shared prefix is also bounded by prev's length, so a shorter previous key stops the
        // comparison early.
        int limit = std::min(len - trail, static_cast<int>(prev->size()));
        while (dup < limit && (*prev)[dup] == key[dup])
            ++dup;
    }
    return len - dup - trail;
}

// Whether a leaf still fits after entry `inserted` was put in (-1: count
// everything again). The count is kept with the node so that appending
// to a leaf costs a few key comparisons, not a full compression.
bool TCDXFile::Fits(int idxNo, TIndexNode& node, int inserted) {
    int keyLen = GetIndexKeyLength(idxNo);
    // Interior nodes hold fixed-size entries, so only their count matters.
    if (!node.IsLeaf) return static_cast<int>(node.Entries.size()) * (keyLen + 8) <= TCDXFile::kInteriorSpace;
    char keyType = GetIndexKeyType(idxNo);
    auto& en = node.Entries;
    int n = static_cast<int>(en.size());
    // The count starts over when the node has no valid count (RemoveEntry sets -1) or when the
    // insert position is unknown.
    if (node.KeyBytes < 0 || inserted < 0 || inserted >= n) {
        node.KeyBytes = 0;
        node.MaxRecNo = 0;
        for (int i = 0; i < n; ++i) {
            node.KeyBytes += StoredBytes(en[i].Key, i ? &en[i - 1].Key : nullptr, keyType);
            node.MaxRecNo = std::max(node.MaxRecNo, en[i].RecNo);
        }
    } else {
        // Only the new entry and the one after it change. The new entry's bytes are added, and the
        // next entry's bytes measured against the new entry replace its bytes measured against the
        // old neighbour. For example, with keys A and C and B inserted between them, B's bytes are
        // added and C is now compared with B instead of A.
        int i = inserted;
        const std::string* before = i ? &en[i - 1].Key : nullptr;
        int delta = StoredBytes(en[i].Key, before, keyType);
        if (i + 1 < n)
            delta +=
                StoredBytes(en[i + 1].Key, &en[i].Key, keyType) - StoredBytes(en[i + 1].Key, before, keyType);
        node.KeyBytes += delta;
        // MaxRecNo only grows on insert, so the record-number width it drives never shrinks here.
        node.MaxRecNo = std::max(node.MaxRecNo, en[i].RecNo);
    }
    // This is the same entry size CompressLeaf will pick: d bits each for duplicate and trailing
    // counts, and r from the largest record number with a 16-bit floor.
    int d = BitsFor(static_cast<uint64_t>(keyLen));
    int r = BitsFor(std::max<uint32_t>(node.MaxRecNo, 0xFFFF));
    int e = (r + 2 * d + 7) / 8;
    return node.KeyBytes + n * e <= TCDXFile::kLeafFreeSpace;
}

// Writes a cached node back to its block. Callers split nodes before they get here, so a node that
// still does not fit raises.
void TCDXFile::EncodeNode(int idxNo, const TIndexNode& node) {
    std::string out;
    int keyLen = GetIndexKeyLength(idxNo);
    if (node.IsLeaf) {
        if (!CompressLeaf(node, GetIndexKeyType(idxNo), keyLen, out)) DbfRaise("Error compressing node");
    } else {
        if (static_cast<int>(node.Entries.size()) * (keyLen + 8) > TCDXFile::kInteriorSpace)
            DbfRaise("Error compressing node");
        uint8_t* p = NewNodeBytes(node, out);
        for (size_t i = 0; i < node.Entries.size(); ++i) {
            uint8_t* e = p + 12 + i * (keyLen + 8);
            std::memcpy(e, node.Entries[i].Key.data(), keyLen);
            PutBE32(e + keyLen, node.Entries[i].RecNo);
            PutBE32(e + keyLen + 4, node.Entries[i].Child);
        }
    }
    WriteNodeBytes(node.BlockNo, out);
}

// Writes an empty leaf marked as root. The length-10 layout holds no entries and is replaced when
// the tag's first leaf write encodes the node with the tag's own key length. With no entries
// CompressLeaf cannot fail, so its result is not checked.
void TCDXFile::WriteEmptyRoot(uint32_t offset) {
    TIndexNode n;
    n.BlockNo = offset;
    n.Attributes = TCDXFile::kAttrRoot | TCDXFile::kAttrLeaf;
    n.IsLeaf = true;
    std::string out;
    CompressLeaf(n, 'C', 10, out);
    WriteNodeBytes(offset, out);
}

// ---------------------------------------------------------------- create, open, zap

void TCDXFile::CreateFile(const std::vector<TIndexFieldValue>& fields) {
    // Resets to a file holding only the header and an empty directory root right after it, then
    // adds each field's tag and flushes.
    FIndexInfos.clear();
    FExpressions.clear();
    ClearCache();
    FHeader.assign(kHeaderSize, '\0');
    uint8_t* h = ByteData(FHeader);
    // The directory root sits right after the header.
    PutLE32(h, kHeaderSize);
    // Tag names in the directory are 10-byte keys.
    PutLE16(h + 12, 10);
    h[14] = 0xE0;
    h[15] = 1;
    PutLE16(h + 504, 1);
    PutLE16(h + 506, 1);
    PutLE16(h + 510, 1);
    // The header is written first, so the directory root and the tag headers appended later land
    // at offsets past kHeaderSize.
    FFileStream.WriteAtOrFail(0, FHeader, "Write CDX header exception");
    FFileSize = kHeaderSize;
    WriteEmptyRoot(kHeaderSize);
    for (auto& f : fields)
        AddIndex(f.FieldNo, f.IndexName, f.Expression);
    Flush();
}

// Text, timestamp and currency keys take the column's length, integer keys 4 bytes, and other
// numeric and date keys 8. A nullable column adds one leading byte for BuildKey's marker.
void TCDXFile::KeyTypeForField(int fieldNo, char& keyType, int& keyLength) const {
    char type = FDBF->GetFieldType(fieldNo);
    keyType = CdxKeyType(type);
    if (!keyType) DbfRaise("Unknown index type for field type %s", std::string(1, type).c_str());
    switch (keyType) {
    case 'C':
    case 'V':
    case 'Q':
    case 'T':
    case 'Y':
        keyLength = FDBF->Field(fieldNo).Length;
        break;
    case 'I':
        keyLength = 4;
        break;
    default:
        keyLength = 8;
        break;
    }
    if (FDBF->GetFieldNullable(fieldNo)) ++keyLength;
}

void TCDXFile::Open() {
    // Rebuilds FIndexInfos and FExpressions from the directory, one entry per tag at the same
    // index; every tag number used elsewhere indexes both vectors.
    FIndexInfos.clear();
    FExpressions.clear();
    ClearCache();
    FFileSize = FFileStream.Size();
    FHeader.assign(kHeaderSize, '\0');
    if (FFileStream.ReadAt(0, FHeader.data(), kHeaderSize) < static_cast<size_t>(kHeaderSize))
        DbfRaise("TCDXFile.Open exception");
    int dirKeyLen = GetLE16(ByteData(FHeader) + 12);
    // A directory key length outside 1..kMaxKeyLength means the header cannot be read as this
    // format.
    if (dirKeyLen < 1 || dirKeyLen > kMaxKeyLength)
        DbfRaise("Index file %s is damaged: tag names of %d bytes", FFileName.c_str(), dirKeyLen);
    std::vector<std::pair<std::string, uint32_t>> tags;
    // Each directory entry carries the tag name as its key and the tag header's file offset as its
    // record number.
    WalkTag(kDirectory, [&](const std::string& key, uint32_t recNo) {
        // A directory walk that collects more than 4096 names counts as damage instead of reading
        // on.
        if (tags.size() > 4096) DbfRaise("Index file %s is damaged: too many tags", FFileName.c_str());
        tags.emplace_back(key, recNo);
    });
    for (auto& [key, offset] : tags) {
        std::string th(kHeaderSize, '\0');
        if (FFileStream.ReadAt(offset, th.data(), kHeaderSize) < static_cast<size_t>(kHeaderSize))
            DbfRaise("TCDXFile node exception");
        const uint8_t* h = ByteData(th);
        TCDXIndexInfo info;
        std::string name = key;
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
            name.pop_back();
        info.Name = name;
        // The expression length counts a terminating zero, so 1 means no expression. At most 512
        // bytes are taken, cut at the first zero.
        int exprLen = GetLE16(h + 504);
        if (exprLen > 1) {
            info.Expression.assign(th.data() + 512, std::min(exprLen - 1, 512));
            size_t z = info.Expression.find('\0');
            if (z != std::string::npos) info.Expression.resize(z);
        }
        info.IsDesc = GetLE16(h + 502) != 0;
        info.RootNode = GetLE32(h);
        info.RecNo = offset;
        info.KeyLength = GetLE16(h + 12);
        // This is an interior entry's size: the key, plus the record number and child offset.
        info.KeyRecLen = info.KeyLength + 8;
        info.Options = h[14];
        if (info.KeyLength < 1 || info.KeyLength > kMaxKeyLength)
            DbfRaise("Index file %s is damaged: tag %s has key length %d", FFileName.c_str(),
                     info.Name.c_str(), info.KeyLength);
        // A single-column expression takes its key type from the column, falling back to the raw
        // column type when there is no CDX key type. A joined expression is a text key and is
        // valid only when the stored key length equals the joined length. Other expressions leave
        // the info's defaults.
        TDBFExpressionValue expr = ParseIndexExpression(info.Expression, *FDBF);
        if (expr.FieldNo >= 0) {
            char t = CdxKeyType(FDBF->GetFieldType(expr.FieldNo));
            info.KeyType = t ? t : FDBF->GetFieldType(expr.FieldNo);
            info.Valid = true;
            info.Nullable = FDBF->GetFieldNullable(expr.FieldNo);
        } else if (!expr.Parts.empty()) {
            info.KeyType = 'C';
            info.Valid = info.KeyLength == expr.JoinedLength();
        }
        FIndexInfos.push_back(info);
        FExpressions.push_back(expr);
    }
    // The roots: a file cut short or pointing past its end is damaged now,
    // not at the first search.
    for (int i = 0; i < GetIndexCount(); ++i)
        GetNode(i, FIndexInfos[static_cast<size_t>(i)].RootNode);
}

// Salvage read for a damaged file. Header and directory problems return what was found instead of
// raising: a failed walk keeps the tags read before it, and unreadable tag headers and empty names
// are skipped. SalvagedTag then receives each name and expression.
std::vector<TIndexFieldValue> TCDXFile::TagDefinitions() {
    std::vector<TIndexFieldValue> out;
    std::vector<std::pair<std::string, uint32_t>> tags;
    try {
        FFileSize = FFileStream.Size();
        FHeader.assign(kHeaderSize, '\0');
        if (FFileStream.ReadAt(0, FHeader.data(), kHeaderSize) < static_cast<size_t>(kHeaderSize)) return out;
        int dirKeyLen = GetLE16(ByteData(FHeader) + 12);
        if (dirKeyLen < 1 || dirKeyLen > kMaxKeyLength) return out;
        WalkTag(kDirectory, [&](const std::string& key, uint32_t recNo) {
            // Names past the limit are dropped instead of raising, unlike in Open.
            if (tags.size() <= 4096) tags.emplace_back(key, recNo);
        });
    } catch (const EDBFError&) {
        // The tags found before the damage are still known.
    }
    for (auto& [key, offset] : tags) {
        std::string th(kHeaderSize, '\0');
        if (FFileStream.ReadAt(offset, th.data(), kHeaderSize) < static_cast<size_t>(kHeaderSize)) continue;
        std::string name = key;
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
            name.pop_back();
        int exprLen = GetLE16(ByteData(th) + 504);
        std::string expr;
        if (exprLen > 1) expr.assign(th.data() + 512, std::min(exprLen - 1, 512));
        // strnlen cuts the expression at its first zero byte, as Open does with find.
        expr.resize(strnlen(expr.c_str(), expr.size()));
        if (!name.empty()) SalvagedTag(name, expr, out);
    }
    // Nodes cached during the directory walk are dropped before returning.
    ClearCache();
    return out;
}

void TCDXFile::Close() {
    // State is cleared and the stream closed whether or not the final Flush throws; any error is
    // then passed on.
    try {
        Flush();
    } catch (...) {
        FIndexInfos.clear();
        FExpressions.clear();
        ClearCache();
        FFileStream.Close();
        throw;
    }
    FIndexInfos.clear();
    FExpressions.clear();
    ClearCache();
    FFileStream.Close();
}

// Empties every tag while keeping the header, the directory and each tag header in place. Each tag
// root is rewritten as an empty leaf at the offset its tag header names, then the file is cut
// after the furthest of these, so nodes beyond that point are dropped.
void TCDXFile::ZapIndex() {
    DiscardBulkLoad();
    // Flush runs before ClearCache so dirty nodes, directory nodes included, reach the file before
    // the cache is dropped.
    Flush();
    ClearCache();
    FFileSize = FFileStream.Size();
    if (FFileStream.ReadAt(0, FHeader.data(), kHeaderSize) < static_cast<size_t>(kHeaderSize))
        DbfRaise("TCDXFile.Open exception");
    int64_t furthest = GetLE32(ByteData(FHeader)) + TCDXFile::kNodeSize;
    // The directory's own nodes stay where they are.
    std::vector<uint32_t> stack{GetLE32(ByteData(FHeader))};
    size_t visited = 0;
    while (!stack.empty() && visited++ < 100000) {
        uint32_t off = stack.back();
        stack.pop_back();
        TIndexNodePtr n = GetNode(kDirectory, off);
        furthest = std::max<int64_t>(furthest, static_cast<int64_t>(off) + TCDXFile::kNodeSize);
        if (!n->IsLeaf)
            for (auto& e : n->Entries)
                stack.push_back(e.Child);
    }
    for (auto& info : FIndexInfos) {
        std::string th(kHeaderSize, '\0');
        if (FFileStream.ReadAt(info.RecNo, th.data(), kHeaderSize) < static_cast<size_t>(kHeaderSize))
            DbfRaise("TCDXFile node exception");
        info.RootNode = GetLE32(ByteData(th));
        // A root inside the header area would overwrite it.
        if (info.RootNode < TCDXFile::kNodeSize) DbfRaise("TCDXFile node exception");
        WriteEmptyRoot(info.RootNode);
        // Each tag header and its root must lie before the cut.
        furthest = std::max<int64_t>(furthest, static_cast<int64_t>(info.RecNo) + kHeaderSize);
        furthest = std::max<int64_t>(furthest, static_cast<int64_t>(info.RootNode) + TCDXFile::kNodeSize);
    }
    FFileStream.Truncate(furthest);
    FFileSize = furthest;
    ClearCache();
}

// ---------------------------------------------------------------- tags

void TCDXFile::AddIndex(int fieldNo, const std::string& indexName, const std::string& expression) {
    FinishBulkLoadFirst();
    if (fieldNo < 0 || fieldNo >= FDBF->FieldCount())
        DbfRaise("Field %s not found", std::to_string(fieldNo).c_str());
    // With no index name the column's name is used; with no expression, the column name,
    // lower-cased, becomes the expression.
    std::string given = indexName.empty() ? FDBF->Field(fieldNo).Name : indexName;
    std::string name = AnsiName(UpperCase(given));
    int dirLen = GetIndexKeyLength(kDirectory);
    // Names are compared on their first directory-key-length bytes after upper-casing and
    // code-page conversion, so a name that matches an existing one in that prefix raises.
    std::string cut = name.substr(0, dirLen);
    for (auto& i : FIndexInfos)
        if (i.Name.substr(0, dirLen) == cut) DbfRaise("Index %s already exists", given.c_str());
    std::string expr = LowerCase(expression.empty() ? FDBF->Field(fieldNo).Name : expression);
    TDBFExpressionValue parsed = ParseIndexExpression(expr, *FDBF);
    if (!parsed.Evaluable())
        DbfRaise("Index %s: the expression %s cannot be evaluated", given.c_str(), expr.c_str());
    char keyType = 'C';
    // A joined expression keeps type C and its joined length; only a plain column takes its type
    // and length from the column. For example, a nullable N column gives a 9-byte key.
    int keyLen = parsed.JoinedLength(); // a key joined from columns is a text key
    if (parsed.Parts.empty()) KeyTypeForField(fieldNo, keyType, keyLen);
    if (keyLen > kMaxKeyLength)
        DbfRaise("Cannot index %s: its key is %d bytes long, a CDX key holds at most %d bytes",
                 UpperCase(expr).c_str(), keyLen, kMaxKeyLength);
    std::string exprAnsi = AnsiName(expr);
    // The expression is cut to 511 bytes so that it and its terminating zero fit in the 512 bytes
    // from offset 512.
    if (exprAnsi.size() > 511) exprAnsi.resize(511);

    // The tag header goes at the current end of the file, with its empty root right after it.
    uint32_t s = static_cast<uint32_t>(FFileSize);
    std::string th(kHeaderSize, '\0');
    uint8_t* h = ByteData(th);
    PutLE32(h, s + kHeaderSize);
    PutLE16(h + 12, keyLen);
    h[14] = 0x60;
    h[15] = 1;
    // This length includes the zero byte; Open subtracts one from it.
    PutLE16(h + 504, static_cast<uint32_t>(exprAnsi.size() + 1));
    PutLE16(h + 506, 1);
    PutLE16(h + 510, static_cast<uint32_t>(exprAnsi.size() + 1));
    std::memcpy(h + 512, exprAnsi.data(), exprAnsi.size());
    FFileStream.WriteAtOrFail(s, th, "Write CDX header exception");
    FFileSize = s + kHeaderSize;

    TCDXIndexInfo info;
    info.Name = name;
    info.Expression = exprAnsi;
    info.KeyType = keyType;
    info.Valid = true;
    info.RootNode = s + kHeaderSize;
    info.RecNo = s;
    info.KeyLength = static_cast<uint16_t>(keyLen);
    info.KeyRecLen = keyLen + 8;
    info.Options = 0;
    // Only a plain-column tag can be nullable; joined keys carry no marker byte.
    info.Nullable = parsed.Parts.empty() && FDBF->GetFieldNullable(fieldNo);
    WriteEmptyRoot(info.RootNode);
    FIndexInfos.push_back(info);
    FExpressions.push_back(parsed);
    Restructured();
    // The directory entry's record number is the tag header's offset, which Open reads back as the
    // tag's location.
    Add(kDirectory, static_cast<int>(s), DirectoryKey(name));
    Flush(); // tags are written at once
}

// Removes each tag whose name matches on the directory-key-length prefix, together with its
// directory entry and expression; the tag's nodes stay in the file. Raises when no tag matches.
void TCDXFile::DeleteIndex(const std::string& indexName) {
    FinishBulkLoadFirst();
    int dirLen = GetIndexKeyLength(kDirectory);
    std::string name = AnsiName(UpperCase(indexName)).substr(0, dirLen);
    bool any = false;
    // i advances only when nothing is erased, so matches that sit next to each other are all
    // removed.
    for (size_t i = 0; i < FIndexInfos.size();) {
        if (FIndexInfos[i].Name.substr(0, dirLen) != name) {
            ++i;
            continue;
        }
        std::string key = name;
        // Blank padding is what Add stores for a C key, so Delete finds the entry.
        key.resize(dirLen, ' ');
        Delete(kDirectory, static_cast<int>(FIndexInfos[i].RecNo), key);
        FIndexInfos.erase(FIndexInfos.begin() + i);
        FExpressions.erase(FExpressions.begin() + i);
        Restructured();
        any = true;
    }
    if (!any) DbfRaise("Index %s not found", indexName.c_str());
    Flush();
}

// ---------------------------------------------------------------- keys in the tree

void TCDXFile::UpdateParentKey(int idxNo, const TDBFIndexPosition& path, int level) {
    TIndexNodePtr child = GetNode(idxNo, path[level].BlockNo);
    for (int l = level; l > 0; --l) {
        if (child->Entries.empty()) return;
        TIndexNodePtr parent = GetNode(idxNo, path[l - 1].BlockNo);
        int pi = path[l - 1].EntryNo;
        if (pi < 0 || pi >= static_cast<int>(parent->Entries.size()))
            throw EDBFAssertion(DbfFormat("CDX node %u has no entry %d", parent->BlockNo, pi));
        const TIndexNodeEntry& last = child->Entries.back();
        TIndexNodeEntry& e = parent->Entries[pi];
        if (e.Key == last.Key && e.RecNo == last.RecNo && e.Child == child->BlockNo) return;
        e = {last.Key, last.RecNo, child->BlockNo};
        bool wasLast = pi == static_cast<int>(parent->Entries.size()) - 1;
        MarkDirty(idxNo, parent); // fetched just above, so cached
        if (!wasLast) return;
        child = std::move(parent);
    }
}

// Applies the parent keys that ParentsPending left owed for appends along this path, starting from
// the leaf level.
void TCDXFile::SettleAppendPath(int idxNo, const TDBFIndexPosition& path) {
    if (path.size() > 1) UpdateParentKey(idxNo, path, static_cast<int>(path.size()) - 1);
}

// Inserts at pos in the node at path[level]. If the node still fits it is only marked dirty;
// otherwise it splits, and the left half's last key is inserted one level up, which may split
// again up to the root.
void TCDXFile::InsertEntry(int idxNo, const TDBFIndexPosition& path, int level, int pos,
                           TIndexNodeEntry entry, bool onAppendPath) {
    TIndexNodePtr cur = GetNode(idxNo, path[level].BlockNo);
    int n = static_cast<int>(cur->Entries.size());
    // pos is clamped, so callers may pass one past the end to append.
    pos = std::clamp(pos, 0, n);
    cur->Entries.insert(cur->Entries.begin() + pos, std::move(entry));
    if (Fits(idxNo, *cur, pos)) {
        MarkDirty(idxNo, cur);
        if (pos == n && level > 0) {
            // Appends to the rightmost leaf raise the keys above it once,
            // when something reads them or the file is written.
            if (onAppendPath)
                ParentsPending(idxNo);
            else
                UpdateParentKey(idxNo, path, level);
        }
        return;
    }
    // Out of the cache's node first: settling keys owed above may write the
    // cache, and the node no longer fits. The keys above this path are set
    // by the split itself.
    TIndexNode node = std::move(*cur);
    Restructured();
    // A middle insert splits the node into halves. An append leaves the old entries on the left
    // and moves only the new entry right, so keys added in order fill their nodes. For n 40, an
    // insert at 10 gives s 21 (21 entries left, 20 right), and an append at 40 gives 40 left and 1
    // right.
    int s = pos < n ? n / 2 + 1 : n;
    uint16_t attrs = node.Attributes & ~TCDXFile::kAttrRoot;
    TIndexNode left, right;
    left.IsLeaf = right.IsLeaf = node.IsLeaf;
    left.Attributes = right.Attributes = attrs;
    auto middle = node.Entries.begin() + s;
    left.Entries.assign(std::make_move_iterator(node.Entries.begin()), std::make_move_iterator(middle));
    // A node split off at the end takes the appends that follow: room for
    // as many entries as the full one held spares growing it step by step.
    if (pos == n) right.Entries.reserve(node.Entries.size());
    right.Entries.assign(std::make_move_iterator(middle), std::make_move_iterator(node.Entries.end()));
    right.BlockNo = AppendNode();
    // The root keeps its block, so the tag header's root offset stays valid. Both halves get new
    // blocks, and the old block becomes an interior root with one entry for each half.
    if (level == 0) {
        left.BlockNo = AppendNode();
        right.LeftSibling = static_cast<int32_t>(left.BlockNo);
        right.RightSibling = node.RightSibling;
        left.LeftSibling = node.LeftSibling;
        left.RightSibling = static_cast<int32_t>(right.BlockNo);
        TIndexNode root;
        root.BlockNo = node.BlockNo;
        root.IsLeaf = false;
        root.Attributes = TCDXFile::kAttrRoot;
        root.Entries.push_back({left.Entries.back().Key, left.Entries.back().RecNo, left.BlockNo});
        root.Entries.push_back({right.Entries.back().Key, right.Entries.back().RecNo, right.BlockNo});
        PutNode(idxNo, std::move(right));
        PutNode(idxNo, std::move(left));
        PutNode(idxNo, std::move(root));
        return;
    }
    // Below the root, the left half stays in the old block. The parent entry that pointed to that
    // block now takes the right half's last key and block, and the left half's entry is inserted
    // before it.
    left.BlockNo = node.BlockNo;
    left.LeftSibling = node.LeftSibling;
    left.RightSibling = static_cast<int32_t>(right.BlockNo);
    right.LeftSibling = static_cast<int32_t>(left.BlockNo);
    right.RightSibling = node.RightSibling;
    TIndexNodeEntry leftUp{left.Entries.back().Key, left.Entries.back().RecNo, left.BlockNo};
    TIndexNodeEntry rightUp{right.Entries.back().Key, right.Entries.back().RecNo, right.BlockNo};
    uint32_t rightBlock = right.BlockNo;
    int32_t oldRight = node.RightSibling;
    PutNode(idxNo, std::move(right));
    PutNode(idxNo, std::move(left));
    // The old right neighbour's back link must now name the new right block.
    if (oldRight != -1) {
        DBF_ASSERT(oldRight >= 1, "CDX sibling offset below 1");
        TIndexNode sib = *GetNode(idxNo, static_cast<uint32_t>(oldRight));
        sib.LeftSibling = static_cast<int32_t>(rightBlock);
        PutNode(idxNo, std::move(sib));
    }
    TIndexNode parent = *GetNode(idxNo, path[level - 1].BlockNo);
    int pi = path[level - 1].EntryNo;
    if (pi < 0 || pi >= static_cast<int>(parent.Entries.size()))
        throw EDBFAssertion(DbfFormat("CDX node %u has no entry %d", parent.BlockNo, pi));
    parent.Entries[pi] = rightUp;
    bool wasLast = pi == static_cast<int>(parent.Entries.size()) - 1;
    PutNode(idxNo, std::move(parent));
    // The right half ends with the old node's last key or the new one, so a last parent entry may
    // have changed its own parent's key too.
    if (wasLast) UpdateParentKey(idxNo, path, level - 1);
    // The parent may split in turn.
    InsertEntry(idxNo, path, level - 1, pi, leftUp);
}

// Inserts one key. After length and type normalising, a bulk load may take it; otherwise it goes
// to the cached append position or after the last equal key found by search, so equal keys keep
// their insertion order.
void TCDXFile::Add(int idxNo, int recNo, const std::string& key) {
    int keyLen = GetIndexKeyLength(idxNo);
    // Keys must already have the tag's exact length (see BuildKey); any other length is an
    // assertion.
    if (static_cast<int>(key.size()) != keyLen)
        throw EDBFAssertion(
            DbfFormat("Key of %d bytes for a tag with %d-byte keys", static_cast<int>(key.size()), keyLen));
    std::string k = key;
    if (GetIndexKeyType(idxNo) == 'C') {
        // Trailing zero bytes are stored as blanks; keep the tree as it reads back.
        for (int i = keyLen - 1; i >= 0 && k[i] == '\0'; --i)
            k[i] = ' ';
    }
    if (TakeBulkKey(idxNo, recNo, k)) return;
    bool found = false;
    TDBFIndexPosition searched;
    const TDBFIndexPosition* at = AppendPosition(idxNo, k);
    bool onAppendPath = at != nullptr;
    if (!at) {
        searched = FindLastEntry(idxNo, k, found);
        at = &searched;
    }
    const TDBFIndexPosition& pos = *at;
    // A unique tag keeps the first record inserted for a key; later duplicates are dropped
    // silently.
    if (found && GetIndexIsUnique(idxNo)) return;
    int entryNo = pos.back().EntryNo + (found ? 1 : 0);
    InsertEntry(idxNo, pos, static_cast<int>(pos.size()) - 1, entryNo,
                TIndexNodeEntry{std::move(k), static_cast<uint32_t>(recNo), 0}, onAppendPath);
    // Delete sets this flag, so an update done as Delete then Add writes the file once, after the
    // Add.
    if (FWriteAfterAdd) {
        FWriteAfterAdd = false;
        Flush();
    }
}

// Erases one entry, and KeyBytes -1 makes the next Fits recount. A node left empty is unlinked
// from its siblings and its parent entry is removed in turn, except for the root, which becomes an
// empty leaf at the same block.
void TCDXFile::RemoveEntry(int idxNo, const TDBFIndexPosition& path, int level, int entryNo) {
    TIndexNodePtr cur = GetNode(idxNo, path[level].BlockNo);
    if (entryNo < 0 || entryNo >= static_cast<int>(cur->Entries.size()))
        throw EDBFAssertion(DbfFormat("CDX node %u has no entry %d", cur->BlockNo, entryNo));
    cur->Entries.erase(cur->Entries.begin() + entryNo);
    cur->KeyBytes = -1;
    if (!cur->Entries.empty()) {
        Touch(idxNo, cur);
        return;
    }
    TIndexNode node = *cur;
    Restructured();
    if (level == 0) {
        node.IsLeaf = true;
        node.Attributes = TCDXFile::kAttrRoot | TCDXFile::kAttrLeaf;
        PutNode(idxNo, std::move(node));
        return;
    }
    if (node.LeftSibling != -1) {
        TIndexNode l = *GetNode(idxNo, static_cast<uint32_t>(node.LeftSibling));
        l.RightSibling = node.RightSibling;
        PutNode(idxNo, std::move(l));
    }
    if (node.RightSibling != -1) {
        TIndexNode r = *GetNode(idxNo, static_cast<uint32_t>(node.RightSibling));
        r.LeftSibling = node.LeftSibling;
        PutNode(idxNo, std::move(r));
    }
    RemoveEntry(idxNo, path, level - 1, path[level - 1].EntryNo);
}

// Finds the first entry equal to the key and walks the equal keys, across leaves through
// IncEntryNo, until it removes the one with this record number; no match does nothing.
void TCDXFile::Delete(int idxNo, int recNo, const std::string& key) {
    FinishBulkLoadFirst();
    FWriteAfterAdd = true;
    std::string k = key;
    // C keys are normalised the way Add stores them, or the search would miss them.
    if (GetIndexKeyType(idxNo) == 'C')
        for (int i = static_cast<int>(k.size()) - 1; i >= 0 && k[i] == '\0'; --i)
            k[i] = ' ';
    bool found = false;
    TDBFIndexPosition pos = FindFirstEntry(idxNo, k, found);
    if (!found) return;
    TIndexNodeEntry e;
    while (EntryAt(pos, idxNo, e) && Compare(idxNo, e.Key, k) == 0) {
        if (e.RecNo == static_cast<uint32_t>(recNo)) {
            RemoveEntry(idxNo, pos, static_cast<int>(pos.size()) - 1, pos.back().EntryNo);
            return;
        }
        if (!IncEntryNo(pos, idxNo)) return;
    }
}

// ---------------------------------------------------------------- key data

int TCDXFile::CompareKeys(char keyType, const std::string& a, const std::string& b) const {
    // Numeric, date, logical and binary types compare as unsigned bytes over the shorter length.
    // Text types also stop at a zero byte that both keys share, so keys equal up to that byte
    // compare equal. Returns -1, 0 or 1; other types raise.
    const uint8_t* x = ByteData(a);
    const uint8_t* y = ByteData(b);
    size_t len = std::min(a.size(), b.size());
    switch (keyType) {
    case 'B':
    case 'D':
    case 'F':
    case 'I':
    case 'L':
    case 'N':
    case 'T':
    case 'Y': {
        int c = std::memcmp(x, y, len);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 'C':
    case 'Q':
    case 'V':
        for (size_t i = 0; i < len; ++i) {
            if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
            if (x[i] == 0) return 0;
        }
        return 0;
    default:
        DbfRaise("Unknown type %s or cannot be indexed", std::string(1, keyType).c_str());
    }
}

// Builds the keyLen-byte key for one value so that CompareKeys' byte order follows the value
// order. Absent values return early with the fill in place, except for L. Every shown path returns
// true or raises, and fieldNo is unused.
bool TCDXFile::BuildKey(const TVirtualValue& value, int fieldNo, std::string& key, int idxNo) {
    (void)fieldNo;
    const TCDXIndexInfo& info = IndexInfo(idxNo);
    int keyLen = info.KeyLength;
    if (keyLen < 1) throw EDBFAssertion(DbfFormat("Key length %d below 1", keyLen));
    const TDBFExpressionValue& expr = GetIndexExpression(idxNo);
    bool present = Present(value);
    // A nullable tag's first byte is kept for the marker, and values go after it, in room bytes.
    int at = info.Nullable ? 1 : 0;
    int room = keyLen - at;
    key.assign(keyLen, '\0');
    // mark() sets byte 0 of a nullable key to 0x80, which is above any fill byte.
    auto mark = [&] {
        if (info.Nullable) key[0] = static_cast<char>(0x80);
    };
    auto putDouble = [&](double v) {
        // When fewer than 8 value bytes fit, the key keeps its fill.
        if (room < 8) return;
        std::string d = EncodeOrderedDouble(v);
        std::memcpy(key.data() + at, d.data(), 8);
        mark();
    };
    switch (info.KeyType) {
    case 'I': {
        if (!present || room < 4) return true;
        bool ok;
        double v = NumberOf(value, ok);
        // Values outside 32 bits become 0. Flipping the sign bit makes unsigned byte order match
        // signed order: -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000.
        int64_t i = ok ? ApplyExpressionToInteger(expr, v) : 0;
        if (i < INT32_MIN || i > INT32_MAX) i = 0;
        PutBE32(reinterpret_cast<uint8_t*>(key.data()) + at,
                static_cast<uint32_t>(static_cast<int32_t>(i)) ^ 0x80000000u);
        mark();
        return true;
    }
    case 'B':
    case 'F':
    case 'N': {
        if (!present) return true;
        bool ok;
        double v = NumberOf(value, ok);
        putDouble(ok ? ApplyExpressionToNumber(expr, v) : 0.0);
        return true;
    }
    // C keys are blank-filled before falling through, while V keys stay zero-filled; text longer
    // than room is cut.
    case 'C':
        key.assign(keyLen, ' ');
        [[fallthrough]];
    case 'V': {
        if (!present) return true;
        std::string text = AnsiText(value);
        // An expression with a function rewrites the text before it is copied.
        if (expr.DbfExpression != deNONE) text = ApplyExpressionToText(expr, text);
        std::memcpy(key.data() + at, text.data(), std::min<size_t>(text.size(), room));
        mark();
        return true;
    }
    case 'D': {
        if (!present) return true;
        double days = 0;
        bool ok = true;
        // Numeric and date values are used as day counts directly. Text drops its dashes and needs
        // eight leading digits, read as year, month and day; month and day are only range-checked,
        // not checked against the month's length.
        if (value.ValueType == vtFloat || value.ValueType == vtDate || value.ValueType == vtDateTime) {
            days = value.FloatValue;
        } else {
            std::string digits;
            for (char c : value.AsText())
                if (c != '-') digits.push_back(c);
            ok = digits.size() >= 8 &&
                 std::all_of(digits.begin(), digits.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
            if (ok) {
                int y = std::stoi(digits.substr(0, 4)), m = std::stoi(digits.substr(4, 2)),
                    d = std::stoi(digits.substr(6, 2));
                ok = m >= 1 && m <= 12 && d >= 1 && d <= 31;
                if (ok)
                    days = static_cast<double>(
                        DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)));
            }
        }
        // Days are floored so a time of day does not change a date key; an unusable value leaves
        // the key filled.
        if (ok && std::isfinite(days)) putDouble(JulianDayOfDays(std::floor(days)));
        return true;
    }
    case 'T': {
        if (!present) return true;
        double days = 0;
        bool ok = true;
        if (value.ValueType == vtFloat || value.ValueType == vtDate || value.ValueType == vtDateTime)
            days = value.FloatValue;
        else
            ok = ParseDateTimeText(value.AsText(), days);
        // Timestamps keep the fraction of the day.
        if (ok && std::isfinite(days)) putDouble(JulianDayOfDays(days));
        return true;
    }
    case 'L': {
        // "true" or a non-zero IntValue gives 'T', any other present value 'F', and an absent
        // value a blank; mark() runs in every case.
        key[at] = !present ? ' ' : (value.AsText() == "true" || value.IntValue ? 'T' : 'F');
        mark();
        return true;
    }
    case 'Q': {
        if (!present) return true;
        // Only text and blob values can build a Q key. Blobs are copied as raw bytes, and text
        // after code-page conversion.
        if (value.ValueType != vtText && value.ValueType != vtBlob)
            DbfRaise("Unknown ValueType %d", value.ValueType);
        std::string bytes = value.ValueType == vtBlob ? value.Text : AnsiText(value);
        std::memcpy(key.data() + at, bytes.data(), std::min<size_t>(bytes.size(), room));
        mark();
        return true;
    }
    case 'Y': {
        if (!present || room < 8) return true;
        int64_t scaled = 0;
        // A currency value without an expression is taken as already scaled by 10000; other values
        // are scaled here, so 1.5 becomes 15000. Results too large for int64 become 0.
        if (value.ValueType == vtCurrency && expr.DbfExpression == deNONE) {
            scaled = value.IntValue;
        } else {
            bool ok;
            double v = value.ValueType == vtCurrency ? value.IntValue / 10000.0 : NumberOf(value, ok);
            if (value.ValueType == vtCurrency) ok = true;
            double x = ok ? ApplyExpressionToNumber(expr, v) * 10000.0 : 0;
            scaled = std::fabs(x) < 9.2e18 ? static_cast<int64_t>(std::llround(x)) : 0;
        }
        // The sign bit is flipped for the same byte order as 'I' keys, here over 8 big-endian
        // bytes.
        PutBE64(ByteData(key) + at, static_cast<uint64_t>(scaled) ^ (uint64_t{1} << 63));
        mark();
        return true;
    }
    default:
        DbfRaise("Unknown fType %s", std::string(1, info.KeyType).c_str());
    }
}

} // namespace velmora
