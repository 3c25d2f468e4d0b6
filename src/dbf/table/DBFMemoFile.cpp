#include "dbf/table/DBFMemoFile.h"

#include "platform/ByteOrder.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace velmora {

namespace {

// The memo files word their failures in their own way.
constexpr TDBFFileKind KMemoFile{.Open = "Cannot open memo file %s: %s",
                                 .Lock = "Cannot lock memo file %s: %s",
                                 .Create = "Cannot create memo file %s: %s",
                                 .Resize = "Cannot empty memo file %s: %s",
                                 .Read = "Cannot read memo file %s: %s",
                                 .Size = "Cannot read memo file %s: %s",
                                 .ShortWrite = "Write error, written %lld instead of %lld",
                                 .Mode = 0666};

constexpr uint32_t KMaxBlock = uint32_t(std::numeric_limits<int32_t>::max());
constexpr uint64_t KMaxValueLength = std::numeric_limits<uint32_t>::max();
// Values up to this size go through the write buffer with their block header
// and padding; larger ones are written in place after a flush.
constexpr size_t KAssembleLimit = 64 * 1024;
// The write buffer is flushed when it holds this much. Larger writes cost
// the kernel markedly more per byte (a 1 MB write took about three times the
// system time of 256 KB ones for the same file), and 256 KB still carries
// 256 short dBase IV values or 4,096 FoxPro ones per write.
constexpr size_t KPendingLimit = 256 * 1024;
// Reads of a scan come from windows of this size; a read that starts within
// KReadAheadGap bytes after the end of the one before counts as a scan's.
constexpr size_t KReadAheadBytes = 64 * 1024;
constexpr uint64_t KReadAheadGap = 4096;

} // namespace

// ---------------------------------------------------------------------------
// TDBFMemoFile: shared machinery and the dBase III format

TDBFMemoFile::TDBFMemoFile() : FStream(KMemoFile) {}

TDBFMemoFile::~TDBFMemoFile() {
    try {
        Close();
    } catch (...) { // nothing to report a failure to; the file is closed
    }
}

void TDBFMemoFile::Create(const std::string& FileName, bool New) {
    Close();
    FFileName = FileName;
    FReadAhead.clear();
    // The stream empties a new file only once it holds the lock, so a file
    // that another process has open is never damaged by a second creator.
    if (New)
        FStream.Create(FileName);
    else
        FStream.Open(FileName);
    FHeaderRead = false;
    FPending.clear();
    FDiskSize = New ? 0 : uint64_t(FStream.Size());
    if (!New) return;

    InitNewHeader();
    StoreHeaderFields();
    std::string area(size_t(FirstDataBlock()) * FBlockSize, '\0');
    area.replace(0, FHeader.size(), FHeader);
    WriteExact(0, area.data(), area.size());
    FDiskNextBlock = FNextBlock;
    FHeaderRead = true;
}

void TDBFMemoFile::Open() {
    if (!FStream.Active()) DbfRaise("TMemoFile.Open exception");
    FHeader.assign(HeaderSize(), '\0');
    if (ReadAt(0, FHeader.data(), FHeader.size()) != FHeader.size()) DbfRaise("TMemoFile.Open exception");
    LoadHeaderFields();
    // A zero block size would make every block the header.
    if (FBlockSize == 0) DbfRaise("Memo file %s is corrupt: block size 0", FFileName.c_str());
    FDiskNextBlock = FNextBlock;
    FDiskSize = uint64_t(FStream.Size());
    FPending.clear();
    FHeaderRead = true;
}

void TDBFMemoFile::WritePending() {
    if (FPending.empty()) return;
    try {
        WriteExact(FPendingAt, FPending.data(), FPending.size());
    } catch (const EDBFWriteError&) {
        // Nothing on disk names the values yet: back to the file as it was.
        FPending.clear();
        FNextBlock = FDiskNextBlock;
        StoreHeaderFields();
        CutAfterFailedWrite(FDiskSize);
        throw;
    }
    FPending.clear();
}

