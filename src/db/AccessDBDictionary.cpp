#include "db/AccessDBDictionary.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacMetaData.h"

#include <algorithm>

namespace velmora {

void TAccessDBDictionary::GetConstraints(const std::string& schema, const std::string& table,
                                         TTableInfo& info) {
    TLog::Global().Info("TAccessDBDictionary.GetConstraints: " + schema + "." + table);
    if (GuessIdKey(info, "TAccessDBDictionary.GetConstraints")) return;
    // A row marks its column when it comes first or its position is lower
    // than every position seen before it.
    bool first = true;
    long long lowest = 0;
    ForEachMetaRow("SpecialColumns",
                   {{"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_NAME", FormatName(table)}},
                   [&](TDacMetaData& md) {
                       long long position = md.FieldByName("COLUMN_POSITION").AsLargeInt();
                       if (first || position < lowest) {
                           info.PrimaryKeyFields.SetBool(md.FieldByName("COLUMN_NAME").AsString(), true);
                           lowest = position;
                           first = false;
                       }
                   });
}

std::vector<std::string> TAccessDBDictionary::GetTables(const std::string& schema) {
    std::vector<std::string> tables = TDacDBDictionary::GetTables(schema);
    std::erase_if(tables, [](const std::string& t) { return StartsText("MSys", t); });
    return tables;
}

} // namespace velmora
