#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/io/DBFError.h"
#include "dbf/io/DBFFile.h"
#include "dbf/table/DBFFlavourCatalogue.h"

#include <memory>

namespace velmora {

// The memo file beside a DBF table. Memo-like columns keep only a block
// number in the record; the value bytes live here. Values are appended at the
// next free block and never overwrite earlier ones.
//
// TDBFMemoFile itself is the dBase III ".DBT" format: 512-byte blocks, a
// 4-byte header (next free block), each value followed by 0x1A 0x1A. Since
// 0x1A ends a value (other programs stop at the first one), a value holding
// that byte is refused with an error rather than stored and read back cut.
//
// Usage: Create(FileName, true) makes a new file ready for use;
// Create(FileName, false) followed by Open() opens an existing one. The file
// is held with an exclusive lock until Close() (or destruction); a second
// opener, in this or another process, fails with "File %s is in use".
//
// Values appended by Write are collected in a write buffer and reach the file
// with Flush (the table flushes before it writes records, at every commit),
// when the buffer is full, or at Close; the next-free-block header is written
// once per Flush (a full buffer goes out without it). Reads flush first.
// A write that comes short (a full disk) cuts the file back to where it
// ended before and drops the buffered values: the header still names the
// old next free block, and no record names the lost values.
// DiscardPending drops what is buffered (a failed statement, a table closed
// without commit). The file written equals, byte for byte, the one written
// value by value.
// Failures raise EDBFError (EDBFAssertion for a block header that is not
// one); a corrupt or truncated file never makes a read run past its end.
class TDBFMemoFile {
public:
    TDBFMemoFile();
    virtual ~TDBFMemoFile();
    TDBFMemoFile(const TDBFMemoFile&) = delete;
    TDBFMemoFile& operator=(const TDBFMemoFile&) = delete;

    // New = true: creates the file (replacing one of that name) and writes
    // the initial header area; the object is ready for Write/Read.
    // New = false: opens an existing file for reading and writing; call Open
    // next to read its header.
    void Create(const std::string& FileName, bool New);
    // Reads the header: block size and next free block.
    virtual void Open();
    // Stores a value and returns its first block. Bytes are the value as it
    // goes to disk (text already in the DBF code page); IsText tells text
    // from binary values.
    virtual int32_t Write(std::string_view Bytes, bool IsText);
    // Appends the value stored at Block to Blob. Length is the value length
    // kept in the record; only the HiPer-Six format needs it.
    virtual void Read(std::string& Blob, int64_t Block, int64_t Length = 0);
    // Empties the file: back to the header area of a new file.
    virtual void ZapMemo();
    // Writes the buffered values and, when it changed, the header.
    void Flush();
    // Forgets the buffered values and the unwritten header.
    void DiscardPending();
    // Flushes, then releases the lock and the file (also when the flush
    // fails); safe to call twice.
    void Close();

    bool Active() const { return FStream.Active(); }
    const std::string& FileName() const { return FFileName; }
    uint16_t BlockSize() const { return FBlockSize; }
    uint32_t NextBlock() const { return FNextBlock; }
    // Length of the file with the buffered values.
    uint64_t Size() const { return FileSize(); }
    // Blocks a value of valueLength bytes takes.
    uint64_t BlocksFor(uint64_t valueLength) const;
    // Values go at the next free block (HiPer-Six puts them at the end of the file).
    virtual bool WritesAtNextBlock() const { return true; }
    // Back to an earlier state (a failed statement): next free block and
    // file length (as Size gave them) as they were then; buffered values
    // past that length are dropped.
    void CutBack(uint32_t nextBlock, uint64_t size);

protected:
    // Per-format pieces.
    virtual void InitNewHeader();                         // block size, next block and FHeader of a new file
    virtual size_t HeaderSize() const;                    // header bytes read by Open and rewritten by Write
    virtual size_t HeaderAreaSize() const;                // bytes at the start that no value may use
    virtual void StoreHeaderFields();                     // FNextBlock/FBlockSize -> FHeader
    virtual void LoadHeaderFields();                      // FHeader -> FNextBlock/FBlockSize
    virtual std::string BlockHeader(size_t Length) const; // bytes before a value
    virtual std::string_view Trailer() const;             // bytes after a value
    virtual void CheckValue(std::string_view Bytes, bool IsText) const;

