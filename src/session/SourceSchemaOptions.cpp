/*
 * Keeps the source schema and the show-views flag, and derives the schema's table list from the
 * source dictionary when the source is connected. The schema object refreshes its list on
 * construction and after each load, so the list always follows the schema just set. The table
 * object keeps only the table name in the file; its schema and flag copies are set by its owner.
 */
#include "session/SourceSchemaOptions.h"

#include "app/DBObjectFactory.h"
#include "core/Log.h"
#include "db/DBDictionary.h"
#include "session/SessionSides.h"

namespace velmora {

namespace {

// The source dictionary when the source is connected.
TDBDictionary* LiveSourceDictionary() {
    TDBObjectFactory* f = DBFactoryOf(TSide::Source);
    // No factory, or a factory that is not connected, gives null, and callers then skip the
    // dictionary.
    return f && f->IsConnected() ? f->DictionaryAs<TDBDictionary>() : nullptr;
}

} // namespace

TSourceSchemaOptions::TSourceSchemaOptions() {
    if (TDBDictionary* d = LiveSourceDictionary()) {
        try {
            // A schema already selected in the dictionary is preferred over the dictionary's
            // default.
            Schema = d->SelectedSchema().empty() ? d->GetDefaultSchema() : d->SelectedSchema();
        } catch (const std::exception& e) {
            // A failing dictionary is only logged; the schema stays as it was and construction
            // continues.
            TLog::Global().Debug(std::string("TSourceSchemaOptions.Create ") + e.what());
        }
    }
    Refresh();
}

void TSourceSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    keys.Write("SourceSchema", Schema);
    keys.WriteBool("ShowViews", ShowViews);
}

void TSourceSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    Schema = keys.ReadFirst({"SourceSchema", "Schema"});
    // ShowViews defaults to false when the key is missing.
    ShowViews = keys.ReadBool("ShowViews", false);
    // Rebuilds the table list for the loaded schema and flag.
    Refresh();
}

bool TSourceSchemaOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return Schema == o.Schema && ShowViews == o.ShowViews;
}

void TSourceSchemaOptions::Refresh() {
    // Cleared first, so a disconnected source leaves an empty list rather than the previous
    // schema's tables.
    FTables.clear();
    TDBDictionary* d = LiveSourceDictionary();
    if (!d) return;
    FTables = d->GetTables(Schema);
    // Views are appended after all tables of the schema.
    if (ShowViews)
        for (const std::string& v : d->GetViews(Schema))
            FTables.push_back(v);
}

void TSourceTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    // Only the name is saved; Schema and ShowViews are set by the owner.
    TSessionKeys(fileName, section).Write("SourceTable", TableName);
}

void TSourceTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TableName = TSessionKeys(fileName, section).ReadFirst({"SourceTable", "Table"});
}

bool TSourceTableOptions::SameAs(const TDataConvertModel& other) const {
    return TableName == SameClass(*this, other).TableName;
}

} // namespace velmora
