/*
 * Out-of-line bodies of the reader classes: description texts that chain down through wrapped
 * readers, parsing and bounds checking of column positions, and the row window's record count.
 */
#include "engine/DataReader.h"

#include "platform/Exception.h"

#include <algorithm>
#include <charconv>

namespace velmora {

std::string TDataReader::GetDescription() const {
    return "DataReader class " + ClassName() + "\r\n Desc: " + GetSourceText();
}

std::string TFilterDataReader::GetDescription() const {
    return "FilterDataReader class " + ClassName() + "\r\n " + FInner->GetDescription();
}

std::vector<int> TPartColumnDataReader::ParseColumns(const std::vector<std::string>& texts) {
    std::vector<int> out;
    out.reserve(texts.size());
    for (const std::string& t : texts) {
        int v = 0;
        // Empty text, a trailing character such as "3x", or a negative value all throw, so one bad
        // entry rejects the whole list.
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || p != t.data() + t.size() || v < 0)
            throw Exception("'" + t + "' is not a valid column position");
        out.push_back(v);
    }
    return out;
}

int TPartColumnDataReader::Map(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= FColumns.size())
        throw Exception("Column index " + std::to_string(i) + " out of range");
    return FColumns[static_cast<size_t>(i)];
}

long long TPartRowDataReader::GetRecordCount() const {
    long long inner = FInner->GetRecordCount();
    if (inner < 0) return -1;
    // Example: an inner count of 10 with start row 4 gives 7 rows (4 to 10), MaxRows 5 cuts that
    // to 5, and start row 20 gives -9, clamped to 0.
    long long n = inner + 1 - FStartRow;
    if (FMaxRows >= 0) n = std::min<long long>(n, FMaxRows);
    return std::max<long long>(n, 0);
}

} // namespace velmora
