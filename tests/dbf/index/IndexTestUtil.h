#pragma once
// Helpers shared by the index file tests.
#include "../table/DBFTestUtil.h"

#include "dbf/index/CDXFile.h"
#include "dbf/index/IndexTree.h"
#include "dbf/index/MDXFile.h"

#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

// A table with a one-column primary key named like the constraint.
inline TTableMembers KeyedTable(const std::string& col, const std::string& type, int length,
                                const std::string& pk, int scale = -1) {
    TTableMembers m;
    m.Add(col, type, length, scale, true);
    TConstraintInfo c;
    c.ConstraintType = ctPrimaryKey;
    c.ConstraintName = pk;
    c.Columns.push_back({0, false});
    m.Constraints.push_back(c);
    return m;
}

inline TDBFIndexTree& Tree(TDBFDBase& t) {
    auto* tree = dynamic_cast<TDBFIndexTree*>(t.IndexFile());
    if (!tree) throw std::runtime_error("table has no index file");
    return *tree;
}

// Every (key, record number) of a tag in index order.
inline std::vector<std::pair<std::string, uint32_t>> Walk(TDBFIndexTree& idx, int tag) {
    std::vector<std::pair<std::string, uint32_t>> out;
    idx.WalkTag(tag, [&](const std::string& k, uint32_t r) { out.emplace_back(k, r); });
    return out;
}

// A zero-filled image with byte runs placed at offsets.
struct Image {
    std::string Bytes;
    explicit Image(size_t size) : Bytes(size, '\0') {}
    Image& At(size_t offset, const std::string& bytes) {
        Bytes.replace(offset, bytes.size(), bytes);
        return *this;
    }
};

inline std::string Hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
        out += ' ';
    }
    return out;
}

} // namespace velmora::test