void TDBFMemoFile::CutAfterFailedWrite(uint64_t size) {
    try {
        FReadAhead.clear();
        if (uint64_t(FStream.Size()) > size) FStream.Truncate(int64_t(size));
        FDiskSize = size;
    } catch (const EDBFError&) {
        // The failed write is the one to report.
    }
}

uint64_t TDBFMemoFile::BlocksFor(uint64_t valueLength) const {
    uint64_t used = BlockHeader(size_t(valueLength)).size() + valueLength + Trailer().size();
    return std::max<uint64_t>(1, (used + FBlockSize - 1) / FBlockSize);
}

void TDBFMemoFile::Flush() {
    if (!FStream.Active() || !FHeaderRead) return;
    WritePending();
    // FHeader is kept current by every append (and no virtual call here:
    // the destructor flushes too).
    if (FDiskNextBlock != FNextBlock) WriteHeader();
}

void TDBFMemoFile::DiscardPending() {
    FPending.clear();
    FDiskNextBlock = FNextBlock;
}

void TDBFMemoFile::Close() {
    try {
        Flush();
    } catch (...) {
        FStream.Close();
        FHeaderRead = false;
        throw;
    }
    FStream.Close(); // also releases the lock
    FHeaderRead = false;
}

int32_t TDBFMemoFile::Write(std::string_view Bytes, bool IsText) {
    CheckOpen();
    CheckValue(Bytes, IsText);
    return AppendBlocks(Bytes);
}

void TDBFMemoFile::Read(std::string& Blob, int64_t Block, int64_t /*Length*/) {
    CheckOpen();
    Flush();
    uint64_t offset = CheckedBlockOffset(Block);
    // The value ends at the first 0x1A 0x1A, which may straddle two blocks.
    std::string data;
    for (;;) {
        size_t old = data.size();
        data.resize(old + FBlockSize);
        size_t got = ReadAt(offset, data.data() + old, FBlockSize);
        data.resize(old + got);
        size_t pos = data.find("\x1A\x1A", old > 0 ? old - 1 : 0);
        if (pos != std::string::npos) {
            Blob.append(data, 0, pos);
            return;
        }
        if (got < FBlockSize) DbfRaise("DBT read error, %zu bytes instead of %u", got, unsigned(FBlockSize));
        offset += FBlockSize;
    }
}

void TDBFMemoFile::ZapMemo() {
    CheckOpen();
    FPending.clear();
    FNextBlock = FirstDataBlock();
    StoreHeaderFields();
    WriteHeader();
    FDiskSize = uint64_t(FNextBlock) * FBlockSize;
    FReadAhead.clear();
    FStream.Truncate(int64_t(FDiskSize));
}

void TDBFMemoFile::CutBack(uint32_t nextBlock, uint64_t size) {
    CheckOpen();
    if (!FPending.empty())
        FPending.resize(FPendingAt >= size ? 0
                                           : size_t(std::min<uint64_t>(size - FPendingAt, FPending.size())));
    // Asked of the file itself: a failed write may have left part of its
    // bytes behind.
    FDiskSize = uint64_t(FStream.Size());
    if (FDiskSize > size) {
        FReadAhead.clear();
        FStream.Truncate(int64_t(size));
        FDiskSize = size;
    }
    FNextBlock = nextBlock;
    if (FDiskNextBlock == FNextBlock) return;
    StoreHeaderFields();
    WriteHeader();
}

void TDBFMemoFile::InitNewHeader() {
    FBlockSize = 512;
    FHeader.assign(HeaderSize(), '\0');
    FNextBlock = FirstDataBlock();
}

size_t TDBFMemoFile::HeaderSize() const {
    return 4;
}

size_t TDBFMemoFile::HeaderAreaSize() const {
    return 512;
}

void TDBFMemoFile::StoreHeaderFields() {
    PutLE32(ByteData(FHeader) + 0, FNextBlock);
}

void TDBFMemoFile::LoadHeaderFields() {
    FNextBlock = GetLE32(ByteData(FHeader) + 0);
    FBlockSize = 512;
}

