#include "dbf/index/IndexKeySorter.h"

#include "dbf/index/IndexBuildProgress.h"

#include "dbf/io/DBFError.h"
#include "dbf/io/DBFWriteLimit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

// An unnamed file in the folder (removed by the system when closed, also
// after a crash); a named one removed at once where the file system cannot.
int OpenSpillFile(const std::string& folder) {
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string name = folder + "/.velmora-sort-XXXXXX";
    fd = ::mkstemp(name.data());
    if (fd < 0) DbfRaise("Cannot create a sort file in %s: %s", folder.c_str(), strerror(errno));
    ::unlink(name.c_str());
    return fd;
}

void WriteAll(int fd, const std::string& folder, uint64_t offset, const char* data, size_t count) {
    int err = 0;
    size_t done = DbfWriteFully(fd, folder + "/sort file", static_cast<int64_t>(offset), data, count, err);
    if (done < count)
        throw EDBFWriteError(DbfFormat("Cannot write the sort file in %s: %s", folder.c_str(), strerror(err)),
                             static_cast<int64_t>(done), err);
}

size_t ReadSome(int fd, uint64_t offset, char* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, data + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) DbfRaise("Cannot read the sort file: %s", strerror(errno));
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (done != count) DbfRaise("The sort file ends early");
    return done;
}

uint32_t RecNoAt(const char* entry, size_t keyLength) {
    uint32_t r;
    std::memcpy(&r, entry + keyLength, 4);
    return r;
}

} // namespace

TIndexKeySorter::TIndexKeySorter(size_t keyLength, size_t memoryBudget, std::string spillFolder,
                                 TKeyOrder order, TCompare compare)
    : FKeyLength(keyLength), FBudget(std::max<size_t>(memoryBudget, 64 * 1024)),
      FFolder(std::move(spillFolder)), FCompare(std::move(compare)), FOrderKind(order) {}

TIndexKeySorter::~TIndexKeySorter() {
    if (FSpill < 0) return;
    ::close(FSpill);
    DbfNoteShrink(FFolder + "/sort file", static_cast<int64_t>(FSpillEnd), 0);
}

void TIndexKeySorter::CloseSpill() {
    // Giving back the space of a large sort file takes the system a while:
    // it is cut from the end in steps, with progress told between them.
    constexpr uint64_t kStep = 8 << 20;
    for (uint64_t end = FSpillEnd; end > kStep;) {
        end -= kStep;
        if (::ftruncate(FSpill, static_cast<off_t>(end)) != 0) break;
        IndexBuildTick(kIndexBuildTickKeys);
    }
    ::close(FSpill);
    DbfNoteShrink(FFolder + "/sort file", static_cast<int64_t>(FSpillEnd), 0);
    FSpill = -1;
    FRuns.clear();
    FSpillEnd = 0;
}

int TIndexKeySorter::CompareEntries(const char* a, const char* b) const {
    int c = 0;
    if (FOrderKind == TKeyOrder::Bytes) {
        c = std::memcmp(a, b, FKeyLength);
    } else if (FOrderKind == TKeyOrder::Text) {
        for (size_t i = 0; i < FKeyLength; ++i) {
            auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
            if (x != y) {
                c = x < y ? -1 : 1;
                break;
            }
            if (x == 0) break;
        }
    } else {
        FScratchA.assign(a, FKeyLength);
        FScratchB.assign(b, FKeyLength);
        c = FCompare(FScratchA, FScratchB);
    }
    if (c != 0) return c;
    uint32_t ra = RecNoAt(a, FKeyLength), rb = RecNoAt(b, FKeyLength);
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

void TIndexKeySorter::Add(std::string_view key, uint32_t recNo) {
    if (key.size() != FKeyLength)
        throw EDBFAssertion(
            DbfFormat("Key of %zu bytes for a tag with %zu-byte keys", key.size(), FKeyLength));
    // Entry bytes plus their place in the order (twice, while it is sorted).
    if (FBuffer.size() + EntrySize() + (FBuffer.size() / EntrySize() + 1) * 2 * sizeof(TSortItem) > FBudget)
        SpillBuffer();
    // The room of a whole run at once (taken up page by page as it fills):
    // a growing buffer would hold its old and new copy while it moves.
    if (FBuffer.empty()) FBuffer.reserve(FBudget / (EntrySize() + 2 * sizeof(TSortItem)) * EntrySize());
    FBuffer.append(key);
    FBuffer.append(reinterpret_cast<const char*>(&recNo), 4);
    ++FCount;
    // Keys that come in order (an ascending load) need no sort.
    const size_t size = EntrySize();
    if (FInOrder && FBuffer.size() > size &&
        CompareEntries(FBuffer.data() + FBuffer.size() - 2 * size, FBuffer.data() + FBuffer.size() - size) >
            0)
        FInOrder = false;
}

uint64_t TIndexKeySorter::PrefixOf(const char* key) const {
    if (FOrderKind == TKeyOrder::Compare) return 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (FKeyLength >= 8) {
            uint64_t w;
            std::memcpy(&w, key, 8);
            if (FOrderKind == TKeyOrder::Text) {
                // A text key ends at a zero byte: the lowest byte flagged
                // here is the first zero (higher flags may be false ones).
                const uint64_t zero = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
                if (zero != 0) {
                    const int bytes = std::countr_zero(zero) / 8;
                    w = bytes == 0 ? 0 : w & (~uint64_t(0) >> (64 - 8 * bytes));
                }
            }
            return __builtin_bswap64(w);
        }
    }
    uint64_t p = 0;
    for (size_t i = 0; i < 8 && i < FKeyLength; ++i) {
        auto b = static_cast<uint8_t>(key[i]);
        if (b == 0 && FOrderKind == TKeyOrder::Text) break; // a text key ends at a zero byte
        p |= uint64_t(b) << (56 - 8 * i);
    }
    return p;
}

