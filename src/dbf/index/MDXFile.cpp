/*
 * Reads and writes MDX multiple-index files: a header page, a run of tag slots, and for each tag a
 * header block plus two-page node blocks of fixed-size entries, all on top of TDBFIndexTree's node
 * cache and tree walking. Open or CreateFile loads or lays out the header and the slots.
 * DecodeNode and EncodeNode turn a block into a TIndexNode and back, and the shared tree code
 * fetches, caches and flushes them. Add finds where a key goes, and InsertEntry splits full nodes
 * upward, taking blocks from the file's end and holding back header writes until Flush has written
 * the nodes. BuildKey makes a column value into the tag's stored key bytes, and CompareKeys orders
 * those bytes by key type.
 */
#include "dbf/index/MDXFile.h"

#include "core/TextUtils.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFDBase.h"
#include "dbf/table/DBFTableUtil.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace velmora {

namespace {

// Bytes of a tag header kept in memory and read from its header page. AddIndex and ZapIndex write
// it padded with zeros to a full block.
constexpr int kIndexHeaderSize = 260;

// A decimal number as sign, digits without leading zeros and the number of
// digits before the decimal point.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    // Can be negative or larger than the length of Digits: "0.05" gives Digits "5" and IntDigits
    // -1, while "1200" keeps Digits "1200" with IntDigits 4.
    int IntDigits = 0;
};

// Accepts leading blanks, a sign, digits with at most one point, an optional exponent and trailing
// blanks. It returns false when no digit is seen or other text remains. The exponent shifts
// IntDigits, so "1.5e3" gives Digits "15" and IntDigits 4.
bool ParseDecimal(const std::string& text, TDecimal& d) {
    d = {};
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && (text[i] == '-' || text[i] == '+')) d.Negative = text[i++] == '-';
    std::string digits;
    int intDigits = 0;
    bool point = false, any = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
            if (!point) ++intDigits;
            any = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // An empty text, a lone sign or a lone point is rejected here.
    if (!any) return false;
    // strtol must consume at least one digit after the e, so "1e" or "1e+" fails the whole parse.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        char* end = nullptr;
        long e = std::strtol(text.c_str() + i + 1, &end, 10);
        if (end == text.c_str() + i + 1) return false;
        i = static_cast<size_t>(end - text.c_str());
        // The clamp keeps the integer sum from overflowing on a huge exponent written in the text.
        intDigits += static_cast<int>(std::clamp(e, -400L, 400L));
    }
    while (i < n && text[i] == ' ')
        ++i;
    // Text left after the trailing blanks, such as "12abc" or the second point of "1.2.3", makes
    // the parse fail.
    if (i != n) return false;
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    // Each leading zero dropped lowers IntDigits by one, which keeps the value unchanged: "005"
    // with IntDigits 1 becomes "5" with IntDigits -1.
    intDigits -= static_cast<int>(lead);
    // Trailing zeros are stripped only past the decimal point. "12.50" becomes "125", but "1200"
    // keeps its zeros because they are integer digits.
    while (!digits.empty() && digits.back() == '0' && static_cast<int>(digits.size()) > intDigits)
        digits.pop_back();
    // All zero digits, as in "-0.00", normalize to a positive zero with IntDigits 0, so both zeros
    // build the same key.
    if (digits.empty()) {
        intDigits = 0;
        d.Negative = false;
    }
    d.Digits = digits;
    d.IntDigits = intDigits;
    return true;
}

// Sign, exponent and significant digits of a stored numeric key.
struct TNumericView {
    bool Negative = false;
    int Exponent = 0;
    std::string Digits;
};

// Byte 0 holds the count of digits before the point plus the 0x34 that DBaseNumericToBcd adds, bit
// 7 of byte 1 holds the sign, and bytes 2 to 11 hold twenty BCD digits, high nibble first. Each
// leading zero lowers the exponent, trailing zeros are dropped, and zero comes out positive with
// exponent 0.
TNumericView ViewNumeric(const uint8_t* k) {
    TNumericView v;
    v.Exponent = static_cast<int>(k[0]) - 0x34;
    v.Negative = (k[1] & 0x80) != 0;
    for (int i = 0; i < 10; ++i) {
        v.Digits.push_back(static_cast<char>('0' + (k[2 + i] >> 4)));
        v.Digits.push_back(static_cast<char>('0' + (k[2 + i] & 0x0F)));
    }
    size_t lead = 0;
    while (lead < v.Digits.size() && v.Digits[lead] == '0')
        ++lead;
    v.Digits.erase(0, lead);
    v.Exponent -= static_cast<int>(lead);
    while (!v.Digits.empty() && v.Digits.back() == '0')
        v.Digits.pop_back();
    if (v.Digits.empty()) {
        v.Negative = false;
        v.Exponent = 0;
    }
    return v;
}

// Stored integers are big-endian with the sign bit flipped, so 1 is 80 00 00 01 and -1 is 7F FF FF
// FF. Zero is the exception, stored as four zero bytes, and is mapped back here.
int32_t DecodeDB7Integer(const uint8_t* p) {
    uint32_t u = GetBE32(p);
    if (u == 0) return 0;
    return static_cast<int32_t>(u ^ 0x80000000u);
}

