/*
 * Implements saving, loading and comparing of the destination schema and table options through the
 * keys of one section of a session file. The schema starts from the connected destination
 * dictionary's default. The table options store their load type as its position in
 * TableLoadTypeNumbers, and they write the update key only for load types that use it, a rule
 * SameAs also follows.
 */
#include "session/DestSchemaOptions.h"

#include "app/DBObjectFactory.h"
#include "core/Log.h"
#include "core/TextUtils.h"
#include "db/DBDictionary.h"
#include "session/SessionSides.h"
#include "session/SessionValues.h"

namespace velmora {

TDestSchemaOptions::TDestSchemaOptions() {
    TDBObjectFactory* f = DBFactoryOf(TSide::Dest);
    // Without a factory or a connection the schema stays empty. A std::exception while reading the
    // default is logged, and the schema also stays empty.
    if (!f || !f->IsConnected()) return;
    try {
        Schema = f->DictionaryAs<TDBDictionary>()->GetDefaultSchema();
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("TDestSchemaOptions.Create ") + e.what());
    }
}

void TDestSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys(fileName, section).Write("DestSchema", Schema);
}

void TDestSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    // The legacy key is listed after the current one.
    Schema = TSessionKeys(fileName, section).ReadFirst({"DestSchema", "Schema"});
}

bool TDestSchemaOptions::SameAs(const TDataConvertModel& other) const {
    return Schema == SameClass(*this, other).Schema;
}

void TDestTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    // This sets the member itself, so saving an empty load type changes the object.
    if (LoadType.empty()) LoadType = "Replace";
    int number = 0;
    const auto& names = TableLoadTypeNumbers();
    // The loop does not stop at a match, and the number is the position of the last match with
    // case ignored. A name with no match is written as 0.
    for (size_t i = 0; i < names.size(); ++i)
        if (SameText(LoadType, names[i])) number = static_cast<int>(i);
    TSessionKeys keys(fileName, section);
    keys.Write("DestTable", TableName);
    keys.WriteInt("LoadType", number);
    if (UsesUpdateKey()) keys.Write("UpdateKey", UpdateKey);
    keys.Write("SaveToSqlFile", SqlFileName);
    keys.Write("SqlToSqlEncoding", SqlFileEncoding);
}

void TDestTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    TableName = keys.ReadFirst({"DestTable", "Table"});
    LoadType = ReadLoadType(keys, TableLoadTypeNumbers());
    // Loading fills an empty load type with Append, while saving uses Replace.
    if (LoadType.empty()) LoadType = "Append";
    UpdateKey = keys.Read("UpdateKey");
    SqlFileName = keys.Read("SaveToSqlFile");
    SqlFileEncoding = keys.Read("SqlToSqlEncoding");
}

bool TDestTableOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    // The update key is only stored for the load types that use it.
    bool keysCount = UsesUpdateKey() || o.UsesUpdateKey();
    // The update key counts only when either side uses it, so a leftover key under any other load
    // type makes no difference.
    return TableName == o.TableName && LoadType == o.LoadType && (!keysCount || UpdateKey == o.UpdateKey) &&
           SqlFileName == o.SqlFileName && SqlFileEncoding == o.SqlFileEncoding;
}

bool TDestTableOptions::UsesUpdateKey() const {
    return SameText(LoadType, "Update") || SameText(LoadType, "Upsert");
}

} // namespace velmora
