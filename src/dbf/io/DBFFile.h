#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// A table, memo or index file held open for reading and writing with an
// exclusive lock, so that a second opener (this or another process) gets
// "File %s is in use" instead of two writers corrupting the file.
// Positioned reads and writes; no hidden buffering.
class TDBFFileStream {
public:
    TDBFFileStream() = default;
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
    size_t ReadAt(int64_t position, void* buffer, size_t count);
    // Writes everything or fails with "Written %d bytes instead of %d".
    void WriteAt(int64_t position, const void* buffer, size_t count);
    void WriteAt(int64_t position, std::string_view bytes) { WriteAt(position, bytes.data(), bytes.size()); }
    int64_t Size() const;
    void Truncate(int64_t size);
    void Sync();

private:
    int FHandle = -1;
    std::string FFileName;
};

// Deletes a file; a missing file is not an error, any other failure reports
// "Cannot delete file, error \"%s\"".
void DbfDeleteFile(const std::string& fileName);
// Renames a file over another; "Cannot rename file, error \"%s\"".
void DbfRenameFile(const std::string& from, const std::string& to);
bool DbfFileExists(const std::string& fileName);
// Path pieces: without the extension of the last name, the folder ("." when
// none), the last name.
std::string DbfWithoutExtension(const std::string& path);
std::string DbfDirectory(const std::string& path);
std::string DbfBaseName(const std::string& path);

} // namespace velmora