std::string TDBFMemoFile::BlockHeader(size_t) const {
    return {};
}

std::string_view TDBFMemoFile::Trailer() const {
    return {"\x1A\x1A", 2};
}

void TDBFMemoFile::CheckValue(std::string_view Bytes, bool IsText) const {
    // The end mark is 0x1A, and other programs stop at the first one, so a
    // value holding that byte would come back cut short: refuse it instead.
    if (Bytes.find('\x1A') != std::string_view::npos)
        DbfRaise("A dBase III memo cannot hold the byte $1A; the %s value is refused (%s)",
                 IsText ? "text" : "binary", FFileName.c_str());
}

uint32_t TDBFMemoFile::FirstDataBlock() const {
    return uint32_t((HeaderAreaSize() + FBlockSize - 1) / FBlockSize);
}

void TDBFMemoFile::CheckOpen() const {
    if (!FStream.Active() || !FHeaderRead) DbfRaise("Memo file %s is not open", FFileName.c_str());
}

uint64_t TDBFMemoFile::FileSize() const {
    return FPending.empty() ? FDiskSize : std::max(FDiskSize, FPendingAt + FPending.size());
}

size_t TDBFMemoFile::ReadAt(uint64_t Offset, char* Data, size_t Count) const {
    const uint64_t windowEnd = FReadAheadAt + FReadAhead.size();
    const bool inWindow = Offset >= FReadAheadAt && Offset + Count <= windowEnd;
    // A scan reads values one after another: they come from a window read
    // ahead. Values read here and there (and large ones) are read alone, so
    // that a single value never costs a whole window.
    const bool sequential = Offset >= FLastReadEnd && Offset - FLastReadEnd <= KReadAheadGap;
    if (!inWindow && (!sequential || Count > KReadAheadBytes / 2)) {
        size_t got = FStream.ReadAt(int64_t(Offset), Data, Count);
        FLastReadEnd = Offset + got;
        return got;
    }
    if (!inWindow) {
        FReadAhead.resize(KReadAheadBytes);
        FReadAhead.resize(FStream.ReadAt(int64_t(Offset), FReadAhead.data(), KReadAheadBytes));
        FReadAheadAt = Offset;
    }
    const uint64_t available = FReadAheadAt + FReadAhead.size() - Offset;
    const size_t got = size_t(std::min<uint64_t>(Count, available));
    std::copy_n(FReadAhead.data() + (Offset - FReadAheadAt), got, Data);
    FLastReadEnd = Offset + got;
    return got;
}

void TDBFMemoFile::ReadExact(uint64_t Offset, char* Data, size_t Count) const {
    size_t got = ReadAt(Offset, Data, Count);
    if (got != Count) DbfRaise("DBT read error, %zu bytes instead of %zu", got, Count);
}

void TDBFMemoFile::WriteExact(uint64_t Offset, const char* Data, size_t Count) {
    FReadAhead.clear();
    FStream.WriteAt(int64_t(Offset), Data, Count);
    FDiskSize = std::max(FDiskSize, Offset + Count);
}

void TDBFMemoFile::WriteBuffered(uint64_t Offset, std::string_view Data) {
    if (FPending.empty())
        FPendingAt = Offset;
    else
        DBF_ASSERT(Offset == FPendingAt + FPending.size(), "memo values out of order");
    FPending.append(Data);
}

void TDBFMemoFile::WriteHeader() {
    WriteExact(0, FHeader.data(), FHeader.size());
    FDiskNextBlock = FNextBlock;
}

uint64_t TDBFMemoFile::CheckedBlockOffset(int64_t Block) const {
    if (Block < 0 || Block > int64_t(KMaxBlock))
        DbfRaise("Memo block %lld is out of range in %s", (long long)Block, FFileName.c_str());
    uint64_t offset = uint64_t(Block) * FBlockSize;
    if (uint64_t(Block) < FirstDataBlock())
        DbfRaise("Memo block %lld lies inside the header of %s", (long long)Block, FFileName.c_str());
    uint64_t size = FileSize();
    if (offset >= size)
        DbfRaise("Memo block %lld lies past the end of %s (%llu bytes)", (long long)Block, FFileName.c_str(),
                 (unsigned long long)size);
    return offset;
}

