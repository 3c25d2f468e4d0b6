/*
 * Implements the stream that holds a table, memo or index file open under an exclusive,
 * non-blocking flock, reading and writing at explicit positions and wording failures with the
 * texts of its TDBFFileKind. Every write goes through DbfWriteFully, and every shrink (Create
 * emptying a file, Truncate, DbfDeleteFile) is passed to DbfNoteShrink, so the process write
 * budget follows the files' real sizes. The owner's before-write hook runs ahead of each write and
 * resize. Free helpers delete, rename and flush files, split paths, and unlink temporary files
 * that were never kept.
 */
#include "dbf/io/DBFFile.h"

#include "dbf/io/DBFError.h"
#include "dbf/io/DBFWriteLimit.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

TDBFFileStream::~TDBFFileStream() {
    Close();
}

// The lock is taken only after open succeeds, so each failure path closes the descriptor before
// raising; with LOCK_NB a lock held through another descriptor fails at once with EWOULDBLOCK,
// which becomes the in-use message.
int TDBFFileStream::OpenLocked(const std::string& fileName, int flags) const {
    int fd = ::open(fileName.c_str(), flags | O_CLOEXEC, FKind.Mode);
    if (fd < 0) DbfRaise(FKind.Open, fileName.c_str(), strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved first because the close below may overwrite it.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) DbfRaise("File %s is in use", fileName.c_str());
        DbfRaise(FKind.Lock, fileName.c_str(), strerror(err));
    }
    // A failed fstat is not an error here; only a successful one that shows a directory rejects
    // the path, with EISDIR's text.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        DbfRaise(FKind.Open, fileName.c_str(), strerror(EISDIR));
    }
    return fd;
}

void TDBFFileStream::Open(const std::string& fileName) {
    Close();
    FHandle = OpenLocked(fileName, O_RDWR);
    FFileName = fileName;
}

void TDBFFileStream::Create(const std::string& fileName) {
    Close();
    // Truncate only once the lock is ours, so a file held by someone else is
    // never emptied under them.
    FHandle = OpenLocked(fileName, O_RDWR | O_CREAT);
    FFileName = fileName;
    // The size is taken before emptying so DbfNoteShrink can give the old contents' bytes back to
    // the budget; if ftruncate fails, the stream is closed but keeps the file name.
    int64_t before = Size();
    if (::ftruncate(FHandle, 0) != 0) {
        int err = errno;
        Close();
        DbfRaise(FKind.Create, fileName.c_str(), strerror(err));
    }
    DbfNoteShrink(fileName, before, 0);
}

void TDBFFileStream::Close() {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
}

