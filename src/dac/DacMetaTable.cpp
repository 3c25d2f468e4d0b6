/*
 * Holds the in-memory column-and-row store used for metadata results, together with a fixed
 * catalogue of metadata kinds. A private list maps each kind name to its standard columns,
 * restriction names and column types. NewMetaTable builds empty tables from that list, and
 * RestrictionNames reads its restrictions. MetaDataKindsTable and RestrictionsTable turn a list of
 * kind names into rows that describe those kinds. Kind names are compared without regard to case
 * throughout.
 */
#include "dac/DacMetaTable.h"

#include "core/TextUtils.h"

namespace velmora {

void TDacMetaTable::AddColumn(const std::string& name, TFieldType type) {
    FColumns.push_back({name, type});
}

void TDacMetaTable::AddColumns(std::initializer_list<const char*> names, TFieldType type) {
    for (const char* n : names)
        AddColumn(n, type);
}

// Linear scan; if two columns share a name ignoring case, the first one wins.
int TDacMetaTable::ColumnIndex(std::string_view name) const {
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (SameText(FColumns[i].Name, name)) return static_cast<int>(i);
    return -1;
}

// The row is padded with default values or cut down to the column count, so every stored row has
// exactly one value per column.
void TDacMetaTable::AddRow(std::vector<TDacValue> values) {
    values.resize(FColumns.size());
    FRows.push_back(std::move(values));
}

// Both sides are trimmed before the case-insensitive compare, so a restriction of " Users "
// matches "users", and a restriction that trims to empty matches any value.
bool MatchesRestriction(const std::string& restriction, const std::string& value) {
    std::string r = Trim(restriction);
    return r.empty() || SameText(r, Trim(value));
}

namespace DacMeta {

namespace {
// Types must be empty or have as many entries as Columns, because NewMetaTable indexes it by
// column position.
struct TKindDef {
    const char* Kind;
    std::vector<const char*> Columns;
    std::vector<const char*> Restrictions;
    std::vector<TFieldType> Types; // per column; empty = all ftString
};

const std::vector<TKindDef>& KindDefs() {
    // Built once, on first use; Tables has an empty Types list, so all four of its columns are
    // ftString.
    static const std::vector<TKindDef> defs = {
        {MetaDataKinds, {"METADATA_NAME", "NUMBER_OF_RESTRICTIONS"}, {}, {ftString, ftInteger}},
        {Restrictions,
         {"METADATA_NAME", "RESTRICTION_NAME", "RESTRICTION_NUMBER"},
         {"METADATA_NAME"},
         {ftString, ftString, ftInteger}},
        {Tables,
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
         {}},
        {Columns,
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "POSITION", "DATA_TYPE",
          "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"},
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME"},
         {ftString, ftString, ftString, ftString, ftInteger, ftString, ftInteger, ftInteger, ftInteger,
          ftInteger, ftString}},
        {Indexes,
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "INDEX_CATALOG", "INDEX_SCHEMA", "INDEX_NAME",
          "UNIQUE"},
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "INDEX_NAME"},
         {ftString, ftString, ftString, ftString, ftString, ftString, ftBoolean}},
        {IndexColumns,
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "INDEX_CATALOG", "INDEX_SCHEMA", "INDEX_NAME",
          "COLUMN_NAME", "COLUMN_POSITION", "SORT_ORDER"},
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "INDEX_NAME"},
         {ftString, ftString, ftString, ftString, ftString, ftString, ftString, ftInteger, ftString}},
        {SpecialColumns,
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "COLUMN_POSITION"},
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME"},
         {ftString, ftString, ftString, ftString, ftInteger}},
    };
    return defs;
}

// Returns a pointer into the static list, which stays valid for the program's life, or nullptr for
// an unknown kind.
const TKindDef* FindKind(const std::string& kind) {
    for (const auto& d : KindDefs())
        if (SameText(d.Kind, kind)) return &d;
    return nullptr;
}
} // namespace

TDacMetaTable NewMetaTable(const std::string& kind) {
    const TKindDef* d = FindKind(kind);
    if (!d) throw EDacError("Unsupported metadata kind");
    TDacMetaTable t;
    for (size_t i = 0; i < d->Columns.size(); ++i)
        t.AddColumn(d->Columns[i], d->Types.empty() ? ftString : d->Types[i]);
    return t;
}

std::vector<std::string> RestrictionNames(const std::string& kind) {
    const TKindDef* d = FindKind(kind);
    if (!d) throw EDacError("Unsupported metadata kind");
    return {d->Restrictions.begin(), d->Restrictions.end()};
}

TDacMetaTable MetaDataKindsTable(const std::vector<std::string>& kinds) {
    TDacMetaTable t = NewMetaTable(MetaDataKinds);
    for (const auto& k : kinds) {
        // An unknown kind still gets a row, with zero restrictions; for example {"Tables","Foo"}
        // gives ("Tables",4) and ("Foo",0).
        const TKindDef* d = FindKind(k);
        t.AddRow({TDacValue::FromText(k),
                  TDacValue::FromInt(d ? static_cast<std::int64_t>(d->Restrictions.size()) : 0)});
    }
    return t;
}

TDacMetaTable RestrictionsTable(const std::vector<std::string>& kinds) {
    TDacMetaTable t = NewMetaTable(Restrictions);
    for (const auto& k : kinds) {
        const TKindDef* d = FindKind(k);
        // Unknown kinds are skipped; each known kind gives one row per restriction, numbered from
        // 1, so Columns yields rows 1 to 4 for TABLE_CATALOG to COLUMN_NAME.
        if (!d) continue;
        for (size_t i = 0; i < d->Restrictions.size(); ++i)
            t.AddRow({TDacValue::FromText(k), TDacValue::FromText(d->Restrictions[i]),
                      TDacValue::FromInt(static_cast<std::int64_t>(i + 1))});
    }
    return t;
}

} // namespace DacMeta
} // namespace velmora
