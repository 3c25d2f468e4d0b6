#include "db/DBFDBDictionary.h"

#include "core/Log.h"
#include "core/TextUtils.h"

namespace velmora {

void TDBFDBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
    TLog::Global().Info("TDBFDBDictionary.GetConstraints: " + schema + "." + table);
    GuessIdKey(info, "TDBFDBDictionary.GetConstraints");
}

std::vector<std::string> TDBFDBDictionary::GetUniqueIndexFields(const std::string& schema,
                                                                const std::string& table) {
    TLog::Global().Info("TDBFDBDictionary.GetUniqueIndexFields: " + schema + "." + table);
    for (const auto& name : GetFieldNames(schema, table))
        if (LowerCase(name) == "id") return {name};
    return {};
}

} // namespace velmora