// Uses only operator<, so a NaN compares equal to every value.
template <class T> int Cmp3(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------- tags

uint32_t TMDXFile::TTag::HeaderPageNo() const {
    // The first word of a tag slot entry is the page of the tag's header.
    return GetLE32(ByteData(Entry));
}
uint32_t TMDXFile::TTag::RootPage() const {
    // The header's first word names the root block. AddIndex, ZapIndex and a root split in
    // InsertEntry update it.
    return GetLE32(ByteData(Header));
}
uint16_t TMDXFile::TTag::KeyLen() const {
    return GetLE16(ByteData(Header) + 12);
}
uint8_t TMDXFile::TTag::KeyFormat() const {
    // Flag byte whose bits 0x08 and 0x40 GetIndexIsDescending and GetIndexIsUnique test.
    return ByteData(Header)[8];
}

// An existing file is only opened here, and Open reads it. A new file is laid out only when there
// are fields to index.
TMDXFile::TMDXFile(TDBFDBase* parent, const std::string& fileName,
                   const std::vector<TIndexFieldValue>& fields, bool isNew)
    : TDBFIndexTree(parent, fileName) {
    // MDX interior nodes carry a child after their last entry, kept in TIndexNode::Rightmost.
    FRightmostChild = true;
    FVII = parent->DBFFormat() == dfdBaseVII;
    // Slot size by table format: 43 or 32 bytes, the same two values Open accepts from header byte
    // 26.
    FTagSize = FVII ? 43 : 32;
    if (isNew) {
        FFileStream.Create(fileName);
        if (!fields.empty()) CreateFile(fields);
    } else {
        FFileStream.Open(fileName);
    }
}

TMDXFile::~TMDXFile() = default;

const TMDXFile::TTag& TMDXFile::Tag(int idxNo) const {
    // Raises on a bad tag number, while GetIndexIsDescending and GetIndexIsUnique return false for
    // one.
    if (idxNo < 0 || idxNo >= static_cast<int>(FTags.size()))
        DbfRaise("Index number %d out of range (%d tags)", idxNo, static_cast<int>(FTags.size()));
    return FTags[idxNo];
}

std::string TMDXFile::GetIndexName(int idxNo) const {
    const std::string& e = Tag(idxNo).Entry;
    // The name starts at byte 4 of the slot entry and is cut at its first zero byte.
    std::string name = e.substr(4, NameLength());
    size_t z = name.find('\0');
    return z == std::string::npos ? name : name.substr(0, z);
}

bool TMDXFile::GetIndexIsDescending(int idxNo) const {
    return idxNo >= 0 && idxNo < GetIndexCount() && (FTags[idxNo].KeyFormat() & 0x08) != 0;
}

bool TMDXFile::GetIndexIsUnique(int idxNo) const {
    return idxNo >= 0 && idxNo < GetIndexCount() && (FTags[idxNo].KeyFormat() & 0x40) != 0;
}

TKeyOrder TMDXFile::KeyOrder(int idxNo) const {
    // Character keys sort as text up to a zero byte, as CompareKeys 'C' does. Every other type
    // sorts only through CompareKeys.
    return GetIndexKeyType(idxNo) == 'C' ? TKeyOrder::Text : TKeyOrder::Compare;
}

char TMDXFile::GetIndexKeyType(int idxNo) const {
    return static_cast<char>(Tag(idxNo).Header[9]);
}
int TMDXFile::GetIndexKeyLength(int idxNo) const {
    return Tag(idxNo).KeyLen();
}
uint32_t TMDXFile::NumPages() const {
    return GetLE32(&FHeader[32]);
}
uint32_t TMDXFile::RootPage(int idxNo) const {
    return Tag(idxNo).RootPage();
}
uint32_t TMDXFile::RootBlock(int idxNo) const {
    // MDX blocks are addressed by page number, so the root block is the root page.
    return Tag(idxNo).RootPage();
}

bool TMDXFile::PlainTextKey(int idxNo) const {
    // True when no expression function changes the text, so the key is the column text, blank
    // padded, exactly as BuildKey 'C' builds it.
    return GetIndexKeyType(idxNo) == 'C' && GetIndexExpression(idxNo).DbfExpression == deNONE;
}

bool TMDXFile::OutOfOrderKey(int idxNo, std::string& key) const {
    // For 'I' tags BuildKey stores zero as four zero bytes, which sorts before the negative keys
    // that start at 7F FF FF FF.
    if (GetIndexKeyType(idxNo) != 'I') return false;
    key.assign(4, '\0');
    return true;
}

void TMDXFile::GetIndexFields(std::vector<std::string>& list) const {
    list.clear();
    for (auto& t : FTags) {
        // The expression text starts at byte 24 of the tag header and is read up to a zero byte or
        // 220 bytes.
        const char* e = t.Header.data() + 24;
        std::string expr(e, strnlen(e, 220));
        if (!expr.empty()) list.push_back(expr);
    }
    // Sorting and removing duplicates lists an expression used by several tags once. Empty
    // expressions are skipped.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

std::string TMDXFile::TagName(const std::string& name) const {
    // Upper-cased, converted to the table's code page and cut to NameLength, which is the form
    // GetIndexName returns for stored names.
    std::string n = UpperCase(name);
    // The converter is built lazily and rebuilt when the table's code page changes, hence the
    // const_cast in this const method.
    if (!FConverter || FConverter->CodePage() != FDBF->CodePage())
        const_cast<TMDXFile*>(this)->FConverter = std::make_unique<TCodePageConverter>(FDBF->CodePage());
    n = FConverter->FromUtf8(n);
    if (static_cast<int>(n.size()) > NameLength()) n.resize(NameLength());
    return n;
}

void TMDXFile::StampDate(uint8_t* ymd) const {
    TDBFDate d = DBFToday();
    // Year less 1900 in one byte, then month and day, one byte each.
    ymd[0] = static_cast<uint8_t>((d.Year - 1900) & 0xFF);
    ymd[1] = static_cast<uint8_t>(d.Month);
    ymd[2] = static_cast<uint8_t>(d.Day);
}

// ---------------------------------------------------------------- file I/O

void TMDXFile::WriteHeader(const char* message) {
    // Writes only the in-memory header prefix at offset 0. The rest of the first page is
    // untouched.
    FFileStream.WriteAtOrFail(0, FHeader.data(), FHeader.size(), message);
}

void TMDXFile::WriteTagEntry(int slot, const std::string& entry, const char* message) {
    // Slot k lies at kPageSize + k * FTagSize. Tags start at slot 1, so tag i is written to slot i
    // + 1.
    FFileStream.WriteAtOrFail(kPageSize + static_cast<int64_t>(slot) * FTagSize, entry, message);
}

void TMDXFile::WriteTagHeader(int idxNo) {
    const TTag& t = Tag(idxNo);
    FFileStream.WriteAtOrFail(static_cast<int64_t>(t.HeaderPageNo()) * kPageSize, t.Header,
                              "TIndexHeader size exception");
}

int64_t TMDXFile::SeekBlock(uint32_t blockNo) const {
    // Block numbers inside the header pages are refused, so a damaged pointer cannot make a read
    // or write land on the header or the tag slots.
    if (blockNo < HeaderPages()) DbfRaise("SeekBlock error: BlockNo %d", static_cast<int>(blockNo));
    return static_cast<int64_t>(blockNo) * kPageSize;
}

std::string TMDXFile::ReadBlock(uint32_t blockNo) {
    std::string b(kBlockSize, '\0');
    // A short read, such as a block past a file cut short, raises instead of decoding zeros.
    if (FFileStream.ReadAt(SeekBlock(blockNo), b.data(), b.size()) < b.size())
        DbfRaise("Read FPageSize exception");
    return b;
}

void TMDXFile::WriteBlock(uint32_t blockNo, const std::string& block) {
    if (block.size() != static_cast<size_t>(kBlockSize))
        throw EDBFAssertion(
            DbfFormat("Wrong block size %d, expected %d", static_cast<int>(block.size()), kBlockSize));
    // During Flush the block is handed to GatherNode, so adjacent blocks go out in one write.
    // Otherwise it is written at once.
    if (Gathering())
        GatherNode(SeekBlock(blockNo), block);
    else
        WriteNodeRun(SeekBlock(blockNo), block);
}

void TMDXFile::WriteNodeRun(int64_t offset, const std::string& bytes) {
    FFileStream.WriteAtOrFail(offset, bytes, "Write FPageSize exception");
}

uint32_t TMDXFile::AllocateBlock(int idxNo, uint32_t& prevLast) {
    TTag& t = FTags[idxNo];
    // New blocks are always taken at the end of the file, two pages each. With NumPages 40 the
    // block is 40 and the file header's count becomes 42.
    uint32_t block = NumPages();
    // The header word at 252 holds the tag's last allocated block. The caller stores the old value
    // as the new node's PrevBlock, and the word then names the new block.
    prevLast = GetLE32(ByteData(t.Header) + 252);
    PutLE32(ByteData(t.Header) + 4, GetLE32(ByteData(t.Header) + 4) + 2);
    PutLE32(ByteData(t.Header) + 252, block);
    PutLE32(&FHeader[32], block + 2);
    // Written with the nodes that use the block: until then nothing in
    // the file points at it.
    if (FTagHeaderPending.size() < FTags.size()) FTagHeaderPending.resize(FTags.size());
    FTagHeaderPending[idxNo] = true;
    FHeaderPending = true;
    return block;
}

void TMDXFile::WritePendingHeaders() {
    // Tag headers go out before the file header. The flags are kept by tag number, so they must be
    // written before tags are renumbered, which is why DeleteIndex calls this first.
    for (size_t i = 0; i < FTagHeaderPending.size() && i < FTags.size(); ++i) {
        if (!FTagHeaderPending[i]) continue;
        WriteTagHeader(static_cast<int>(i));
        FTagHeaderPending[i] = false;
    }
    FTagHeaderPending.clear();
    if (FHeaderPending) {
        WriteHeader("Write header exception");
        FHeaderPending = false;
    }
}

void TMDXFile::Flush() {
    // Nodes are written first and headers second, so a header never names a root or block count
    // whose nodes are not yet on disk.
    TDBFIndexTree::Flush();
    WritePendingHeaders();
}

// ---------------------------------------------------------------- create, open, zap

void TMDXFile::CreateFile(const std::vector<TIndexFieldValue>& fields) {
    FTags.clear();
    FExpressions.clear();
    ClearCache();
    FHeaderPending = false;
    FTagHeaderPending.clear();
    FHeader.fill(0);
    // The first byte is 3 for dBase VII layouts and 2 otherwise.
    FHeader[0] = FVII ? 3 : 2;
    StampDate(&FHeader[1]);
    std::string base = DbfBaseName(FFileName);
    // Drops the last four characters, the extension, so "ORDERS.MDX" gives "ORDERS". At most eight
    // characters are kept.
    if (base.size() >= 4) base.resize(base.size() - 4);
    if (base.size() > 8) base.resize(8);
    std::memcpy(&FHeader[4], base.data(), base.size());
    PutLE16(&FHeader[20], 2);
    PutLE16(&FHeader[22], 2 * kPageSize);
    FHeader[24] = 1;
    FHeader[25] = kMaxTags;
    FHeader[26] = static_cast<uint8_t>(FTagSize);
    FHeader[30] = 2;
    FHeader[31] = 0x57;
    // The first free page is the one just past the header and tag pages.
    PutLE32(&FHeader[32], HeaderPages());
    StampDate(&FHeader[44]);
    std::string page0(kPageSize, '\0');
    std::memcpy(page0.data(), FHeader.data(), FHeader.size());
    FFileStream.WriteAtOrFail(0, page0, "Write MDX header exception");
    std::string tagPages(TagPagesBytes(), '\0');
    tagPages[InfoOffset() + 2] = 1; // the empty first slot's ForwardTagMore
    FFileStream.WriteAtOrFail(kPageSize, tagPages, "Write MDX index tags exception");
    // AddIndex writes each tag's slot, header and root as it goes. The final Flush writes whatever
    // is still pending.
    for (auto& f : fields)
        AddIndex(f.FieldNo, f.IndexName, f.Expression);
    Flush();
}

void TMDXFile::Open() {
    FTags.clear();
    FExpressions.clear();
    ClearCache();
    FHeaderPending = false;
    FTagHeaderPending.clear();
    if (FFileStream.ReadAt(0, FHeader.data(), FHeader.size()) < FHeader.size())
        DbfRaise("TMDXFile.Open exception");
    // The format follows the stored slot size, not the table's format. Any size other than 43 or
    // 32 marks the file as damaged.
    if (FHeader[26] == 43)
        FVII = true;
    else if (FHeader[26] == 32)
        FVII = false;
    else
        DbfRaise("Index file %s is damaged: tag size %d", FFileName.c_str(), FHeader[26]);
    FTagSize = FHeader[26];
    // More tags in use than kMaxTags means a damaged header and raises an assertion before any
    // slot is read.
    int used = GetLE16(&FHeader[28]);
    if (used > kMaxTags)
        throw EDBFAssertion(DbfFormat("TagsUsed %d > %d in %s", used, kMaxTags, FFileName.c_str()));
    uint32_t numPages = NumPages();
    for (int i = 0; i < used; ++i) {
        TTag t;
        t.Entry.assign(FTagSize, '\0');
        // Tag i is read from slot i + 1. Slot 0 is never a tag.
        if (FFileStream.ReadAt(kPageSize + static_cast<int64_t>(i + 1) * FTagSize, t.Entry.data(), FTagSize) <
            static_cast<size_t>(FTagSize))
            DbfRaise("TMDXFile.Open tag exception");
        t.Header.assign(kIndexHeaderSize, '\0');
        uint32_t hp = t.HeaderPageNo();
        if (hp < HeaderPages() ||
            FFileStream.ReadAt(static_cast<int64_t>(hp) * kPageSize, t.Header.data(), kIndexHeaderSize) <
                static_cast<size_t>(kIndexHeaderSize))
            DbfRaise("TIndexHeader exception");
        int keyLen = t.KeyLen();
        // Two entries must fit a block, or no split could ever work.
        if (keyLen < 1 || (keyLen + 4) * 2 > kBlockSize - 12)
            DbfRaise("Index file %s is damaged: tag %d has key length %d", FFileName.c_str(), i + 1, keyLen);
        uint32_t root = t.RootPage();
        // The root must lie past the header pages and below NumPages. When NumPages is not beyond
        // the header pages, the bound HeaderPages() + 1 still lets the first page after them pass.
        if (root < HeaderPages() || root >= std::max<uint32_t>(numPages, HeaderPages() + 1))
            DbfRaise("Index file %s is damaged: tag %d has root page %u", FFileName.c_str(), i + 1, root);
        t.KeyRecLen = keyLen + 4;
        int computed = (kBlockSize - 12) / t.KeyRecLen;
        int stored = GetLE16(ByteData(t.Header) + 14);
        // A stored key count is used only when it lies between 2 and what fits a block. Otherwise
        // the computed count is used, so a damaged header cannot overfill a node.
        t.MaxNumKeys = stored >= 2 && stored <= computed ? stored : computed;
        const char* e = t.Header.data() + 24;
        std::string expr(e, strnlen(e, 220));
        FTags.push_back(std::move(t));
        // FExpressions stays index-aligned with FTags. AddIndex and DeleteIndex keep the two
        // vectors in step.
        FExpressions.push_back(ParseIndexExpression(expr, *FDBF));
    }
    // The roots: a file cut short or pointing past its end is damaged now,
    // not at the first search.
    for (int i = 0; i < used; ++i)
        GetNode(i, RootPage(i));
}

// Salvages tag definitions without Open's checks, rereading FHeader. A slot that cannot be read
// ends the scan, a tag whose header cannot be read is skipped, and the slot size picks both the
// header page count (6 or 4) and the name length (33 or 11).
std::vector<TIndexFieldValue> TMDXFile::TagDefinitions() {
    std::vector<TIndexFieldValue> out;
    if (FFileStream.ReadAt(0, FHeader.data(), FHeader.size()) < FHeader.size()) return out;
    int tagSize = FHeader[26] == 32 || FHeader[26] == 43 ? FHeader[26] : FTagSize;
    uint32_t headerPages = tagSize == 43 ? 6 : 4;
    int used = std::min<int>(GetLE16(&FHeader[28]), kMaxTags);
    for (int i = 0; i < used; ++i) {
        std::string entry(tagSize, '\0'), header(kIndexHeaderSize, '\0');
        if (FFileStream.ReadAt(kPageSize + static_cast<int64_t>(i + 1) * tagSize, entry.data(),
                               entry.size()) < entry.size())
            break;
        uint32_t hp = GetLE32(ByteData(entry));
        if (hp < headerPages || FFileStream.ReadAt(static_cast<int64_t>(hp) * kPageSize, header.data(),
                                                   header.size()) < header.size())
            continue;
        std::string name(entry.data() + 4, strnlen(entry.data() + 4, tagSize == 43 ? 33 : 11));
        std::string expr(header.data() + 24, strnlen(header.data() + 24, 220));
        if (!name.empty()) SalvagedTag(name, expr, out);
    }
    return out;
}

void TMDXFile::Close() {
    try {
        // If the flush fails, the tags, cache and pending flags are still dropped and the stream
        // closed before the error is rethrown, so the object ends closed either way.
        Flush();
    } catch (...) {
        FTags.clear();
        FExpressions.clear();
        ClearCache();
        FHeaderPending = false;
        FTagHeaderPending.clear();
        FFileStream.Close();
        throw;
    }
    FTags.clear();
    FExpressions.clear();
    ClearCache();
    FFileStream.Close();
}

void TMDXFile::ZapIndex() {
    // Collected bulk keys are dropped and pending changes written before the cache is cleared.
    DiscardBulkLoad();
    Flush();
    ClearCache();
    uint32_t h = HeaderPages();
    int used = static_cast<int>(FTags.size());
    // With h header pages and n tags the file is rebuilt as n tag headers from page h, then n
    // empty roots from page h + 2n, each two pages. With h 4 and n 2, the headers are at 4 and 6,
    // the roots at 8 and 10, and the file ends at page 12.
    PutLE32(&FHeader[32], h + 4 * used);
    PutLE32(&FHeader[36], 0);
    PutLE32(&FHeader[40], 0);
    StampDate(&FHeader[44]);
    std::string tagPages(TagPagesBytes(), '\0');
    if (FFileStream.ReadAt(kPageSize, tagPages.data(), tagPages.size()) < tagPages.size())
        DbfRaise("File read exception");
    for (int i = 0; i < used; ++i) {
        TTag& t = FTags[i];
        uint32_t root = h + 2 * used + 2 * i;
        PutLE32(ByteData(t.Entry), h + 2 * i);
        std::memcpy(tagPages.data() + (i + 1) * FTagSize, t.Entry.data(), FTagSize);
        PutLE32(ByteData(t.Header), root);
        PutLE32(ByteData(t.Header) + 4, 2);
        // Back to the value AddIndex gives a new tag. Add sets it to 2 once a key goes in.
        ByteData(t.Header)[20] = 1;
        PutLE32(ByteData(t.Header) + 248, root);
        // Both words name the root, as for a new tag. AllocateBlock reads the word at 252 as the
        // tag's last block.
        PutLE32(ByteData(t.Header) + 252, root);
        StampDate(ByteData(t.Header) + 257);
    }
    FFileStream.WriteAtOrFail(0, FHeader.data(), FHeader.size(), "Write MDX header exception");
    FFileStream.WriteAtOrFail(kPageSize, tagPages, "Write MDX index tags exception");
    for (int i = 0; i < used; ++i) {
        // The header is written straight to the file as a zero-padded block, bypassing the node
        // cache.
        std::string block(kBlockSize, '\0');
        std::memcpy(block.data(), FTags[i].Header.data(), kIndexHeaderSize);
        FFileStream.WriteAtOrFail(static_cast<int64_t>(h + 2 * i) * kPageSize, block,
                                  "Write MDX index headers exception");
    }
    // A zero block decodes as an empty leaf: a count of 0 and a zero word after it.
    std::string zero(kBlockSize, '\0');
    for (int i = 0; i < used; ++i)
        FFileStream.WriteAtOrFail(static_cast<int64_t>(h + 2 * used + 2 * i) * kPageSize, zero,
                                  "Write MDX root pages exception");
    FFileStream.Truncate(static_cast<int64_t>(h + 4 * used) * kPageSize);
}

// ---------------------------------------------------------------- tags

char TMDXFile::KeyTypeForField(int fieldNo) const {
    // Float columns map to numeric keys, and the date-time, integer, autoincrement and double
    // types are indexable only in dBase VII files. Every other case raises.
    char type = FDBF->GetFieldType(fieldNo);
    switch (type) {
    case 'C':
    case 'N':
    case 'D':
        return type;
    case 'F':
        if (FVII) return 'N';
        break;
    case '@':
    case 'I':
    case '+':
    case 'O':
        if (FVII) return type;
        break;
    default:
        break;
    }
    DbfRaise("Unknown index type for field type %s", std::string(1, type).c_str());
}

static int MDXKeyLength(char keyType, int fieldLength) {
    // Fixed key sizes by type. A numeric key is 12 bytes: two bytes of exponent and sign plus ten
    // BCD bytes. Character keys take the field's length.
    switch (keyType) {
    case 'N':
        return 12;
    case 'D':
        return 8;
    case '@':
        return 8;
    case 'I':
        return 4;
    case '+':
        return 4;
    case 'O':
        return 8;
    default:
        return fieldLength;
    }
}

void TMDXFile::AddIndex(int fieldNo, const std::string& indexName, const std::string& expression) {
    // Bulk keys are added before the tag set changes, since FBulk holds one sorter per tag.
    FinishBulkLoadFirst();
    if (fieldNo < 0 || fieldNo >= FDBF->FieldCount())
        DbfRaise("Field %s not found", std::to_string(fieldNo).c_str());
    std::string given = indexName.empty() ? FDBF->Field(fieldNo).Name : indexName;
    std::string upper = UpperCase(given);
    for (int i = 0; i < GetIndexCount(); ++i)
        if (GetIndexName(i) == upper) DbfRaise("Index %s already exists", given.c_str());
    // The dBase IV/V tag pages hold 47 entries; a 48th would overwrite the
    // first tag's header block.
    int maxTags = FVII ? kMaxTags : kMaxTags - 1;
    if (GetIndexCount() + 1 > maxTags) DbfRaise("Too much indexes");
    std::string expr = UpperCase(expression.empty() ? FDBF->Field(fieldNo).Name : expression);
    TDBFExpressionValue parsed = ParseIndexExpression(expr, *FDBF);
    if (!parsed.Evaluable())
        DbfRaise("Index %s: the expression %s cannot be evaluated", given.c_str(), expr.c_str());
    // A key joined from columns is a text key.
    char keyType = parsed.Parts.empty() ? KeyTypeForField(fieldNo) : 'C';
    int keyLen =
        parsed.Parts.empty() ? MDXKeyLength(keyType, FDBF->Field(fieldNo).Length) : parsed.JoinedLength();
    // Two entries of key plus 4-byte pointer must fit a block after its 12 fixed bytes, the same
    // bound Open enforces on existing files.
    if (keyLen < 1 || (keyLen + 4) * 2 > kBlockSize - 12)
        DbfRaise("Index key of %s is %d bytes long; an MDX key holds at most %d bytes", expr.c_str(), keyLen,
                 (kBlockSize - 12) / 2 - 4);

    TTag t;
    t.Entry.assign(FTagSize, '\0');
    uint32_t numPages = NumPages();
    // The header goes at the current end of the file and the root two pages after it. With
    // NumPages 20 the header is at 20, the root at 22, and NumPages becomes 24.
    PutLE32(ByteData(t.Entry), numPages);
    numPages += 2;
    std::string name = TagName(given);
    std::memcpy(t.Entry.data() + 4, name.data(), name.size());
    uint8_t* info = ByteData(t.Entry) + InfoOffset();
    info[0] = 0x10;
    info[4] = 2;
    // Fixed flag bytes and the key type go into the slot entry's info area.
    info[5] = static_cast<uint8_t>(keyType);
    // The new tag takes the slot after the last one in use, which is also the count written to the
    // header at byte 28.
    int slot = GetIndexCount() + 1;
    WriteTagEntry(slot, t.Entry, "Write MDX tag exception");

    t.Header.assign(kIndexHeaderSize, '\0');
    uint8_t* h = ByteData(t.Header);
    uint32_t root = numPages;
    numPages += 2;
    PutLE32(h, root);
    PutLE32(h + 4, 2);
    h[8] = 0x10;
    h[9] = static_cast<uint8_t>(keyType);
    h[10] = 0x00;
    h[11] = 0x57;
    PutLE16(h + 12, keyLen);
    t.KeyRecLen = keyLen + 4;
    // Computed from two pages per block and stored at header offset 14, where Open reads it back.
    t.MaxNumKeys = (2 * kPageSize - 12) / t.KeyRecLen;
    PutLE16(h + 14, t.MaxNumKeys);
    PutLE16(h + 18, t.KeyRecLen);
    h[20] = 1;
    if (!FConverter) FConverter = std::make_unique<TCodePageConverter>(FDBF->CodePage());
    std::string exprAnsi = FConverter->FromUtf8(expr);
    // Cut to 219 bytes so a zero byte always ends the text within the 220 bytes that readers scan.
    if (exprAnsi.size() > 219) exprAnsi.resize(219);
    std::memcpy(h + 24, exprAnsi.data(), exprAnsi.size());
    PutLE32(h + 248, root);
    PutLE32(h + 252, root);
    StampDate(h + 257);

    std::string block(kBlockSize, '\0');
    std::memcpy(block.data(), t.Header.data(), kIndexHeaderSize);
    WriteBlock(t.HeaderPageNo(), block);
    // A zero block is an empty leaf, so the new tag starts empty.
    WriteBlock(root, std::string(kBlockSize, '\0'));
    // The file header is updated only after the tag's blocks are written.
    PutLE32(&FHeader[32], numPages);
    PutLE16(&FHeader[28], slot);
    WriteHeader("Write header exception");
    FTags.push_back(std::move(t));
    FExpressions.push_back(parsed);
    // The tag set changed, so append paths are settled and invalidated.
    Restructured();
}

void TMDXFile::DeleteIndex(const std::string& indexName) {
    FinishBulkLoadFirst();
    // Written first because the pending flags are indexed by tag number, which the compaction
    // below shifts.
    WritePendingHeaders(); // they are kept by tag number
    // Every tag whose stored name equals the converted name is dropped. No match raises.
    std::string name = TagName(indexName);
    std::vector<TTag> kept;
    std::vector<TDBFExpressionValue> keptExpr;
    for (int i = 0; i < GetIndexCount(); ++i)
        if (GetIndexName(i) != name) {
            kept.push_back(FTags[i]);
            keptExpr.push_back(FExpressions[i]);
        }
    if (kept.size() == FTags.size()) DbfRaise("Index %s not found", indexName.c_str());
    // The kept entries are rewritten packed into slots 1 onward. Their header and node blocks stay
    // where they are.
    for (size_t i = 0; i < kept.size(); ++i)
        WriteTagEntry(static_cast<int>(i) + 1, kept[i].Entry, "TMDXFile.Open tag exception");
    // Clear the slots that fell free, so nothing stale looks like a tag.
    std::string zero(FTagSize, '\0');
    for (size_t i = kept.size(); i < FTags.size(); ++i)
        WriteTagEntry(static_cast<int>(i) + 1, zero, "TMDXFile.Open tag exception");
    FTags = std::move(kept);
    FExpressions = std::move(keptExpr);
    Restructured();
    // The header's tag count is written after the slots, matching the compacted FTags.
    PutLE16(&FHeader[28], static_cast<uint32_t>(FTags.size()));
    WriteHeader("Write header exception");
}

// ---------------------------------------------------------------- nodes

TIndexNode TMDXFile::DecodeNode(int idxNo, uint32_t blockNo) {
    // A block holds a count at offset 0, PrevBlock at offset 4, then count entries of KeyRecLen
    // bytes (a 4-byte record or child number, then the key), then one word: 0 in a leaf, the
    // rightmost child otherwise. With KeyRecLen 12 and count 3, the entries sit at 8, 20 and 32
    // and the word at 44.
    const TTag& t = Tag(idxNo);
    std::string b = ReadBlock(blockNo);
    const uint8_t* p = ByteData(b);
    TIndexNode n;
    n.BlockNo = blockNo;
    uint32_t count = GetLE32(p);
    // Checked before the rightmost word is read, so a damaged count cannot move reads past the
    // block.
    if (count > static_cast<uint32_t>(t.MaxNumKeys))
        DbfRaise("Index file %s is damaged: block %u holds %u entries", FFileName.c_str(), blockNo, count);
    n.PrevBlock = GetLE32(p + 4);
    n.Rightmost = GetLE32(p + 8 + count * t.KeyRecLen);
    n.IsLeaf = n.Rightmost == 0;
    uint32_t pages = NumPages();
    auto checkChild = [&](uint32_t c) {
        // Rejects child pointers into the header pages, past the end of the file, or back to the
        // node itself. The last would make a descent loop forever.
        if (c < HeaderPages() || c >= pages || c == blockNo)
            DbfRaise("Index file %s is damaged: block %u points to page %u", FFileName.c_str(), blockNo, c);
    };
    if (!n.IsLeaf) checkChild(n.Rightmost);
    n.Entries.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = p + 8 + i * t.KeyRecLen;
        auto& en = n.Entries[i];
        en.Key.assign(reinterpret_cast<const char*>(e + 4), t.KeyLen());
        if (n.IsLeaf) {
            en.RecNo = GetLE32(e);
        } else {
            en.Child = GetLE32(e);
            checkChild(en.Child);
        }
    }
    return n;
}

void TMDXFile::EncodeNode(int idxNo, const TIndexNode& n) {
    const TTag& t = Tag(idxNo);
    // More entries than MaxNumKeys would overrun the block, so InsertEntry splits before any node
    // reaches here.
    DBF_ASSERT(n.Entries.size() <= static_cast<size_t>(t.MaxNumKeys), "MDX node overflow");
    std::string b(kBlockSize, '\0');
    uint8_t* p = ByteData(b);
    PutLE32(p, static_cast<uint32_t>(n.Entries.size()));
    PutLE32(p + 4, n.PrevBlock);
    for (size_t i = 0; i < n.Entries.size(); ++i) {
        uint8_t* e = p + 8 + i * t.KeyRecLen;
        PutLE32(e, n.IsLeaf ? n.Entries[i].RecNo : n.Entries[i].Child);
        DBF_ASSERT(n.Entries[i].Key.size() == t.KeyLen(), "MDX key of the wrong length");
        std::memcpy(e + 4, n.Entries[i].Key.data(), t.KeyLen());
    }
    // A leaf writes 0 here, which is how DecodeNode tells a leaf. An interior node's Rightmost is
    // therefore never 0.
    PutLE32(p + 8 + n.Entries.size() * t.KeyRecLen, n.IsLeaf ? 0 : n.Rightmost);
    WriteBlock(n.BlockNo, b);
}

// ---------------------------------------------------------------- keys in the tree

void TMDXFile::InsertEntry(int idxNo, const TDBFIndexPosition& path, int level, int pos,
                           TIndexNodeEntry entry, uint32_t newChild) {
    const TTag& t = Tag(idxNo);
    // Inserts entry at pos in the node path names at level, splitting it when full and recursing
    // toward the root with the separator. In an interior node entry.Child is the node that was
    // split and newChild the node split off it.
    TIndexNodePtr cur = GetNode(idxNo, path[level].BlockNo);
    int n = static_cast<int>(cur->Entries.size());
    pos = std::clamp(pos, 0, n);
    cur->Entries.insert(cur->Entries.begin() + pos, entry);
    if (!cur->IsLeaf) {
        // entry.Child is the node that was split; the child after the new
        // entry becomes the node split off it.
        if (pos + 1 < static_cast<int>(cur->Entries.size()))
            cur->Entries[pos + 1].Child = newChild;
        else
            cur->Rightmost = newChild;
    }
    if (static_cast<int>(cur->Entries.size()) <= t.MaxNumKeys) {
        MarkDirty(idxNo, cur);
        return;
    }
    TIndexNode node = std::move(*cur);
    Restructured();
    int max = t.MaxNumKeys;
    // Inserting at the very end leaves the left node full and moves only the new entry right,
    // which suits ascending appends. Otherwise the split is near the middle. With max 10, pos 3
    // gives leftCount 7 and 4 on the right, and pos 8 gives leftCount 6 and 5 on the right.
    int c = pos == max ? max : max / 2 + 1;
    int leftCount = pos < c ? c + 1 : c;
    uint32_t prevLast = 0;
    uint32_t newBlock = AllocateBlock(idxNo, prevLast);
    TIndexNode right;
    right.BlockNo = newBlock;
    right.PrevBlock = prevLast;
    right.IsLeaf = node.IsLeaf;
    // A node split off at the end takes the appends that follow: room for
    // a full node spares growing it step by step.
    if (pos == max) right.Entries.reserve(static_cast<size_t>(max) + 1);
    right.Entries.assign(std::make_move_iterator(node.Entries.begin() + leftCount),
                         std::make_move_iterator(node.Entries.end()));
    right.Rightmost = node.IsLeaf ? 0 : node.Rightmost;
    node.Entries.resize(leftCount);
    // The separator is the left node's last key. A leaf keeps it. An interior node moves it up,
    // and the child that went with it becomes the left node's Rightmost.
    std::string separator = node.Entries.back().Key;
    if (!node.IsLeaf) {
        node.Rightmost = node.Entries.back().Child;
        node.Entries.pop_back();
    }
    PutNode(idxNo, std::move(right));
    uint32_t oldBlock = node.BlockNo;
    PutNode(idxNo, std::move(node));
    // The parent gets the separator pointing to the old block, and the entry after it (or
    // Rightmost) is set to the new block by the recursive call.
    TIndexNodeEntry up{separator, 0, oldBlock};
    if (level == 0) {
        // Splitting the root grows the tree: a new root with one entry to the old node and
        // Rightmost pointing to the split-off node.
        uint32_t rootPrev = 0;
        uint32_t rootBlock = AllocateBlock(idxNo, rootPrev);
        TIndexNode root;
        root.BlockNo = rootBlock;
        root.PrevBlock = rootPrev;
        root.IsLeaf = false;
        root.Entries.push_back(up);
        root.Rightmost = newBlock;
        PutNode(idxNo, std::move(root));
        PutLE32(ByteData(FTags[idxNo].Header), rootBlock);
        // The tag header names the new root only once the root is on disk:
        // it goes out with the nodes at the next flush.
        FTagHeaderPending.resize(std::max(FTagHeaderPending.size(), FTags.size()));
        FTagHeaderPending[idxNo] = true;
        return;
    }
    InsertEntry(idxNo, path, level - 1, path[level - 1].EntryNo, up, newBlock);
}

void TMDXFile::Add(int idxNo, int recNo, const std::string& key) {
    const TTag& t = Tag(idxNo);
    if (key.size() != t.KeyLen())
        throw EDBFAssertion(DbfFormat("Key of %d bytes for a tag with %d-byte keys",
                                      static_cast<int>(key.size()), t.KeyLen()));
    // While bulk loading, the key is collected instead of inserted.
    if (TakeBulkKey(idxNo, recNo, key)) return;
    bool found = false;
    TDBFIndexPosition searched;
    const TDBFIndexPosition* at = AppendPosition(idxNo, key);
    if (!at) {
        // Without an append path, the search finds the last equal key, so a duplicate goes after
        // the existing ones and equal keys keep the order they were added in.
        searched = FindLastEntry(idxNo, key, found);
        at = &searched;
    }
    const TDBFIndexPosition& pos = *at;
    // A unique tag keeps only its first entry for a key. Later records with the same key are not
    // added.
    if (found && GetIndexIsUnique(idxNo)) return;
    int entryNo = pos.back().EntryNo + (found ? 1 : 0);
    InsertEntry(idxNo, pos, static_cast<int>(pos.size()) - 1, entryNo,
                TIndexNodeEntry{key, static_cast<uint32_t>(recNo), 0}, 0);
    uint8_t* h = ByteData(FTags[idxNo].Header);
    // The two header bytes are set on the first key and the tag header is written at once, only
    // when they change.
    if (h[20] != 2 || h[246] != 1) {
        h[20] = 2;
        h[246] = 1;
        WriteTagHeader(idxNo);
    }
    // Set by Delete, so the add that completes an edit flushes straight away.
    if (FWriteAfterAdd) {
        FWriteAfterAdd = false;
        Flush();
    }
}

void TMDXFile::Delete(int idxNo, int recNo, const std::string& key) {
    FinishBulkLoadFirst();
    // Set even when the key is not found, so the next Add flushes.
    FWriteAfterAdd = true;
    bool found = false;
    TDBFIndexPosition pos = FindFirstEntry(idxNo, key, found);
    if (!found) return;
    TIndexNodeEntry e;
    // Equal keys may belong to several records. The scan walks them in order and removes only the
    // entry for recNo, leaving the node in place even if it empties.
    while (EntryAt(pos, idxNo, e) && Compare(idxNo, e.Key, key) == 0) {
        if (e.RecNo == static_cast<uint32_t>(recNo)) {
            TIndexNodePtr node = GetNode(idxNo, pos.back().BlockNo);
            node->Entries.erase(node->Entries.begin() + pos.back().EntryNo);
            Touch(idxNo, node);
            return;
        }
        if (!IncEntryNo(pos, idxNo)) return;
    }
}

// ---------------------------------------------------------------- key data

TDBaseNumeric TMDXFile::DBaseNumericToBcd(const std::string& decimal) {
    TDecimal d;
    // Text that does not parse becomes zero.
    if (!ParseDecimal(decimal, d)) d = {};
    std::string digits = d.Digits;
    int intDigits = d.IntDigits;
    if (!digits.empty()) {
        if (intDigits < 0) {
            digits.insert(0, static_cast<size_t>(-intDigits), '0');
            intDigits = 0;
        }
        // Digits are padded to the point: "0.05" (Digits "5", IntDigits -1) becomes "05" with 0
        // integer digits, and "1200" keeps four digits for its four integer digits.
        if (static_cast<int>(digits.size()) < intDigits) digits.append(intDigits - digits.size(), '0');
    }
    int p = static_cast<int>(digits.size());
    int s = p - intDigits;
    TDBaseNumeric n;
    n.IntLen = static_cast<uint8_t>(intDigits + 0x34);
    // The scale, meaning the digits after the point, is kept to 5 bits. For "0.05" it is 2, so the
    // byte is (2 << 2) + 1 = 9 and the first BCD byte 0x05.
    n.SignScaleUnk = static_cast<uint8_t>((d.Negative ? 0x80 : 0) + ((s & 0x1F) << 2) + 1);
    // Only the first twenty digits are stored. Further digits are cut off, not rounded.
    for (int i = 0; i < 20 && i < p; ++i) {
        uint8_t v = static_cast<uint8_t>(digits[i] - '0');
        n.Fraction[i / 2] |= (i % 2 == 0) ? static_cast<uint8_t>(v << 4) : v;
    }
    return n;
}

std::string TMDXFile::BcdToDBaseNumeric(const TDBaseNumeric& n) {
    uint8_t k[12];
    k[0] = n.IntLen;
    k[1] = n.SignScaleUnk;
    std::memcpy(k + 2, n.Fraction, 10);
    TNumericView v = ViewNumeric(k);
    // Zero prints as "0". Otherwise the exponent places the point: exponent -1 with "5" gives
    // "0.05", 4 with "12" gives "1200", and 2 with "125" gives "12.5".
    if (v.Digits.empty()) return "0";
    std::string s = v.Negative ? "-" : "";
    if (v.Exponent <= 0) {
        s += "0." + std::string(static_cast<size_t>(-v.Exponent), '0') + v.Digits;
    } else if (v.Exponent >= static_cast<int>(v.Digits.size())) {
        s += v.Digits + std::string(v.Exponent - v.Digits.size(), '0');
    } else {
        s += v.Digits.substr(0, v.Exponent) + "." + v.Digits.substr(v.Exponent);
    }
    return s;
}

namespace {

// ViewNumeric's sign, exponent and significant digits without a string:
// index builds compare numeric keys many times over. The twenty BCD digits
// are shifted so the first significant one leads; trailing zeros are then
// zero nibbles, so comparing the shifted digits as one number orders them
// digit by digit with the shorter first.
struct TNumericDigits {
    // 0 only for zero, which has no sign, so a negative zero cannot arise.
    int Sign = 0; // -1, 0 or 1
    int Exponent = 0;
    unsigned __int128 Digits = 0;
};

// The ten BCD bytes form an 80-bit number in the low bits of a 128-bit value. The leading zero
// bits less the 48 unused high bits, divided by 4, count the leading zero digits, and each one
// lowers the exponent as in ViewNumeric.
TNumericDigits ViewNumericDigits(const uint8_t* k) {
    TNumericDigits v;
    unsigned __int128 d = 0;
    for (int i = 0; i < 10; ++i)
        d = (d << 8) | k[2 + i];
    if (d == 0) return v;
    const uint64_t high = static_cast<uint64_t>(d >> 64);
    const int zeroBits =
        (high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<uint64_t>(d))) - 48;
    const int lead = zeroBits / 4;
    v.Digits = d << (4 * lead);
    v.Exponent = static_cast<int>(k[0]) - 0x34 - lead;
    v.Sign = (k[1] & 0x80) != 0 ? -1 : 1;
    return v;
}

} // namespace