void TIndexKeySorter::SortBuffer() {
    const size_t n = FBuffer.size() / EntrySize();
    FOrder.resize(n);
    const char* base = FBuffer.data();
    const size_t size = EntrySize();
    // Within Finish the sort is part of an index build, and lets its
    // progress hook know how it goes: every pass over the entries in blocks.
    constexpr size_t kBlock = 1 << 16;
    auto blocks = [&](auto&& each) {
        for (size_t b = 0; b < n; b += kBlock) {
            const size_t end = std::min(n, b + kBlock);
            for (size_t i = b; i < end; ++i)
                each(i);
            if (FTicking) IndexBuildTick(static_cast<unsigned>(end - b));
        }
    };
    blocks([&](size_t i) {
        FOrder[i] = {FInOrder ? 0 : PrefixOf(base + i * size), static_cast<uint32_t>(i)};
    });
    if (FInOrder) return;
    unsigned compares = 0;
    auto less = [&](const TSortItem& x, const TSortItem& y) {
        if (FTicking && ++compares == kIndexBuildTickKeys) {
            IndexBuildTick(compares);
            compares = 0;
        }
        if (x.Prefix != y.Prefix) return x.Prefix < y.Prefix;
        return CompareEntries(base + size_t(x.Entry) * size, base + size_t(y.Entry) * size) < 0;
    };
    if (FOrderKind == TKeyOrder::Compare) {
        std::sort(FOrder.begin(), FOrder.end(), less);
        return;
    }
    // By the prefixes, a byte at a time from the last (bytes that are the
    // same in every key skipped), then runs of equal prefixes by whole keys.
    // One pass counts every byte position.
    std::array<std::array<uint32_t, 256>, 8> counts{};
    blocks([&](size_t i) {
        const uint64_t p = FOrder[i].Prefix;
        for (int k = 0; k < 8; ++k)
            ++counts[k][(p >> (8 * k)) & 0xFF];
    });
    std::vector<TSortItem>& moved = FMoved;
    moved.resize(n);
    for (int k = 0; k < 8; ++k) {
        const int shift = 8 * k;
        if (n == 0 || counts[k][(FOrder[0].Prefix >> shift) & 0xFF] == n) continue;
        size_t at[256];
        size_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            at[b] = sum;
            sum += counts[k][b];
        }
        blocks([&](size_t i) { moved[at[(FOrder[i].Prefix >> shift) & 0xFF]++] = FOrder[i]; });
        FOrder.swap(moved);
    }
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && FOrder[j].Prefix == FOrder[i].Prefix)
            ++j;
        if (j - i > 1) std::sort(FOrder.begin() + long(i), FOrder.begin() + long(j), less);
        if (FTicking) IndexBuildTick(static_cast<unsigned>(j - i));
        i = j;
    }
}

void TIndexKeySorter::SpillBuffer() {
    if (FBuffer.empty()) return;
    if (FSpill < 0) FSpill = OpenSpillFile(FFolder);
    SortBuffer();
    std::string out;
    out.reserve(std::min<size_t>(FBuffer.size(), 1 << 20));
    const size_t size = EntrySize();
    TRun run{FSpillEnd, FOrder.size()};
    size_t written = 0;
    for (size_t k = 0; k < FOrder.size(); ++k) {
        if (k + 16 < FOrder.size()) __builtin_prefetch(FBuffer.data() + size_t(FOrder[k + 16].Entry) * size);
        out.append(FBuffer, size_t(FOrder[k].Entry) * size, size);
        if (out.size() >= (1 << 20)) {
            WriteAll(FSpill, FFolder, FSpillEnd, out.data(), out.size());
            FSpillEnd += out.size();
            out.clear();
            if (FTicking) IndexBuildTick(static_cast<unsigned>(k + 1 - written));
            written = k + 1;
        }
    }
    WriteAll(FSpill, FFolder, FSpillEnd, out.data(), out.size());
    FSpillEnd += out.size();
    FRuns.push_back(run);
    FInOrder = true;
    // The room stays for the next run; Finish lets it go.
    FBuffer.clear();
    FOrder.clear();
}

