#pragma once
#include "dac/DacTypes.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace velmora {

// An in-memory result: named, typed columns and rows of values. Providers
// answer metadata requests with it; TDacMetaData presents it as a data set.
class TDacMetaTable {
public:
    struct TColumn {
        std::string Name;
        TFieldType DataType = ftString;
    };

    void AddColumn(const std::string& name, TFieldType type = ftString);
    // Columns "A", "B" ... all of one type.
    void AddColumns(std::initializer_list<const char*> names, TFieldType type = ftString);
    int ColumnIndex(std::string_view name) const; // -1 when absent, ignores case
    const std::vector<TColumn>& Columns() const { return FColumns; }

    // One value per column (missing trailing values are null).
    void AddRow(std::vector<TDacValue> values);
    const std::vector<std::vector<TDacValue>>& Rows() const { return FRows; }
    std::vector<std::vector<TDacValue>>& Rows() { return FRows; }

private:
    std::vector<TColumn> FColumns;
    std::vector<std::vector<TDacValue>> FRows;
};

// Restriction matching as every provider does it: compare after trimming,
// ignoring case; an empty restriction matches everything.
bool MatchesRestriction(const std::string& restriction, const std::string& value);

// Metadata kinds and their result columns. A provider may add columns but
// keeps these names.
namespace DacMeta {
inline constexpr const char* MetaDataKinds = "MetaDataKinds";
inline constexpr const char* Restrictions = "Restrictions";
inline constexpr const char* Tables = "Tables";
inline constexpr const char* Columns = "Columns";
inline constexpr const char* Indexes = "Indexes";
inline constexpr const char* IndexColumns = "IndexColumns";
inline constexpr const char* SpecialColumns = "SpecialColumns";
inline constexpr const char* Constraints = "Constraints";
inline constexpr const char* ConstraintColumns = "ConstraintColumns";

// Empty tables with the standard columns of each kind:
// MetaDataKinds: METADATA_NAME, NUMBER_OF_RESTRICTIONS
// Restrictions: METADATA_NAME, RESTRICTION_NAME, RESTRICTION_NUMBER
// Tables: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
// Columns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, POSITION, DATA_TYPE,
//          DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, DEFAULT_VALUE
// Indexes: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME, UNIQUE
// IndexColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME,
//               COLUMN_NAME, COLUMN_POSITION, SORT_ORDER
// SpecialColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION
// Raises EDacError "Unsupported metadata kind" for any other kind.
TDacMetaTable NewMetaTable(const std::string& kind);
// The restriction names of a kind, in order.
std::vector<std::string> RestrictionNames(const std::string& kind);
// Rows of "MetaDataKinds" and "Restrictions" for the given list of kinds.
TDacMetaTable MetaDataKindsTable(const std::vector<std::string>& kinds);
TDacMetaTable RestrictionsTable(const std::vector<std::string>& kinds);
} // namespace DacMeta

} // namespace velmora