int TMDXFile::CompareNumeric(const uint8_t* a, const uint8_t* b) {
    const TNumericDigits x = ViewNumericDigits(a);
    const TNumericDigits y = ViewNumericDigits(b);
    // Sign first, with zero between negatives and positives. Then the exponent decides, because
    // the first digit is nonzero, so 12.5 (exponent 2) is above 9 (exponent 1). Equal exponents
    // compare digits. A negative pair reverses the result, so -12.5 is below -9.
    if (x.Sign != y.Sign) return x.Sign < y.Sign ? -1 : 1;
    if (x.Sign == 0) return 0;
    int mag;
    if (x.Exponent != y.Exponent)
        mag = x.Exponent < y.Exponent ? -1 : 1;
    else
        mag = x.Digits == y.Digits ? 0 : (x.Digits < y.Digits ? -1 : 1);
    return x.Sign < 0 ? -mag : mag;
}

int TMDXFile::CompareKeys(char keyType, const std::string& a, const std::string& b) const {
    const uint8_t* x = ByteData(a);
    const uint8_t* y = ByteData(b);
    size_t len = std::min(a.size(), b.size());
    switch (keyType) {
    case 'C':
        // Unsigned bytes compared up to the shorter length, stopping at a common zero byte.
        for (size_t i = 0; i < len; ++i) {
            if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
            if (x[i] == 0) return 0;
        }
        return 0;
    case 'N':
        // Each fixed-size type needs its full key, and a shorter one breaks out to the
        // damaged-file error below.
        if (len < 12) break;
        return CompareNumeric(x, y);
    case 'D':
        if (len < 8) break;
        // Date keys are the bytes of a double, read little-endian and compared as values.
        return Cmp3(BitsDouble(GetLE64(x)), BitsDouble(GetLE64(y)));
    case 'I':
        if (len < 4) break;
        // Plain byte order, so the four-zero-byte key of zero sorts first (see OutOfOrderKey).
        return std::memcmp(x, y, 4) < 0 ? -1 : (std::memcmp(x, y, 4) == 0 ? 0 : 1);
    case '+':
    case 'O':
        if (FDBF->DBFFormat() != dfdBaseVII)
            throw EDBFAssertion(DbfFormat("dfdBaseVII only type %s", std::string(1, keyType).c_str()));
        if (keyType == '+') {
            if (len < 4) break;
            // Decoded to values, so zero sorts between the negatives and positives.
            return Cmp3(DecodeDB7Integer(x), DecodeDB7Integer(y));
        }
        if (len < 8) break;
        return Cmp3(DecodeOrderedDouble(x), DecodeOrderedDouble(y));
    case '@':
        if (len < 8) break;
        // Date-time keys are big-endian doubles of milliseconds, compared as values.
        return Cmp3(BitsDouble(GetBE64(x)), BitsDouble(GetBE64(y)));
    default:
        DbfRaise("Unknown type %s or cannot be indexed", std::string(1, keyType).c_str());
    }
    DbfRaise("Index file %s is damaged: key of %d bytes for type %c", FFileName.c_str(),
             static_cast<int>(len), keyType);
}