void TIndexKeySorter::Finish(const TVisit& visit) {
    FTicking = true;
    struct TTicking {
        bool& On;
        ~TTicking() { On = false; }
    } ticking{FTicking};
    const size_t size = EntrySize();
    std::string key;
    if (FRuns.empty()) {
        SortBuffer();
        for (size_t k = 0; k < FOrder.size(); ++k) {
            // The entries are visited out of their buffer order: fetch ahead.
            if (k + 16 < FOrder.size())
                __builtin_prefetch(FBuffer.data() + size_t(FOrder[k + 16].Entry) * size);
            const char* e = FBuffer.data() + static_cast<size_t>(FOrder[k].Entry) * size;
            key.assign(e, FKeyLength);
            visit(key, RecNoAt(e, FKeyLength));
        }
    } else {
        SpillBuffer();
        // A k-way merge, each run read through its own share of the budget,
        // a megabyte at most: the tags being built need the memory now.
        struct TCursor {
            uint64_t Next = 0, Left = 0; // file offset and entries not yet read
            std::string Buffer;
            size_t At = 0;
        };
        std::vector<TCursor> cursors(FRuns.size());
        const size_t share =
            std::max<size_t>(size, std::min<size_t>(FBudget / FRuns.size(), 1 << 20) / size * size);
        auto refill = [&](TCursor& c) {
            size_t entries = static_cast<size_t>(std::min<uint64_t>(c.Left, share / size));
            c.Buffer.resize(entries * size);
            ReadSome(FSpill, c.Next, c.Buffer.data(), c.Buffer.size());
            c.Next += c.Buffer.size();
            c.Left -= entries;
            c.At = 0;
            IndexBuildTick(static_cast<unsigned>(entries));
        };
        // A heap of the runs by their next entry, its first eight key bytes
        // alongside, which settle most comparisons.
        struct THead {
            uint64_t Prefix;
            uint32_t Run;
        };
        auto at = [&](const THead& h) { return cursors[h.Run].Buffer.data() + cursors[h.Run].At; };
        auto before = [&](const THead& x, const THead& y) {
            if (x.Prefix != y.Prefix) return x.Prefix < y.Prefix;
            return CompareEntries(at(x), at(y)) < 0;
        };
        std::vector<THead> heap;
        auto siftDown = [&](size_t i) {
            const size_t n = heap.size();
            const THead h = heap[i];
            for (;;) {
                size_t c = 2 * i + 1;
                if (c >= n) break;
                if (c + 1 < n && before(heap[c + 1], heap[c])) ++c;
                if (!before(heap[c], h)) break;
                heap[i] = heap[c];
                i = c;
            }
            heap[i] = h;
        };
        for (size_t r = 0; r < FRuns.size(); ++r) {
            cursors[r].Next = FRuns[r].Offset;
            cursors[r].Left = FRuns[r].Entries;
            refill(cursors[r]);
            if (!cursors[r].Buffer.empty())
                heap.push_back({PrefixOf(cursors[r].Buffer.data()), static_cast<uint32_t>(r)});
        }
        for (size_t i = heap.size() / 2; i-- > 0;)
            siftDown(i);
        while (!heap.empty()) {
            THead& top = heap[0];
            TCursor& c = cursors[top.Run];
            const char* e = c.Buffer.data() + c.At;
            key.assign(e, FKeyLength);
            visit(key, RecNoAt(e, FKeyLength));
            c.At += size;
            if (c.At >= c.Buffer.size()) {
                if (c.Left == 0) {
                    top = heap.back();
                    heap.pop_back();
                    if (!heap.empty()) siftDown(0);
                    continue;
                }
                refill(c);
            }
            top.Prefix = PrefixOf(c.Buffer.data() + c.At);
            siftDown(0);
        }
        CloseSpill();
    }
    FBuffer.clear();
    FBuffer.shrink_to_fit();
    FOrder.clear();
    FOrder.shrink_to_fit();
    FMoved.clear();
    FMoved.shrink_to_fit();
    FInOrder = true;
    FCount = 0;
}

} // namespace velmora
