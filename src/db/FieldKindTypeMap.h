#pragma once
// Destination type names for data-access field types, for sources whose
// columns have no database type (queries).
//
//   TFieldKindTypeMap map;
//   map.SelectDBType("Access");
//   map.MapKind("ftString");          // "text(255)"
//   map.SelectDBType("DBF", "dfVisualFoxPro");
//   map.MapKind("ftDateTime");        // "DateTime"
#include "db/DBFTypeMap.h"

#include <map>
#include <optional>
#include <string>

namespace velmora {

class TFieldKindTypeMap {
public:
    TFieldKindTypeMap();

    // Selects the family's list; an unknown family selects none. A DBF
    // destination maps through the flavour's types.
    void SelectDBType(const std::string& name, const std::string& dbfFormat = "");
    // "" when nothing is selected; a kind the list does not know takes the
    // "unknown" entry.
    std::string MapKind(const std::string& kindName) const;

private:
    std::map<std::string, std::map<std::string, std::string>> FLists; // family -> kind -> type
    const std::map<std::string, std::string>* FSelected = nullptr;
    std::optional<TDBFTypeMap> FDBF;
};

} // namespace velmora
