#include "dac/access/AccessPageStream.h"

#include <mdbtools.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// libmdb reads the same few pages again and again (a data page, then the
// long-value page of each memo on it, then the data page again); the last
// decrypted pages are kept so that each is decrypted once while in use.
const size_t kCachedPages = 16;
// A table is mostly read page after page: a miss that follows the one before
// reads and decrypts this many pages at once (RC4 decrypts several pages
// faster together than one by one).
const size_t kReadAhead = 4;

struct TCachedPage {
    uint32_t Page = 0;
    uint64_t Used = 0; // 0: empty
    std::vector<unsigned char> Bytes;
};

struct TCookie {
    TAccessPageSource Source;
    size_t PageSize = 0;
    std::unique_ptr<TAccessPageDecryptor> Pages;
    int64_t Pos = 0;
    uint64_t Clock = 0;
    TCachedPage Cache[kCachedPages];
    int64_t LastMiss = -1;
    std::vector<unsigned char> Batch;
};

// The raw bytes of page `page`, zero-filled past the end of the file.
bool ReadRawPage(TCookie& c, uint32_t page, unsigned char* out) {
    int64_t start = int64_t(page) * int64_t(c.PageSize);
    size_t have = size_t(std::min<int64_t>(int64_t(c.PageSize), c.Source.Size - start));
    if (c.Source.Bytes) {
        std::memcpy(out, c.Source.Bytes + start, have);
    } else {
        for (size_t done = 0; done < have;) {
            ssize_t n = pread(c.Source.Fd, out + done, have - done, off_t(start + int64_t(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO; // the file shrank under us
                return false;
            }
            done += size_t(n);
        }
    }
    std::memset(out + have, 0, c.PageSize - have);
    return true;
}

TCachedPage* CachedPage(TCookie& c, uint32_t page) {
    for (auto& e : c.Cache)
        if (e.Used && e.Page == page) return &e;
    return nullptr;
}

TCachedPage* LeastRecentSlot(TCookie& c) {
    TCachedPage* slot = &c.Cache[0];
    for (auto& e : c.Cache)
        if (e.Used < slot->Used) slot = &e;
    return slot;
}

// The decrypted page `page`, from the cache or read and decrypted (with the
// pages after it when reading goes page after page) into the least recently
// used slots; nullptr when it cannot be read.
const unsigned char* DecryptedPage(TCookie& c, uint32_t page) {
    if (TCachedPage* hit = CachedPage(c, page)) {
        hit->Used = ++c.Clock;
        return hit->Bytes.data();
    }
    int64_t pagesInFile = (c.Source.Size + int64_t(c.PageSize) - 1) / int64_t(c.PageSize);
    size_t count = 1;
    if (page != 0 && int64_t(page) == c.LastMiss + 1)
        while (count < kReadAhead && int64_t(page + count) < pagesInFile &&
               !CachedPage(c, page + uint32_t(count)))
            ++count;
    c.LastMiss = int64_t(page + count - 1);
    c.Batch.resize(count * c.PageSize);
    for (size_t k = 0; k < count; ++k) {
        if (!ReadRawPage(c, page + uint32_t(k), c.Batch.data() + k * c.PageSize)) {
            if (k == 0) return nullptr;
            count = k; // the pages read ahead are not needed yet
            break;
        }
    }
    if (page != 0) {
        // Nothing may be thrown through the C library's fread.
        try {
            c.Pages->DecryptPages(page, count, c.Batch.data(), c.PageSize);
        } catch (...) {
            errno = ENOMEM;
            return nullptr;
        }
    }
    // The page asked for goes in last, as the most recently used.
    TCachedPage* slot = nullptr;
    for (size_t k = count; k-- > 0;) {
        slot = LeastRecentSlot(c);
        const unsigned char* bytes = c.Batch.data() + k * c.PageSize;
        slot->Bytes.assign(bytes, bytes + c.PageSize);
        slot->Page = page + uint32_t(k);
        slot->Used = ++c.Clock;
    }
    return slot->Bytes.data();
}

ssize_t CookieRead(void* cookie, char* buf, size_t size) {
    auto& c = *static_cast<TCookie*>(cookie);
    if (c.Pos >= c.Source.Size) return 0;
    size_t want = size_t(std::min<int64_t>(int64_t(size), c.Source.Size - c.Pos));
    size_t done = 0;
    while (done < want) {
        int64_t at = c.Pos + int64_t(done);
        size_t offset = size_t(at % int64_t(c.PageSize));
        size_t take = std::min(c.PageSize - offset, want - done);
        const unsigned char* page = DecryptedPage(c, uint32_t(at / int64_t(c.PageSize)));
        if (!page) {
            if (done > 0) break;
            return -1;
        }
        std::memcpy(buf + done, page + offset, take);
        done += take;
    }
    c.Pos += int64_t(done);
    return ssize_t(done);
}

int CookieSeek(void* cookie, off64_t* offset, int whence) {
    auto& c = *static_cast<TCookie*>(cookie);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? c.Pos : c.Source.Size;
    int64_t to = base + int64_t(*offset);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) to = -1;
    if (to < 0) {
        errno = EINVAL;
        return -1;
    }
    c.Pos = to;
    *offset = to;
    return 0;
}

int CookieClose(void* cookie) {
    auto* c = static_cast<TCookie*>(cookie);
    if (c->Source.Fd >= 0) close(c->Source.Fd);
    delete c;
    return 0;
}

} // namespace

void* OpenDecryptingHandle(const std::string& page0, TAccessPageSource source, size_t pageSize,
                           std::unique_ptr<TAccessPageDecryptor> pages) {
    auto* cookie = new TCookie{source, pageSize, std::move(pages), 0, 0, {}, -1, {}};
    cookie_io_functions_t io{CookieRead, nullptr, CookieSeek, CookieClose};
    FILE* stream = fopencookie(cookie, "r", io);
    if (!stream) {
        CookieClose(cookie);
        return nullptr;
    }
    // Cookie streams read through the buffer even when unbuffered (one byte
    // at a time then); a buffer of one page makes each page one aligned read.
    setvbuf(stream, nullptr, _IOFBF, pageSize);
    std::string head = page0;
    MdbHandle* mdb = mdb_open_buffer(head.data(), head.size(), MDB_NOFLAGS);
    if (!mdb) {
        fclose(stream);
        return nullptr;
    }
    fclose(mdb->f->stream); // over `head`, which goes out of scope
    mdb->f->stream = stream;
    mdb->f->db_key = 0;
    return mdb;
}

} // namespace velmora
