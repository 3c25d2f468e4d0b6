#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// A table, memo or index file held open for reading and writing with an
// exclusive lock, so that a second opener (this or another process) gets
// "File %s is in use" instead of two writers corrupting the file.
// Positioned reads and writes; no hidden buffering.
// How a stream words its failures and which permissions a file it creates
// gets. The default is the table file's; memo files keep their own texts.
// Texts take the file name and the system's error text, ShortWrite the
// bytes written and asked (as long long); Size, when set, makes a failed
// size query an error instead of a size of 0.
struct TDBFFileKind {
    const char* Open = "Cannot open file \"%s\": %s";
    const char* Lock = "Cannot lock file \"%s\": %s";
    const char* Create = "Cannot resize file \"%s\": %s"; // emptying a file being created
    const char* Resize = "Cannot resize file \"%s\": %s";
    const char* Read = "Cannot read file \"%s\": %s";
    const char* Size = nullptr;
    const char* ShortWrite = "Written %lld bytes instead of %lld";
    unsigned Mode = 0644;
};

class TDBFFileStream {
public:
    TDBFFileStream() = default;
    explicit TDBFFileStream(const TDBFFileKind& kind) : FKind(kind) {}
    ~TDBFFileStream();
    TDBFFileStream(const TDBFFileStream&) = delete;
    TDBFFileStream& operator=(const TDBFFileStream&) = delete;

    // Opens an existing file; fails with the system's error text (or the
    // in-use message) naming the file.
    void Open(const std::string& fileName);
    // Creates the file, or empties an existing one once the lock is held.
    void Create(const std::string& fileName);
    void Close();
    bool Active() const { return FHandle >= 0; }
    const std::string& FileName() const { return FFileName; }

    // Bytes actually read (short at the end of the file).
    size_t ReadAt(int64_t position, void* buffer, size_t count) const;
    // Writes everything or fails with "Written %d bytes instead of %d".
    void WriteAt(int64_t position, const void* buffer, size_t count);
    void WriteAt(int64_t position, std::string_view bytes) { WriteAt(position, bytes.data(), bytes.size()); }
    // Writes everything or fails with `failure` as the whole message.
    void WriteAtOrFail(int64_t position, const void* buffer, size_t count, const char* failure);
    void WriteAtOrFail(int64_t position, std::string_view bytes, const char* failure) {
        WriteAtOrFail(position, bytes.data(), bytes.size(), failure);
    }
    int64_t Size() const;
    void Truncate(int64_t size);
    void Sync();
    // Called before every write or resize (the owner of a file that others
    // trust to be whole marks it as being changed first).
    void SetBeforeWrite(std::function<void()> hook) { FBeforeWrite = std::move(hook); }

private:
    int OpenLocked(const std::string& fileName, int flags) const;

    TDBFFileKind FKind;
    std::function<void()> FBeforeWrite;
    int FHandle = -1;
    std::string FFileName;
};

// Deletes a file; a missing file is not an error, any other failure reports
// "Cannot delete file, error \"%s\"".
void DbfDeleteFile(const std::string& fileName);
// Renames a file over another; "Cannot rename file, error \"%s\"".
void DbfRenameFile(const std::string& from, const std::string& to);
bool DbfFileExists(const std::string& fileName);
// Waits until the file's contents, or the folder's entries (renames), are
// on the disk; "Cannot flush \"%s\" to the disk: %s" otherwise.
void DbfSyncFile(const std::string& fileName);
void DbfSyncDirectory(const std::string& folder);
// Temporary files being written to replace others: deleted when the guard
// goes out of scope before Keep, i.e. when writing them failed. Declare the
// guard before the objects that write the files, so that those are closed
// first.
//
//   TDBFTempFileGuard temp;
//   out.Create(tmpName);
//   temp.Add(tmpName);
//   ... write ...
//   temp.Keep();                          // complete: rename it into place
class TDBFTempFileGuard {
public:
    TDBFTempFileGuard() = default;
    ~TDBFTempFileGuard();
    TDBFTempFileGuard(const TDBFTempFileGuard&) = delete;
    TDBFTempFileGuard& operator=(const TDBFTempFileGuard&) = delete;
    void Add(std::string fileName) { FFiles.push_back(std::move(fileName)); }
    void Keep() { FFiles.clear(); }

private:
    std::vector<std::string> FFiles;
};

// Path pieces: without the extension of the last name, the folder ("." when
// none), the last name.
std::string DbfWithoutExtension(const std::string& path);
std::string DbfDirectory(const std::string& path);
std::string DbfBaseName(const std::string& path);

} // namespace velmora
