#include "dbf/table/DBFMemoFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePage.h"

namespace velmora {

namespace {

std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Fmt(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

[[noreturn]] void Fail(const std::string& message) {
    throw EDBFError(message);
}

uint32_t GetLE32(const std::string& s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t GetLE16(const std::string& s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t GetBE32(const char* p8) {
    const auto* p = reinterpret_cast<const unsigned char*>(p8);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint32_t GetBE32(const std::string& s, size_t at) {
    return GetBE32(s.data() + at);
}
uint16_t GetBE16(const std::string& s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint16_t(p[0] << 8 | p[1]);
}
void PutLE32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}
void PutLE16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
void PutBE32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * (3 - i))) & 0xFF);
}
void PutBE16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v >> 8);
    s[at + 1] = char(v & 0xFF);
}

constexpr uint32_t KMaxBlock = uint32_t(std::numeric_limits<int32_t>::max());
constexpr uint64_t KMaxValueLength = std::numeric_limits<uint32_t>::max();
// Values up to this size are assembled with their block header and padding
// and written with one call; larger ones are written in place.
constexpr size_t KAssembleLimit = 64 * 1024;

} // namespace

// ---------------------------------------------------------------------------
// TDBFMemoFile: shared machinery and the dBase III format

TDBFMemoFile::TDBFMemoFile() = default;

TDBFMemoFile::~TDBFMemoFile() {
    Close();
}

void TDBFMemoFile::Create(const std::string& FileName, bool New) {
    Close();
    FFileName = FileName;
    // No O_TRUNC: the file is cut only once we hold the lock, so a file that
    // another process has open is never damaged by a second creator.
    int fd = ::open(FileName.c_str(), O_RDWR | O_CLOEXEC | (New ? O_CREAT : 0), 0666);
    if (fd < 0) Fail(Fmt("Cannot open memo file %s: %s", FileName.c_str(), std::strerror(errno)));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) Fail(Fmt("File %s is in use", FileName.c_str()));
        Fail(Fmt("Cannot lock memo file %s: %s", FileName.c_str(), std::strerror(err)));
    }
    FHandle = fd;
    FHeaderRead = false;
    if (!New) return;

    if (::ftruncate(FHandle, 0) != 0) {
        int err = errno;
        Close();
        Fail(Fmt("Cannot create memo file %s: %s", FileName.c_str(), std::strerror(err)));
    }
    InitNewHeader();
    StoreHeaderFields();
    std::string area(size_t(FirstDataBlock()) * FBlockSize, '\0');
    area.replace(0, FHeader.size(), FHeader);
    WriteExact(0, area.data(), area.size());
    FHeaderRead = true;
}

void TDBFMemoFile::Open() {
    if (FHandle < 0) Fail("TMemoFile.Open exception");
    FHeader.assign(HeaderSize(), '\0');
    if (ReadAt(0, FHeader.data(), FHeader.size()) != FHeader.size()) Fail("TMemoFile.Open exception");
    LoadHeaderFields();
    // A zero block size would make every block the header.
    if (FBlockSize == 0) Fail(Fmt("Memo file %s is corrupt: block size 0", FFileName.c_str()));
    FHeaderRead = true;
}

void TDBFMemoFile::Close() {
    if (FHandle >= 0) ::close(FHandle); // also releases the lock
    FHandle = -1;
    FHeaderRead = false;
}

int32_t TDBFMemoFile::Write(std::string_view Bytes, bool IsText) {
    CheckOpen();
    CheckValue(Bytes, IsText);
    return AppendBlocks(Bytes);
}

void TDBFMemoFile::Read(std::string& Blob, int64_t Block, int64_t /*Length*/) {
    CheckOpen();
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
        if (got < FBlockSize) Fail(Fmt("DBT read error, %zu bytes instead of %u", got, unsigned(FBlockSize)));
        offset += FBlockSize;
    }
}

void TDBFMemoFile::ZapMemo() {
    CheckOpen();
    FNextBlock = FirstDataBlock();
    StoreHeaderFields();
    WriteHeader();
    if (::ftruncate(FHandle, off_t(uint64_t(FNextBlock) * FBlockSize)) != 0)
        Fail(Fmt("Cannot empty memo file %s: %s", FFileName.c_str(), std::strerror(errno)));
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
    PutLE32(FHeader, 0, FNextBlock);
}

void TDBFMemoFile::LoadHeaderFields() {
    FNextBlock = GetLE32(FHeader, 0);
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
        Fail(Fmt("A dBase III memo cannot hold the byte $1A; the %s value is refused (%s)",
                 IsText ? "text" : "binary", FFileName.c_str()));
}

uint32_t TDBFMemoFile::FirstDataBlock() const {
    return uint32_t((HeaderAreaSize() + FBlockSize - 1) / FBlockSize);
}

void TDBFMemoFile::CheckOpen() const {
    if (FHandle < 0 || !FHeaderRead) Fail(Fmt("Memo file %s is not open", FFileName.c_str()));
}

