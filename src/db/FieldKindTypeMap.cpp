/*
 * Maps data-access field kinds to destination column types. The constructor turns a kind-by-family
 * table into one kind-to-type list per family. SelectDBType then points at one list, or at a
 * flavour's type map for a DBF destination, and MapKind looks a kind up in whatever was selected.
 * Until SelectDBType finds a family nothing is selected, and MapKind gives "".
 */
#include "db/FieldKindTypeMap.h"

#include "core/TextUtils.h"
#include "dac/DacTypes.h"
#include "db/DBFieldTypeMap.h"
#include "db/DefaultFieldType.h"

#include <vector>

namespace velmora {

namespace {

// Kind (lower-case, without "ft") -> type, in the order of DBFamilies; "" where
// a family has no entry.
const std::vector<std::pair<const char*, std::vector<const char*>>>& KindTypeNames() {
    static const std::vector<std::pair<const char*, std::vector<const char*>>> t = {
        {"integer", {"number", "int", "number", "bigint", "integer", "integer", "integer"}},
        {"largeint", {"number", "bigint", "number", "bigint", "bigint", "bigint", "bigint"}},
        {"bytes", {"longbinary", "binary", "blob", "binary", "graphic(127)", "bit(127)", "string"}},
        {"boolean", {"yesno", "bit", "number(1)", "boolean", "smallint", "boolean", "boolean"}},
        {"string",
         {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
          "varchar(255)"}},
        {"datetime", {"datetime", "datetime", "date", "datetime", "date", "timestamp", "datetime"}},
        {"date", {"date", "datetime", "date", "date", "date", "date", "date"}},
        {"time", {"time", "datetime", "date", "time", "time", "time", "time"}},
        {"timestamp",
         {"timestamp", "datetime", "timestamp", "timestamp", "timestamp", "timestamp", "timestamp"}},
        {"float", {"number", "float", "number", "float", "double", "numeric", "double"}},
        {"blob", {"longbinary", "varbinary(MAX)", "blob", "longblob", "blob", "bytea", "blob"}},
        {"widestring",
         {"text(255)", "nvarchar(255)", "nvarchar2(255)", "varchar(255)", "vargraphic(255)", "varchar(255)",
          "vargraphic(255)"}},
        {"memo", {"memo", "varchar(MAX)", "clob", "longtext", "blob", "text", "text"}},
        {"unknown",
         {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
          "varchar(255)"}},
        {"guid", {"", "uniqueidentifier", "", "", "", "", ""}},
    };
    return t;
}

} // namespace

TFieldKindTypeMap::TFieldKindTypeMap() {
    // Empty entries are skipped, so a family without a "guid" type has no such key, and MapKind
    // falls back to that family's "unknown" entry.
    for (size_t f = 0; f < std::size(DBFamilies); ++f)
        for (const auto& [kind, types] : KindTypeNames())
            if (*types[f]) FLists[DBFamilies[f]][kind] = types[f];
}

void TFieldKindTypeMap::SelectDBType(const std::string& name, const std::string& dbfFormat) {
    std::string family = DBFamilyOf(name);
    FSelected = nullptr;
    // Both selections are cleared first, so a later call with an unknown family leaves nothing
    // selected instead of the previous list.
    FDBF.reset();
    if (family == "dbf") {
        FDBF.emplace(ParseDBFFormat(dbfFormat));
        return;
    }
    auto it = FLists.find(family);
    if (it != FLists.end()) FSelected = &it->second;
}

std::string TFieldKindTypeMap::MapKind(const std::string& kindName) const {
    if (FDBF)
        return ConfiguredDefaultFieldType().empty() ? FDBF->ForFieldKind(FieldTypeFromName(kindName)) : "";
    if (!FSelected) return {};
    // "ftLargeint" becomes "ftlargeint" and then "largeint"; every "ft" in the name is removed.
    std::string kind = ReplaceAll(LowerCase(kindName), "ft", "");
    auto it = FSelected->find(kind);
    // The "unknown" row has no empty text, so every family list holds that key and this second
    // lookup always finds it.
    if (it == FSelected->end()) it = FSelected->find("unknown");
    return it->second;
}

} // namespace velmora
