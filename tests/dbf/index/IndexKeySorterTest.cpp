// The key sorter hands every entry back in tag order (equal keys by record
// number), whether its runs stay in memory or spill to its file: keys by
// their bytes, text keys that end at a zero byte anywhere (within the first
// eight bytes, which sort by number, or after them), and keys sorted only
// through the tag's comparison.
#include "IndexTestUtil.h"

#include "dbf/index/IndexKeySorter.h"

#include <algorithm>
#include <cstring>
#include <random>

using namespace velmora;
using namespace velmora::test;

namespace {

using Entry = std::pair<std::string, uint32_t>;

int ReferenceCompare(TKeyOrder order, const std::string& a, const std::string& b) {
    if (order == TKeyOrder::Text) {
        for (size_t i = 0; i < a.size(); ++i) {
            auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
            if (x != y) return x < y ? -1 : 1;
            if (x == 0) return 0;
        }
        return 0;
    }
    // Bytes; the comparison-only case sorts by the bytes read backwards.
    if (order == TKeyOrder::Bytes) return std::memcmp(a.data(), b.data(), a.size()) < 0 ? -1 : a == b ? 0 : 1;
    std::string ra(a.rbegin(), a.rend()), rb(b.rbegin(), b.rend());
    return ra < rb ? -1 : ra == rb ? 0 : 1;
}

class IndexKeySorterTest : public DbfTest {};

TEST_F(IndexKeySorterTest, EntriesComeBackInTagOrder) {
    struct Case {
        TKeyOrder Order;
        size_t KeyLength;
    };
    // Few byte values, zero among them: shared heads, equal keys and text
    // keys ending at every position.
    const char alphabet[] = {'\0', '\x01', 'A', 'B', '\x80', '\xFF'};
    for (const Case& c : {Case{TKeyOrder::Text, 3}, Case{TKeyOrder::Text, 8}, Case{TKeyOrder::Text, 12},
                          Case{TKeyOrder::Bytes, 5}, Case{TKeyOrder::Bytes, 8}, Case{TKeyOrder::Bytes, 12},
                          Case{TKeyOrder::Compare, 6}}) {
        for (size_t budget : {size_t(64) << 10, size_t(16) << 20}) {
            SCOPED_TRACE("order " + std::to_string(static_cast<int>(c.Order)) + ", key length " +
                         std::to_string(c.KeyLength) + ", budget " + std::to_string(budget));
            std::mt19937 rng(static_cast<unsigned>(c.KeyLength * 7 + budget));
            std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1);
            std::uniform_int_distribution<int> heads(0, 3);
            std::vector<Entry> entries;
            TIndexKeySorter sorter(
                c.KeyLength, budget, Dir, c.Order,
                [&](const std::string& a, const std::string& b) { return ReferenceCompare(c.Order, a, b); });
            for (uint32_t r = 1; r <= 20000; ++r) {
                std::string key(c.KeyLength, 'A');
                // A shared head of 0..3 bytes, then bytes at random.
                for (size_t i = static_cast<size_t>(heads(rng)); i < c.KeyLength; ++i)
                    key[i] = alphabet[pick(rng)];
                entries.emplace_back(key, r);
                sorter.Add(key, r);
            }
            if (budget < (1 << 20)) {
                EXPECT_GT(sorter.Runs(), 1u);
            }
            std::vector<Entry> out;
            sorter.Finish([&](const std::string& key, uint32_t r) { out.emplace_back(key, r); });
            std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
                return ReferenceCompare(c.Order, a.first, b.first) < 0;
            });
            ASSERT_EQ(out.size(), entries.size());
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], entries[i]) << "entry " << i;
        }
    }
}

} // namespace
