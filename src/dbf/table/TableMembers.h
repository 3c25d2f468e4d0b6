#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// A column to create. DataType is one of the type names "CHAR", "NUMERIC",
// "DATE", "LOGICAL", "MEMO", "INTEGER", ... (case-insensitive).
struct TColumnInfo {
    std::string Name;
    std::string DataType;
    uint8_t IsAutoIncrement = 0;
    std::string DefaultValue;
    int32_t Length = -1; // -1: not given
    int32_t Scale = -1;  // -1: not given
    uint8_t NotNull = 0;
};

struct TIndexColumnInfo {
    int ColumnIndex = 0;
    bool Descending = false;
};

enum : uint8_t { ctPrimaryKey = 0, ctUnique = 1, ctCheck = 2, ctForeignKey = 3 };

struct TConstraintInfo {
    uint8_t ConstraintType = ctPrimaryKey;
    std::string ConstraintName;
    std::vector<TIndexColumnInfo> Columns;
};

struct TTableMembers {
    std::vector<TColumnInfo> Columns;
    std::vector<TConstraintInfo> Constraints;

    // Builder used by callers that assemble a table by hand.
    TTableMembers& Add(std::string name, std::string dataType, int32_t length = -1, int32_t scale = -1,
                       bool notNull = false, bool autoIncrement = false) {
        TColumnInfo c;
        c.Name = std::move(name);
        c.DataType = std::move(dataType);
        c.Length = length;
        c.Scale = scale;
        c.NotNull = notNull ? 1 : 0;
        c.IsAutoIncrement = autoIncrement ? 1 : 0;
        Columns.push_back(std::move(c));
        return *this;
    }
};

} // namespace velmora