void TDBFMemoFile::CheckValueExtent(int64_t Block, uint64_t Offset, uint64_t Length) const {
    uint64_t size = FileSize();
    if (Offset > size || Length > size - Offset)
        DbfRaise("Memo value at block %lld of %s claims %llu bytes but the file ends %llu bytes later",
                 (long long)Block, FFileName.c_str(), (unsigned long long)Length,
                 (unsigned long long)(Offset > size ? 0 : size - Offset));
}

int32_t TDBFMemoFile::AppendBlocks(std::string_view Bytes) {
    const uint32_t start = FNextBlock;
    const uint64_t offset = uint64_t(start) * FBlockSize;
    // A damaged header must not make us overwrite the header area or write
    // far behind the end of the file.
    if (start < FirstDataBlock())
        DbfRaise("Memo file %s is corrupt: next free block %u lies inside the header", FFileName.c_str(),
                 unsigned(start));
    if (offset > FileSize() + FBlockSize)
        DbfRaise("Memo file %s is corrupt: next free block %u lies past the end of the file",
                 FFileName.c_str(), unsigned(start));

    const std::string head = BlockHeader(Bytes.size());
    const std::string_view tail = Trailer();
    const uint64_t used = head.size() + Bytes.size() + tail.size();
    const uint64_t blocks = (used + FBlockSize - 1) / FBlockSize;
    if (uint64_t(start) + blocks > KMaxBlock) DbfRaise("Memo file %s is full", FFileName.c_str());
    const size_t padding = size_t(blocks * FBlockSize - used);

    if (Bytes.size() <= KAssembleLimit) {
        WriteBuffered(offset, head);
        FPending.append(Bytes);
        FPending.append(tail);
        FPending.append(padding, '\0');
    } else {
        Flush();
        const uint64_t before = FDiskSize;
        try {
            WriteExact(offset, head.data(), head.size());
            WriteExact(offset + head.size(), Bytes.data(), Bytes.size());
            FBuffer.assign(tail);
            FBuffer.append(padding, '\0');
            WriteExact(offset + head.size() + Bytes.size(), FBuffer.data(), FBuffer.size());
        } catch (const EDBFWriteError&) {
            CutAfterFailedWrite(before);
            throw;
        }
    }
    FNextBlock = uint32_t(start + blocks);
    StoreHeaderFields();
    // A full buffer goes out without the header: the values past the next
    // free block on disk belong to no committed record until Flush.
    if (FPending.size() >= KPendingLimit) WritePending();
    return int32_t(start);
}

// ---------------------------------------------------------------------------
// TDBFIVMemo: dBase IV, V and VII

namespace {
constexpr uint32_t KDBTBlockSign = 0x0008FFFF; // FF FF 08 00 read little-endian
}

void TDBFIVMemo::InitNewHeader() {
    FBlockSize = 1024;
    FHeader.assign(HeaderSize(), '\0');
    // The header names the memo file itself, without its extension.
    std::string base = std::filesystem::path(FFileName).filename().string();
    base = base.size() > 4 ? base.substr(0, base.size() - 4) : std::string();
    std::string name = TCodePageConverter(DbfCodePage()).FromUtf8(base);
    FHeader.replace(8, std::min<size_t>(name.size(), 8), name.substr(0, 8));
    FHeader[16] = 0x00;
    FHeader[17] = 0x00;
    FHeader[18] = 0x02;
    FHeader[19] = 0x01;
    FNextBlock = FirstDataBlock();
}

size_t TDBFIVMemo::HeaderSize() const {
    return 22;
}

size_t TDBFIVMemo::HeaderAreaSize() const {
    return 22;
}

void TDBFIVMemo::StoreHeaderFields() {
    PutLE32(ByteData(FHeader) + 0, FNextBlock);
    PutLE16(ByteData(FHeader) + 20, FBlockSize);
}

