/*
 * Keeps one process-wide write budget under a mutex, read lazily from VELMORA_DBF_WRITE_LIMIT on
 * first use unless SetDBFWriteLimit ran first. DbfWriteFully clips each write of a matching file
 * to the budget and charges what it wrote. DbfNoteShrink refunds cut bytes in FullDevice mode. In
 * Kill mode every written byte counts, and a write cut short ends the process.
 */
#include "dbf/io/DBFWriteLimit.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

struct TWriteLimit {
    std::mutex Lock;
    bool Loaded = false;
    int64_t Left = -1;
    std::string Suffix;
    TDBFLimitAction Action = TDBFLimitAction::FullDevice;
};

// A function-local static, built on first call with thread-safe initialisation.
TWriteLimit& Limit() {
    static TWriteLimit limit;
    return limit;
}

// Under the lock: the environment is read once, unless a test set a limit first.
void LoadFromEnvironment(TWriteLimit& l) {
    if (l.Loaded) return;
    l.Loaded = true;
    const char* text = std::getenv("VELMORA_DBF_WRITE_LIMIT");
    if (!text || !*text) return;
    char* end = nullptr;
    long long bytes = std::strtoll(text, &end, 10);
    // Text without leading digits leaves no limit, and so does a negative number, since Applies
    // ignores Left below 0; "100,.FPT" sets 100 with suffix ".FPT", and other text after the
    // digits is ignored.
    if (end == text) return;
    l.Left = bytes;
    if (*end == ',') l.Suffix = end + 1;
}

bool Applies(const TWriteLimit& l, const std::string& fileName) {
    if (l.Left < 0) return false;
    if (l.Suffix.empty()) return true;
    // The suffix is matched at the name's end ignoring case, so "t.fpt" matches ".FPT".
    return fileName.size() >= l.Suffix.size() &&
           strcasecmp(fileName.c_str() + fileName.size() - l.Suffix.size(), l.Suffix.c_str()) == 0;
}

} // namespace

void SetDBFWriteLimit(int64_t bytes, const std::string& fileSuffix, TDBFLimitAction action) {
    TWriteLimit& l = Limit();
    std::lock_guard<std::mutex> lock(l.Lock);
    l.Loaded = true;
    // Every negative value becomes -1, and Loaded stops the environment from ever replacing an
    // explicit setting.
    l.Left = bytes < 0 ? -1 : bytes;
    l.Suffix = fileSuffix;
    l.Action = action;
}

int64_t DBFWriteLimitLeft() {
    TWriteLimit& l = Limit();
    std::lock_guard<std::mutex> lock(l.Lock);
    LoadFromEnvironment(l);
    return l.Left;
}

size_t DbfWriteFully(int fd, const std::string& fileName, int64_t position, const void* data, size_t count,
                     int& error) {
    error = 0;
    size_t allowed = count;
    TWriteLimit& l = Limit();
    std::unique_lock<std::mutex> lock(l.Lock);
    LoadFromEnvironment(l);
    const bool limited = Applies(l, fileName);
    int64_t sizeBefore = 0;
    const bool kill = limited && l.Action == TDBFLimitAction::Kill;
    if (kill) {
        // Kill mode caps the write at what is left: with Left 5 and count 8, 5 bytes go out and
        // the process is then killed.
        if (static_cast<int64_t>(count) > l.Left) allowed = static_cast<size_t>(l.Left);
    } else if (limited) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) sizeBefore = st.st_size;
        int64_t end = position + static_cast<int64_t>(count);
        // Only growth past the current end is charged: size 100, Left 10, a write of 20 at 95
        // would grow the file by 15, so allowed = clamp(100+10-95, 0, 20) = 15. If fstat fails,
        // sizeBefore stays 0 and the whole end counts.
        if (end - sizeBefore > l.Left)
            allowed = static_cast<size_t>(std::clamp<int64_t>(sizeBefore + l.Left - position, 0, count));
    } else {
        // Unlimited writes drop the lock at once; limited ones keep it through the write so two
        // writers cannot spend the same budget.
        lock.unlock();
    }
    size_t done = 0;
    auto* p = static_cast<const char*>(data);
    while (done < allowed) {
        ssize_t n = ::pwrite(fd, p + done, allowed - done, position + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that makes no progress is a full device.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (kill) {
        l.Left -= static_cast<int64_t>(done);
        if (done < count) ::raise(SIGKILL);
    } else if (limited) {
        int64_t grown = position + static_cast<int64_t>(done) - sizeBefore;
        // In the example, 10 bytes of growth make Left 0, and since the clipped write left error
        // 0, ENOSPC is set below.
        if (grown > 0) l.Left = std::max<int64_t>(0, l.Left - grown);
        if (done < count && error == 0) error = ENOSPC;
    }
    return done;
}

void DbfNoteShrink(const std::string& fileName, int64_t oldSize, int64_t newSize) {
    // Only a real shrink refunds; Kill-mode budgets count bytes written, so cutting a file gives
    // nothing back there.
    if (newSize >= oldSize) return;
    TWriteLimit& l = Limit();
    std::lock_guard<std::mutex> lock(l.Lock);
    LoadFromEnvironment(l);
    if (Applies(l, fileName) && l.Action == TDBFLimitAction::FullDevice) l.Left += oldSize - newSize;
}

} // namespace velmora