// Dashes are dropped and the first eight characters must be digits, read as year, month and day.
// Anything after them is ignored, and the day is only checked to lie within 1 to 31.
static bool DateTextToDays(const std::string& text, double& days) {
    std::string digits;
    for (char c : text)
        if (c != '-') digits.push_back(c);
    if (digits.size() < 8) return false;
    for (int i = 0; i < 8; ++i)
        if (digits[i] < '0' || digits[i] > '9') return false;
    int y = std::stoi(digits.substr(0, 4)), m = std::stoi(digits.substr(4, 2)),
        d = std::stoi(digits.substr(6, 2));
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    days = static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)));
    return true;
}

bool TMDXFile::BuildKey(const TVirtualValue& value, int fieldNo, std::string& key, int idxNo) {
    (void)fieldNo;
    int keyLen = GetIndexKeyLength(idxNo);
    if (keyLen < 1) throw EDBFAssertion(DbfFormat("Key length %d below 1", keyLen));
    char type = GetIndexKeyType(idxNo);
    const TDBFExpressionValue& expr = GetIndexExpression(idxNo);
    bool present = Present(value);
    // Starts as all zero bytes. Types that return early for an absent or unreadable value leave
    // this zero key.
    key.assign(keyLen, '\0');
    switch (type) {
    case 'C': {
        // Character keys are blank padded, an absent value gives all blanks, and longer text is
        // cut to the key length.
        key.assign(keyLen, ' ');
        if (present) {
            std::string text = AnsiText(value);
            if (expr.DbfExpression != deNONE) text = ApplyExpressionToText(expr, text);
            std::memcpy(key.data(), text.data(), std::min(text.size(), key.size()));
        }
        return true;
    }
    case 'N': {
        // An absent value is keyed as zero.
        std::string decimal = "0";
        if (present) {
            char buf[64];
            switch (value.ValueType) {
            case vtInteger:
            case vtBoolean:
                decimal = std::to_string(value.IntValue);
                break;
            case vtFloat:
            case vtDate:
            case vtDateTime:
                // Non-finite values become 0, and others are written with 15 significant digits.
                decimal = GeneralText(std::isfinite(value.FloatValue) ? value.FloatValue : 0.0, 15);
                break;
            case vtCurrency:
                // A currency value scaled by 10000: -12345 gives "-1.2345", and -5 gives
                // "-0.0005", the sign taken from the whole value so small negatives keep it.
                std::snprintf(buf, sizeof buf, "%s%lld.%04lld", value.IntValue < 0 ? "-" : "",
                              static_cast<long long>(std::llabs(value.IntValue / 10000)),
                              static_cast<long long>(std::llabs(value.IntValue % 10000)));
                decimal = buf;
                break;
            case vtText:
                decimal = Trim(value.Text);
                break;
            default:
                DbfRaise("Wrong ValueType %d", value.ValueType);
            }
        }
        TDBaseNumeric n = DBaseNumericToBcd(decimal);
        key[0] = static_cast<char>(n.IntLen);
        key[1] = static_cast<char>(n.SignScaleUnk);
        std::memcpy(key.data() + 2, n.Fraction, 10);
        return true;
    }
    case 'D': {
        if (!present) return true;
        double days = 0;
        bool ok;
        if (value.ValueType == vtText)
            ok = DateTextToDays(value.Text, days);
        else
            days = NumberOf(value, ok);
        if (!ok) return true;
        // Any fraction of a day is dropped before conversion to a Julian day number.
        double jdn = JulianDayOfDays(std::floor(days));
        std::memcpy(key.data(), &jdn, 8);
        return true;
    }
    case 'I':
    case '+': {
        if (!present) return true;
        bool ok;
        double v = NumberOf(value, ok);
        int64_t i = ok ? ApplyExpressionToInteger(expr, v) : 0;
        // A result outside 32-bit range is keyed as zero, which like zero itself stays as four
        // zero bytes.
        if (i < INT32_MIN || i > INT32_MAX) i = 0;
        if (i != 0) PutBE32(ByteData(key), static_cast<uint32_t>(static_cast<int32_t>(i)) ^ 0x80000000u);
        return true;
    }
    case 'O': {
        if (!present) return true;
        bool ok;
        double v = NumberOf(value, ok);
        key = EncodeOrderedDouble(ok ? ApplyExpressionToNumber(expr, v) : 0.0);
        return true;
    }
    case '@': {
        if (!present) return true;
        double days = 0;
        bool ok = true;
        if (value.ValueType == vtText)
            ok = ParseDateTimeText(value.Text, days);
        else
            days = NumberOf(value, ok);
        // An unreadable value or a zero day leaves the zero key.
        if (!ok || days == 0) return true;
        double whole = std::floor(days);
        double dayNo = whole - static_cast<double>(DaysFromCivil(1, 1, 1)) + 1;
        // Days are counted with the first day of year 1 as day 1. The fraction becomes rounded
        // milliseconds, so half a day adds 43200000.
        double ms = dayNo * 86400000.0 + std::round((days - whole) * 86400000.0);
        PutBE64(ByteData(key), DoubleBits(ms));
        return true;
    }
    default:
        DbfRaise("Unknown fType %s", std::string(1, type).c_str());
    }
}

} // namespace velmora