void TDBFIVMemo::LoadHeaderFields() {
    FNextBlock = GetLE32(ByteData(FHeader) + 0);
    FBlockSize = GetLE16(ByteData(FHeader) + 20);
}

std::string TDBFIVMemo::BlockHeader(size_t Length) const {
    std::string h(8, '\0');
    PutLE32(ByteData(h) + 0, KDBTBlockSign);
    PutLE32(ByteData(h) + 4, uint32_t(Length + 8));
    return h;
}

std::string_view TDBFIVMemo::Trailer() const {
    return {};
}

void TDBFIVMemo::CheckValue(std::string_view Bytes, bool) const {
    if (Bytes.size() > KMaxValueLength - 8)
        DbfRaise("Memo value of %zu bytes is too large for %s", Bytes.size(), FFileName.c_str());
}

void TDBFIVMemo::Read(std::string& Blob, int64_t Block, int64_t) {
    CheckOpen();
    Flush();
    uint64_t offset = CheckedBlockOffset(Block);
    std::string head(8, '\0');
    ReadExact(offset, head.data(), head.size());
    uint32_t sign = GetLE32(ByteData(head) + 0);
    uint32_t size = GetLE32(ByteData(head) + 4);
    if (sign != KDBTBlockSign)
        throw EDBFAssertion(DbfFormat("Wrong DBT BlockHeader Sign %.8X", unsigned(sign)));
    if (size < 8) throw EDBFAssertion(DbfFormat("Wrong DBT BlockHeader Size %.8X", unsigned(size)));
    uint64_t length = size - 8;
    CheckValueExtent(Block, offset + 8, length);
    size_t old = Blob.size();
    Blob.resize(old + length);
    ReadExact(offset + 8, Blob.data() + old, length);
}

// ---------------------------------------------------------------------------
// TDBFFoxProMemo: FoxPro 2 and Visual FoxPro

void TDBFFoxProMemo::InitNewHeader() {
    FBlockSize = 64;
    FHeader.assign(HeaderSize(), '\0');
    FNextBlock = FirstDataBlock();
}

size_t TDBFFoxProMemo::HeaderSize() const {
    return 512;
}

size_t TDBFFoxProMemo::HeaderAreaSize() const {
    return 512;
}

void TDBFFoxProMemo::StoreHeaderFields() {
    PutBE32(ByteData(FHeader) + 0, FNextBlock);
    PutBE16(ByteData(FHeader) + 6, FBlockSize);
}

void TDBFFoxProMemo::LoadHeaderFields() {
    FNextBlock = GetBE32(ByteData(FHeader) + 0);
    FBlockSize = GetBE16(ByteData(FHeader) + 6);
}

std::string TDBFFoxProMemo::BlockHeader(size_t Length) const {
    // Type 1 (text) is written for binary values as well.
    std::string h(8, '\0');
    PutBE32(ByteData(h) + 0, 1);
    PutBE32(ByteData(h) + 4, uint32_t(Length));
    return h;
}

std::string_view TDBFFoxProMemo::Trailer() const {
    return {};
}

void TDBFFoxProMemo::CheckValue(std::string_view Bytes, bool) const {
    if (Bytes.size() > KMaxValueLength - 8)
        DbfRaise("Memo value of %zu bytes is too large for %s", Bytes.size(), FFileName.c_str());
}

void TDBFFoxProMemo::Read(std::string& Blob, int64_t Block, int64_t) {
    CheckOpen();
    Flush();
    uint64_t offset = CheckedBlockOffset(Block);
    char head[8];
    ReadExact(offset, head, sizeof head);
    uint64_t length = GetBE32(reinterpret_cast<const uint8_t*>(head) + 4);
    CheckValueExtent(Block, offset + 8, length);
    size_t old = Blob.size();
    Blob.resize(old + length);
    ReadExact(offset + 8, Blob.data() + old, length);
}

// ---------------------------------------------------------------------------
// TDBFHiPerSixMemo

