/*
 * Implements the batch load-type options and the schema container of an N-to-N destination.
 * TSchemaContainOptions owns one schema options object and one batch options object, saves and
 * loads both into the same section, and caches the tables of the chosen schema. For each item,
 * ConfigDestOptions copies the schema and batch settings into a table destination and clears its
 * fields. IsToBeCreated checks the item against the cached list, so Refresh must run after the
 * schema changes.
 */
#include "session/DestSetContainOptions.h"

#include "app/DBObjectFactory.h"
#include "core/Log.h"
#include "core/TextUtils.h"
#include "db/DBDictionary.h"
#include "session/SessionSides.h"
#include "session/SessionValues.h"
#include "session/TableDestOptions.h"

namespace velmora {

void TDestBatchDBOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    // The load type is written as its text, unlike the table options, which write a number.
    keys.Write("LoadType", LoadType);
    if (UsesUpdateKey()) keys.Write("UpdateKey", UpdateKey);
}

bool TDestBatchDBOptions::UsesUpdateKey() const {
    return SameText(LoadType, "Update") || SameText(LoadType, "Upsert");
}

void TDestBatchDBOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    // When ReadLoadType gives an empty text, the check below replaces it with Append and logs
    // that.
    LoadType = ReadLoadType(keys, BatchLoadTypeNumbers());
    UpdateKey = keys.Read("UpdateKey");
    // Without a load type the tables would get none at all; adding rows is
    // the choice that loses nothing.
    if (LoadType.empty()) {
        LoadType = "Append";
        TLog::Global().Info("TDestBatchDBOptions.LoadFromFile: no \"LoadType\" in " + fileName +
                            ", Append is used.");
    }
}

bool TDestBatchDBOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    // The update key is compared only when either side uses Update or Upsert, matching what
    // SaveToFile stores.
    return LoadType == o.LoadType && (!(UsesUpdateKey() || o.UsesUpdateKey()) || UpdateKey == o.UpdateKey);
}

TSchemaContainOptions::TSchemaContainOptions()
    : FSchemaOptions(std::make_unique<TDestSchemaOptions>()),
      FBatchOptions(std::make_unique<TDestBatchDBOptions>()) {
    // This runs after both members exist, because Refresh reads the schema options.
    Refresh();
}

TSchemaContainOptions::~TSchemaContainOptions() = default;

void TSchemaContainOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions->SaveToFile(fileName, section);
    FBatchOptions->SaveToFile(fileName, section);
}

void TSchemaContainOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions->LoadFromFile(fileName, section);
    // The table list is not re-read here, so it matches the loaded schema only after Refresh.
    FBatchOptions->LoadFromFile(fileName, section);
}

bool TSchemaContainOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return FSchemaOptions->SameAs(*o.FSchemaOptions) && FBatchOptions->SameAs(*o.FBatchOptions);
}

void TSchemaContainOptions::Refresh() {
    FTables.clear();
    TDBObjectFactory* f = DBFactoryOf(TSide::Dest);
    // The list is cleared first. Without a connected destination it stays empty, and IsToBeCreated
    // then reports every item as one to create.
    if (f && f->IsConnected()) FTables = f->DictionaryAs<TDBDictionary>()->GetTables(FSchemaOptions->Schema);
}

void TSchemaContainOptions::ConfigDestOptions(TDestOptions& options, const std::string& itemName) {
    // Only table destination options receive the schema, table name, load type and update key.
    // Options of any other kind only have their fields cleared.
    if (auto* table = dynamic_cast<TTableDestOptions*>(&options)) {
        table->SchemaOptions().Schema = FSchemaOptions->Schema;
        // The schema goes to both the schema options and the table options' own copy.
        table->TableOptions().Schema = FSchemaOptions->Schema;
        table->TableOptions().TableName = itemName;
        table->TableOptions().LoadType = FBatchOptions->LoadType;
        table->TableOptions().UpdateKey = FBatchOptions->UpdateKey;
    }
    options.ClearFields();
}

bool TSchemaContainOptions::IsToBeCreated(const std::string& itemName) const {
    for (const std::string& t : FTables)
        if (SameText(t, itemName)) return false;
    return true;
}

std::string TSchemaContainOptions::GetDisplayName() const {
    std::string schema = Trim(FSchemaOptions->Schema);
    // A schema of only spaces counts as empty.
    return schema.empty() ? DatabaseNameOf(TSide::Dest) : schema;
}

} // namespace velmora
