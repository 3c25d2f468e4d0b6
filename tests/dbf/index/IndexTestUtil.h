#pragma once
// Helpers shared by the index file tests.
#include "../table/DBFTestUtil.h"

#include "dbf/index/CDXFile.h"
#include "dbf/index/IndexExpression.h"
#include "dbf/index/IndexTree.h"
#include "dbf/index/MDXFile.h"

#include <set>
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

// The rule a reader trusting the index flag relies on: every live record
// of the open table is in every tag, under its key and record number (found
// by walking the tags here, not through the table's searches). Returns the
// (tag, record) pairs checked; a miss is a test failure.
inline size_t ExpectTagsHoldLiveRecords(TDBFDBase& t) {
    TDBFIndexTree& idx = Tree(t);
    size_t checked = 0;
    for (int tag = 0; tag < idx.GetIndexCount(); ++tag) {
        std::set<std::pair<std::string, uint32_t>> walked;
        std::set<std::string> keys;
        idx.WalkTag(tag, [&](const std::string& k, uint32_t r) {
            walked.emplace(k, r);
            keys.insert(k);
        });
        const TDBFExpressionValue e = idx.GetIndexExpression(tag);
        for (int r = 0; r < t.GetRecordCount(); ++r) {
            t.SetRecno(r);
            if (!t.ReadRecord()) {
                ADD_FAILURE() << "record " << r + 1 << " of " << t.FileName() << " cannot be read";
                return checked;
            }
            if (t.GetRecordDeleted()) continue;
            std::string key;
            bool keyed = false;
            if (e.FieldNo >= 0) {
                keyed = t.GetIndexKeyData(t.GetFieldValue(e.FieldNo), e.FieldNo, key, tag);
            } else {
                TVirtualValue text;
                text.ValueType = vtBlob;
                text.Text = JoinedKeyText(e, t);
                keyed = idx.BuildKey(text, -1, key, tag);
            }
            if (!keyed) continue;
            // A unique tag keeps the first record of each key only.
            bool held = idx.GetIndexIsUnique(tag) ? keys.count(key) > 0 : walked.count({key, r + 1}) > 0;
            if (!held) {
                ADD_FAILURE() << "tag " << idx.GetIndexName(tag) << " of " << idx.FileName()
                              << " misses record " << r + 1 << " of " << t.GetRecordCount();
                return checked;
            }
            ++checked;
        }
    }
    return checked;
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
