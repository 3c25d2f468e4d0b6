// Arbitrary statement text through the DBF-only parser: it either
// recognises a statement, declines it, or raises the parser's message.
#include "dbf/sql/DBFSqlParser.h"
#include "platform/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string sql(reinterpret_cast<const char*>(data), size);
    velmora::TDBFStatement stmt;
    try {
        if (velmora::ParseDBFStatement(sql, stmt) && stmt.Action == velmora::taCreate) {
            // Every constraint column must name a parsed column.
            for (const auto& c : stmt.Members.Constraints)
                for (const auto& ic : c.Columns)
                    if (ic.ColumnIndex < 0 || ic.ColumnIndex >= static_cast<int>(stmt.Members.Columns.size()))
                        __builtin_trap();
        }
    } catch (const velmora::Exception&) {
        // a malformed DBF-only statement
    }
    return 0;
}