uint64_t TDBFMemoFile::FileSize() const {
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        Fail(Fmt("Cannot read memo file %s: %s", FFileName.c_str(), std::strerror(errno)));
    return uint64_t(st.st_size);
}

size_t TDBFMemoFile::ReadAt(uint64_t Offset, char* Data, size_t Count) const {
    size_t done = 0;
    while (done < Count) {
        ssize_t n = ::pread(FHandle, Data + done, Count - done, off_t(Offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(Fmt("Cannot read memo file %s: %s", FFileName.c_str(), std::strerror(errno)));
        if (n == 0) break;
        done += size_t(n);
    }
    return done;
}

void TDBFMemoFile::ReadExact(uint64_t Offset, char* Data, size_t Count) const {
    size_t got = ReadAt(Offset, Data, Count);
    if (got != Count) Fail(Fmt("DBT read error, %zu bytes instead of %zu", got, Count));
}

void TDBFMemoFile::WriteExact(uint64_t Offset, const char* Data, size_t Count) {
    size_t done = 0;
    while (done < Count) {
        ssize_t n = ::pwrite(FHandle, Data + done, Count - done, off_t(Offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    if (done != Count) Fail(Fmt("Write error, written %zu instead of %zu", done, Count));
}

void TDBFMemoFile::WriteHeader() {
    WriteExact(0, FHeader.data(), FHeader.size());
}

uint64_t TDBFMemoFile::CheckedBlockOffset(int64_t Block) const {
    if (Block < 0 || Block > int64_t(KMaxBlock))
        Fail(Fmt("Memo block %lld is out of range in %s", (long long)Block, FFileName.c_str()));
    uint64_t offset = uint64_t(Block) * FBlockSize;
    if (uint64_t(Block) < FirstDataBlock())
        Fail(Fmt("Memo block %lld lies inside the header of %s", (long long)Block, FFileName.c_str()));
    uint64_t size = FileSize();
    if (offset >= size)
        Fail(Fmt("Memo block %lld lies past the end of %s (%llu bytes)", (long long)Block, FFileName.c_str(),
                 (unsigned long long)size));
    return offset;
}

void TDBFMemoFile::CheckValueExtent(int64_t Block, uint64_t Offset, uint64_t Length) const {
    uint64_t size = FileSize();
    if (Offset > size || Length > size - Offset)
        Fail(Fmt("Memo value at block %lld of %s claims %llu bytes but the file ends %llu bytes later",
                 (long long)Block, FFileName.c_str(), (unsigned long long)Length,
                 (unsigned long long)(Offset > size ? 0 : size - Offset)));
}

int32_t TDBFMemoFile::AppendBlocks(std::string_view Bytes) {
    const uint32_t start = FNextBlock;
    const uint64_t offset = uint64_t(start) * FBlockSize;
    // A damaged header must not make us overwrite the header area or write
    // far behind the end of the file.
    if (start < FirstDataBlock())
        Fail(Fmt("Memo file %s is corrupt: next free block %u lies inside the header", FFileName.c_str(),
                 unsigned(start)));
    if (offset > FileSize() + FBlockSize)
        Fail(Fmt("Memo file %s is corrupt: next free block %u lies past the end of the file",
                 FFileName.c_str(), unsigned(start)));

    const std::string head = BlockHeader(Bytes.size());
    const std::string_view tail = Trailer();
    const uint64_t used = head.size() + Bytes.size() + tail.size();
    const uint64_t blocks = (used + FBlockSize - 1) / FBlockSize;
    if (uint64_t(start) + blocks > KMaxBlock) Fail(Fmt("Memo file %s is full", FFileName.c_str()));
    const size_t padding = size_t(blocks * FBlockSize - used);

    if (Bytes.size() <= KAssembleLimit) {
        FBuffer.assign(head);
        FBuffer.append(Bytes);
        FBuffer.append(tail);
        FBuffer.append(padding, '\0');
        WriteExact(offset, FBuffer.data(), FBuffer.size());
    } else {
        WriteExact(offset, head.data(), head.size());
        WriteExact(offset + head.size(), Bytes.data(), Bytes.size());
        FBuffer.assign(tail);
        FBuffer.append(padding, '\0');
        WriteExact(offset + head.size() + Bytes.size(), FBuffer.data(), FBuffer.size());
    }
    FNextBlock = uint32_t(start + blocks);
    StoreHeaderFields();
    WriteHeader();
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
    PutLE32(FHeader, 0, FNextBlock);
    PutLE16(FHeader, 20, FBlockSize);
}

void TDBFIVMemo::LoadHeaderFields() {
    FNextBlock = GetLE32(FHeader, 0);
    FBlockSize = GetLE16(FHeader, 20);
}

std::string TDBFIVMemo::BlockHeader(size_t Length) const {
    std::string h(8, '\0');
    PutLE32(h, 0, KDBTBlockSign);
    PutLE32(h, 4, uint32_t(Length + 8));
    return h;
}

std::string_view TDBFIVMemo::Trailer() const {
    return {};
}

void TDBFIVMemo::CheckValue(std::string_view Bytes, bool) const {
    if (Bytes.size() > KMaxValueLength - 8)
        Fail(Fmt("Memo value of %zu bytes is too large for %s", Bytes.size(), FFileName.c_str()));
}

void TDBFIVMemo::Read(std::string& Blob, int64_t Block, int64_t) {
    CheckOpen();
    uint64_t offset = CheckedBlockOffset(Block);
    std::string head(8, '\0');
    ReadExact(offset, head.data(), head.size());
    uint32_t sign = GetLE32(head, 0);
    uint32_t size = GetLE32(head, 4);
    if (sign != KDBTBlockSign) throw EDBFAssertion(Fmt("Wrong DBT BlockHeader Sign %.8X", unsigned(sign)));
    if (size < 8) throw EDBFAssertion(Fmt("Wrong DBT BlockHeader Size %.8X", unsigned(size)));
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
    PutBE32(FHeader, 0, FNextBlock);
    PutBE16(FHeader, 6, FBlockSize);
}

void TDBFFoxProMemo::LoadHeaderFields() {
    FNextBlock = GetBE32(FHeader, 0);
    FBlockSize = GetBE16(FHeader, 6);
}

std::string TDBFFoxProMemo::BlockHeader(size_t Length) const {
    // Type 1 (text) is written for binary values as well.
    std::string h(8, '\0');
    PutBE32(h, 0, 1);
    PutBE32(h, 4, uint32_t(Length));
    return h;
}

std::string_view TDBFFoxProMemo::Trailer() const {
    return {};
}

void TDBFFoxProMemo::CheckValue(std::string_view Bytes, bool) const {
    if (Bytes.size() > KMaxValueLength - 8)
        Fail(Fmt("Memo value of %zu bytes is too large for %s", Bytes.size(), FFileName.c_str()));
}

void TDBFFoxProMemo::Read(std::string& Blob, int64_t Block, int64_t) {
    CheckOpen();
    uint64_t offset = CheckedBlockOffset(Block);
    char head[8];
    ReadExact(offset, head, sizeof head);
    uint64_t length = GetBE32(head + 4);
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
    PutLE32(FHeader, 0, FNextBlock);
    PutLE32(FHeader, 4, FBlockSize);
}

void TDBFHiPerSixMemo::LoadHeaderFields() {
    FNextBlock = GetLE32(FHeader, 0);
    uint32_t blockSize = GetLE32(FHeader, 4);
    if (blockSize > 0xFFFF)
        Fail(Fmt("Memo file %s is corrupt: block size %u", FFileName.c_str(), unsigned(blockSize)));
    FBlockSize = uint16_t(blockSize);
}

void TDBFHiPerSixMemo::CheckValue(std::string_view Bytes, bool) const {
    if (Bytes.size() > KMaxValueLength)
        Fail(Fmt("Memo value of %zu bytes is too large for %s", Bytes.size(), FFileName.c_str()));
}

int32_t TDBFHiPerSixMemo::Write(std::string_view Bytes, bool IsText) {
    CheckOpen();
    CheckValue(Bytes, IsText);
    // Values go at the end of the file, on a block boundary; a file cut
    // short inside its header area is first filled up to it.
    uint64_t size = FileSize();
    uint64_t start = std::max<uint64_t>((size + FBlockSize - 1) / FBlockSize, FirstDataBlock());
    uint64_t end = start * FBlockSize + Bytes.size();
    if ((end + FBlockSize - 1) / FBlockSize > KMaxBlock) Fail(Fmt("Memo file %s is full", FFileName.c_str()));
    if (start * FBlockSize > size) {
        FBuffer.assign(size_t(start * FBlockSize - size), '\0');
        WriteExact(size, FBuffer.data(), FBuffer.size());
    }
    WriteExact(start * FBlockSize, Bytes.data(), Bytes.size());
    FNextBlock = uint32_t((end + FBlockSize - 1) / FBlockSize);
    StoreHeaderFields();
    WriteHeader();
    return int32_t(start);
}

void TDBFHiPerSixMemo::Read(std::string& Blob, int64_t Block, int64_t Length) {
    CheckOpen();
    if (Length < 0 || uint64_t(Length) > KMaxValueLength)
        Fail(Fmt("Memo value length %lld is out of range in %s", (long long)Length, FFileName.c_str()));
    if (Length == 0) return;
    uint64_t offset = CheckedBlockOffset(Block);
    CheckValueExtent(Block, offset, uint64_t(Length));
    size_t old = Blob.size();
    Blob.resize(old + size_t(Length));
    ReadExact(offset, Blob.data() + old, size_t(Length));
}

} // namespace velmora