// pread may return fewer bytes than asked, so it loops, retrying EINTR and stopping at 0 (end of
// file); e.g. on a 100-byte file ReadAt(90, buf, 20) returns 10.
size_t TDBFFileStream::ReadAt(int64_t position, void* buffer, size_t count) const {
    if (FHandle < 0) DbfRaise("File %s is not open", FFileName.c_str());
    if (position < 0) DbfRaise("DBFData seek error");
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::pread(FHandle, p + done, count - done, position + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            DbfRaise(FKind.Read, FFileName.c_str(), strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void TDBFFileStream::WriteAt(int64_t position, const void* buffer, size_t count) {
    if (FHandle < 0) DbfRaise("File %s is not open", FFileName.c_str());
    if (position < 0) DbfRaise("DBFData seek error");
    // The hook runs before any byte is written, so the file is marked as being changed even when
    // the write then fails part way.
    if (FBeforeWrite) FBeforeWrite();
    int err = 0;
    size_t done = DbfWriteFully(FHandle, FFileName, position, buffer, count, err);
    // For example, 10 of 20 bytes reaching a full device gives "Written 10 bytes instead of 20 to
    // "name": " followed by the ENOSPC text.
    if (done < count)
        throw EDBFWriteError(
            DbfFormat(FKind.ShortWrite, static_cast<long long>(done), static_cast<long long>(count)) +
                " to \"" + FFileName + "\": " + strerror(err),
            static_cast<int64_t>(done), err);
}

// Only EDBFWriteError is reworded, keeping Written and ErrorCode; the not-open and seek errors
// pass through unchanged.
void TDBFFileStream::WriteAtOrFail(int64_t position, const void* buffer, size_t count, const char* failure) {
    try {
        WriteAt(position, buffer, count);
    } catch (const EDBFWriteError& e) {
        // The caller's words, then the file and the system's reason.
        throw EDBFWriteError(std::string(failure) + ": \"" + FFileName + "\": " + strerror(e.ErrorCode),
                             e.Written, e.ErrorCode);
    }
}

// A closed stream has size 0; a failed fstat is also 0 unless the kind sets a Size text.
int64_t TDBFFileStream::Size() const {
    struct stat st {};
    if (FHandle < 0) return 0;
    if (::fstat(FHandle, &st) != 0) {
        if (FKind.Size) DbfRaise(FKind.Size, FFileName.c_str(), strerror(errno));
        return 0;
    }
    return st.st_size;
}

void TDBFFileStream::Truncate(int64_t size) {
    if (FHandle < 0) DbfRaise("File %s is not open", FFileName.c_str());
    if (FBeforeWrite) FBeforeWrite();
    // When the file grows, the new size is not below the old one, so DbfNoteShrink leaves the
    // budget alone.
    int64_t before = Size();
    if (::ftruncate(FHandle, size) != 0) DbfRaise(FKind.Resize, FFileName.c_str(), strerror(errno));
    DbfNoteShrink(FFileName, before, size);
}

void TDBFFileStream::Sync() {
    if (FHandle >= 0) ::fdatasync(FHandle);
}

// stat runs before unlink to learn the size and link count; if it fails, st stays zeroed and the
// shrink call gets 0 to 0, which changes nothing.
void DbfDeleteFile(const std::string& fileName) {
    struct stat st {};
    int64_t size = ::stat(fileName.c_str(), &st) == 0 ? st.st_size : 0;
    if (::unlink(fileName.c_str()) != 0) {
        if (errno != ENOENT) DbfRaise("Cannot delete file, error \"%s\"", strerror(errno));
        return;
    }
    // One name among possibly several (a hard link) frees nothing.
    if (st.st_nlink <= 1) DbfNoteShrink(fileName, size, 0);
}

void DbfRenameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        DbfRaise("Cannot rename file, error \"%s\"", strerror(errno));
}

bool DbfFileExists(const std::string& fileName) {
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0;
}

namespace {

// O_DIRECTORY is passed for folders; errno is saved before close so the message reports the open
// or fsync failure.
void SyncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0 || ::fsync(fd) != 0) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        DbfRaise("Cannot flush \"%s\" to the disk: %s", path.c_str(), strerror(err));
    }
    ::close(fd);
}

} // namespace

void DbfSyncFile(const std::string& fileName) {
    SyncPath(fileName, 0);
}

void DbfSyncDirectory(const std::string& folder) {
    // An empty folder means the current directory.
    SyncPath(folder.empty() ? std::string(".") : folder, O_DIRECTORY);
}

// Results of unlink are ignored, so the destructor never throws while another failure is
// unwinding.
TDBFTempFileGuard::~TDBFTempFileGuard() {
    // The failure that unwinds past here is the one to report.
    for (const std::string& name : FFiles)
        ::unlink(name.c_str());
}

// Only a dot after the last slash counts: "data/t.dbf" gives "data/t", while "a.b/c" is returned
// unchanged.
std::string DbfWithoutExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot);
    return path;
}
// "data/t.dbf" gives "data" and "t.dbf" gives "."; a path such as "/t.dbf", with its only slash
// first, gives "".
std::string DbfDirectory(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
std::string DbfBaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace velmora