void TDBFHiPerSixMemo::InitNewHeader() {
    FBlockSize = 64;
    FHeader.assign(HeaderSize(), '\0');
    FHeader.replace(8, 8, std::string("SIxMemo\0", 8));
    FNextBlock = FirstDataBlock();
}

size_t TDBFHiPerSixMemo::HeaderSize() const {
    return 16;
}

size_t TDBFHiPerSixMemo::HeaderAreaSize() const {
    return 512;
}

void TDBFHiPerSixMemo::StoreHeaderFields() {
    PutLE32(ByteData(FHeader) + 0, FNextBlock);
    PutLE32(ByteData(FHeader) + 4, FBlockSize);
}

void TDBFHiPerSixMemo::LoadHeaderFields() {
    FNextBlock = GetLE32(ByteData(FHeader) + 0);
    uint32_t blockSize = GetLE32(ByteData(FHeader) + 4);
    if (blockSize > 0xFFFF)
        DbfRaise("Memo file %s is corrupt: block size %u", FFileName.c_str(), unsigned(blockSize));
    FBlockSize = uint16_t(blockSize);
}

void TDBFHiPerSixMemo::CheckValue(std::string_view Bytes, bool) const {
    if (Bytes.size() > KMaxValueLength)
        DbfRaise("Memo value of %zu bytes is too large for %s", Bytes.size(), FFileName.c_str());
}

int32_t TDBFHiPerSixMemo::Write(std::string_view Bytes, bool IsText) {
    CheckOpen();
    CheckValue(Bytes, IsText);
    // Values go at the end of the file, on a block boundary; a file cut
    // short inside its header area is first filled up to it.
    uint64_t size = FileSize();
    uint64_t start = std::max<uint64_t>((size + FBlockSize - 1) / FBlockSize, FirstDataBlock());
    uint64_t end = start * FBlockSize + Bytes.size();
    if ((end + FBlockSize - 1) / FBlockSize > KMaxBlock) DbfRaise("Memo file %s is full", FFileName.c_str());
    if (Bytes.size() <= KAssembleLimit) {
        WriteBuffered(size, std::string(size_t(start * FBlockSize - size), '\0'));
        FPending.append(Bytes);
    } else {
        Flush();
        try {
            if (start * FBlockSize > size) {
                FBuffer.assign(size_t(start * FBlockSize - size), '\0');
                WriteExact(size, FBuffer.data(), FBuffer.size());
            }
            WriteExact(start * FBlockSize, Bytes.data(), Bytes.size());
        } catch (const EDBFWriteError&) {
            CutAfterFailedWrite(size);
            throw;
        }
    }
    FNextBlock = uint32_t((end + FBlockSize - 1) / FBlockSize);
    StoreHeaderFields();
    if (FPending.size() >= KPendingLimit) WritePending();
    return int32_t(start);
}

void TDBFHiPerSixMemo::Read(std::string& Blob, int64_t Block, int64_t Length) {
    CheckOpen();
    if (Length < 0 || uint64_t(Length) > KMaxValueLength)
        DbfRaise("Memo value length %lld is out of range in %s", (long long)Length, FFileName.c_str());
    if (Length == 0) return;
    Flush();
    uint64_t offset = CheckedBlockOffset(Block);
    CheckValueExtent(Block, offset, uint64_t(Length));
    size_t old = Blob.size();
    Blob.resize(old + size_t(Length));
    ReadExact(offset, Blob.data() + old, size_t(Length));
}

// ---------------------------------------------------------------------------
// The class of each memo kind

std::unique_ptr<TDBFMemoFile> NewDBFMemoFile(TDBFMemoKind kind) {
    switch (kind) {
    case mkDBaseIII:
        return std::make_unique<TDBFMemoFile>();
    case mkDBaseIV:
        return std::make_unique<TDBFIVMemo>();
    case mkFoxPro:
        return std::make_unique<TDBFFoxProMemo>();
    case mkHiPerSix:
        return std::make_unique<TDBFHiPerSixMemo>();
    }
    DbfRaise("Unknown memo kind %d", static_cast<int>(kind));
}

} // namespace velmora
