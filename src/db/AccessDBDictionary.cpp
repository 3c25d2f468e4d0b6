#include "db/AccessDBDictionary.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacMetaData.h"

#include <algorithm>

namespace velmora {

void TAccessDBDictionary::GetConstraints(const std::string& schema, const std::string& table,
                                         TTableInfo& info) {
    TLog::Global().Info("TAccessDBDictionary.GetConstraints: " + schema + "." + table);
    // Every column of the table's primary index: tables made from this
    // description keep their keys unique, so a key marked in part would
    // refuse rows of the source. A column named "id" is taken for the key
    // only when the table has no primary index.
    bool indexed = false;
    ForEachMetaRow("SpecialColumns",
                   {{"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_NAME", FormatName(table)}},
                   [&](TDacMetaData& md) {
                       info.PrimaryKeyFields.SetBool(md.FieldByName("COLUMN_NAME").AsString(), true);
                       indexed = true;
                   });
    if (!indexed) GuessIdKey(info, "TAccessDBDictionary.GetConstraints");
}

std::vector<std::string> TAccessDBDictionary::GetTables(const std::string& schema) {
    std::vector<std::string> tables = TDacDBDictionary::GetTables(schema);
    std::erase_if(tables, [](const std::string& t) { return StartsText("MSys", t); });
    return tables;
}

} // namespace velmora