    // Next free block of an empty file: the first block after the header area.
    uint32_t FirstDataBlock() const;
    void CheckOpen() const;
    // The file's length with the buffered bytes (kept in memory: the file is
    // ours alone while locked).
    uint64_t FileSize() const;
    // Reads up to Count bytes; returns how many were read (fewer at the end
    // of the file).
    size_t ReadAt(uint64_t Offset, char* Data, size_t Count) const;
    // Reads exactly Count bytes or fails with "DBT read error".
    void ReadExact(uint64_t Offset, char* Data, size_t Count) const;
    void WriteExact(uint64_t Offset, const char* Data, size_t Count);
    // Appends bytes at the end of the buffered ones (Offset must be where
    // they end, or anywhere when none are buffered); flushes a full buffer.
    void WriteBuffered(uint64_t Offset, std::string_view Data);
    // Writes the buffered values, not the header.
    void WritePending();
    // After a write that came short: the file back to size bytes.
    void CutAfterFailedWrite(uint64_t size);
    void WriteHeader();
    // Byte offset of Block after checking that it lies between the header
    // area and the end of the file.
    uint64_t CheckedBlockOffset(int64_t Block) const;
    // Checks that Length bytes starting at Offset lie inside the file.
    void CheckValueExtent(int64_t Block, uint64_t Offset, uint64_t Length) const;
    // Writes BlockHeader + Bytes + Trailer at the next free block, pads to
    // the block end and advances the next free block.
    int32_t AppendBlocks(std::string_view Bytes);

    std::string FFileName;
    TDBFFileStream FStream;
    bool FHeaderRead = false; // the header is in memory (new file or Open done)
    std::string FHeader;
    std::string FBuffer;
    uint16_t FBlockSize = 512;
    uint32_t FNextBlock = 1;
    uint64_t FDiskSize = 0; // length of the file on disk
    std::string FPending;   // buffered bytes, to go at FPendingAt
    uint64_t FPendingAt = 0;
    uint32_t FDiskNextBlock = 0; // next free block in the header on disk
    // Bytes of the file read ahead for a scan, from FReadAheadAt; emptied by
    // every change of the file.
    mutable std::string FReadAhead;
    mutable uint64_t FReadAheadAt = 0;
    mutable uint64_t FLastReadEnd = 0;
};

// dBase IV, V and VII ".DBT": 1024-byte blocks at creation, a 22-byte header
// holding the file's name, each value behind an 8-byte block header.
class TDBFIVMemo : public TDBFMemoFile {
public:
    void Read(std::string& Blob, int64_t Block, int64_t Length = 0) override;

protected:
    void InitNewHeader() override;
    size_t HeaderSize() const override;
    size_t HeaderAreaSize() const override;
    void StoreHeaderFields() override;
    void LoadHeaderFields() override;
    std::string BlockHeader(size_t Length) const override;
    std::string_view Trailer() const override;
    void CheckValue(std::string_view Bytes, bool IsText) const override;
};

// FoxPro 2 and Visual FoxPro ".FPT": 64-byte blocks at creation, a 512-byte
// header with big-endian numbers, each value behind an 8-byte block header.
class TDBFFoxProMemo : public TDBFMemoFile {
public:
    void Read(std::string& Blob, int64_t Block, int64_t Length = 0) override;

protected:
    void InitNewHeader() override;
    size_t HeaderSize() const override;
    size_t HeaderAreaSize() const override;
    void StoreHeaderFields() override;
    void LoadHeaderFields() override;
    std::string BlockHeader(size_t Length) const override;
    std::string_view Trailer() const override;
    void CheckValue(std::string_view Bytes, bool IsText) const override;
};

// HiPer-Six ".SMT": 64-byte blocks, a 16-byte header, raw value bytes; the
// record keeps each value's length beside its block number.
class TDBFHiPerSixMemo : public TDBFMemoFile {
public:
    bool WritesAtNextBlock() const override { return false; }
    int32_t Write(std::string_view Bytes, bool IsText) override;
    void Read(std::string& Blob, int64_t Block, int64_t Length = 0) override;

protected:
    void InitNewHeader() override;
    size_t HeaderSize() const override;
    size_t HeaderAreaSize() const override;
    void StoreHeaderFields() override;
    void LoadHeaderFields() override;
    void CheckValue(std::string_view Bytes, bool IsText) const override;
};

// A memo file object of the kind a flavour's catalogue row names.
std::unique_ptr<TDBFMemoFile> NewDBFMemoFile(TDBFMemoKind kind);

} // namespace velmora
