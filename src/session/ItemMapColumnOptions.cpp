/*
 * Keeps the two halves of an N-to-N item map over one shared row list: the source column only
 * builds rows from the chosen tables, and the destination column saves and loads the table maps
 * and per-table field maps. While a session runs, ResolveDestName settles the destination table of
 * the current item and creates it when needed. ApplyFieldMap then uses that outcome, through
 * FToBeCreated and FCreateCommand, to choose between parsing the stored field map and mapping
 * every source column. AfterConvertItem ends the item by running the new table's index statements
 * and dropping the command.
 */
#include "session/ItemMapColumnOptions.h"

#include "app/DBObjectFactory.h"
#include "core/Log.h"
#include "core/TextUtils.h"
#include "db/CreateDestTableCommand.h"
#include "db/DBDictionary.h"
#include "db/SqlExecutor.h"
#include "db/TableCreator.h"
#include "parse/DateFormatParser.h"
#include "platform/Exception.h"
#include "session/DestSetOptions.h"
#include "session/SessionSides.h"
#include "session/SessionText.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"

namespace velmora {

// Takes the first non-empty list of "SelectedItems", "SelectedTables", "Tables" and replaces all
// rows with one included row per name. The destination column, loaded next, overwrites these rows
// only when its "TableMaps" value is non-empty.
void TTableItemMapSourceColumnOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    std::vector<std::string> names = keys.ReadList("SelectedItems");
    if (names.empty()) names = keys.ReadList("SelectedTables");
    if (names.empty()) names = keys.ReadList("Tables");
    FRows->clear();
    for (const std::string& n : names)
        FRows->push_back({true, n, ""});
}

// Only the class is checked: this column holds no state of its own, and the shared rows are
// compared by the owning map.
bool TTableItemMapSourceColumnOptions::SameAs(const TDataConvertModel& other) const {
    SameClass(*this, other);
    return true;
}

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions() = default;
TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

void TTableItemMapDestColumnOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    keys.Write("TableMaps", FormatTableMaps(*FRows));
    keys.WriteRaw("FieldsMaps", FormatFieldMaps(FFieldMaps));
}

void TTableItemMapDestColumnOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    std::string maps = keys.Read("TableMaps");
    // An empty "TableMaps" keeps the rows built from the chosen tables, each with an empty
    // destination.
    if (!maps.empty()) *FRows = ParseTableMaps(maps);
    FFieldMaps = ParseFieldMaps(keys.ReadRaw("FieldsMaps"));
}

bool TTableItemMapDestColumnOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return *FRows == *o.FRows && FFieldMaps == o.FFieldMaps;
}

std::string TTableItemMapDestColumnOptions::FormatTableMaps(const TItemMapRows& rows) {
    std::vector<std::string> parts;
    for (const TItemMapItem& r : rows)
        parts.push_back(FormatMapBool(r.Include) + ";" + r.SourceName + ";" + r.DestName);
    return JoinTexts(parts, "|");
}

// A row with fewer than three ";" fields raises, and rows whose include flag parses false are
// dropped. For example "-1;Orders;ORD|0;Tmp;" yields only the Orders row.
TItemMapRows TTableItemMapDestColumnOptions::ParseTableMaps(const std::string& value) {
    TItemMapRows rows;
    for (const std::string& row : SplitKeepEmpty(NormalizeMapSeparators(value), '|')) {
        std::vector<std::string> parts = SplitKeepEmpty(row, ';');
        if (parts.size() < 3)
            throw Exception("List index out of bounds (" + std::to_string(parts.size()) + ")");
        if (ParseMapBool(parts[0])) rows.push_back({true, parts[1], parts[2]});
    }
    return rows;
}

std::string TTableItemMapDestColumnOptions::FormatFieldMaps(const TStringList& maps) {
    return FormatDelimitedList(maps.Lines());
}

// Empty entries of the list are skipped, so the result holds only real "source table=map" entries.
TStringList TTableItemMapDestColumnOptions::ParseFieldMaps(const std::string& value) {
    TStringList maps;
    for (const std::string& entry : ParseDelimitedList(NormalizeMapSeparators(value), false))
        if (!entry.empty()) maps.Add(entry);
    return maps;
}

// Raises when row is past the end of the rows.
std::string TTableItemMapDestColumnOptions::DestNameOf(size_t row) const {
    if (row >= FRows->size()) throw Exception("List index out of bounds (" + std::to_string(row) + ")");
    return (*FRows)[row].DestName;
}

// Each item starts with no pending creation, so a previous item's command or flag never carries
// over.
std::string TTableItemMapDestColumnOptions::ResolveDestName(const std::string& destName) {
    FToBeCreated = false;
    FCreateCommand.reset();
    TDestSetContainOptions& contain = dynamic_cast<TNItemDestSetOptions&>(*FDestSet).Contain();
    contain.Refresh();
    std::string name = TNItemDestSetOptions::CleanItemName(destName);
    // A name the destination already has is returned exactly as given, not cleaned.
    if (!contain.IsToBeCreated(name)) return destName;
    TDBObjectFactory* source = DBFactoryOf(TSide::Source);
    TDBObjectFactory* dest = DBFactoryOf(TSide::Dest);
    // Creating a table needs the source dictionary and the destination executor, so both factories
    // must exist.
    if (!source || !dest) throw Exception("There is no database to create \"" + name + "\" from.");
    FCreateCommand = std::make_unique<TCreateDestTableCommand>(
        source->DictionaryAs<TDBDictionary>(), dest->SqlExecutorAs<TSqlExecutor>(), dest->GetDBType());
    // The creator gives the table a name the destination can hold; a table
    // made on an earlier run carries that name and is not made again.
    std::string cleaned = FCreateCommand->Creator().CleanTableName(name);
    if (!contain.IsToBeCreated(cleaned)) {
        FCreateCommand.reset();
        return cleaned;
    }
    // The flag is set before the creation attempt, so it stays true when the attempt below raises.
    FToBeCreated = true;
    auto* table = dynamic_cast<TTableSourceOptions*>(&FSourceSet->SourceOptions());
    try {
        // Raised inside the try, so this case is also logged and reported as a table that cannot
        // be created.
        if (!table) throw Exception("Only a table source can give a new table its columns.");
        auto* contained = dynamic_cast<TSchemaContainOptions*>(&contain);
        std::string destSchema = contained ? contained->SchemaOptions().Schema : std::string();
        return FCreateCommand->CreateFromSource(source->GetDBType(), table->Schema(), name, destSchema,
                                                dest->GetDBType(), table->TableName());
    } catch (const std::exception& e) {
        // The item fails with the reason (a full disk, a type the flavour
        // refuses), not later with a table that is not there.
        TLog::Global().Error("TTableItemMapDestColumnOptions.ResolveDestName " + name + ": " + e.what());
        // Rethrown with the table name, which stops the item instead of returning the unchanged
        // name.
        throw Exception("Table " + name + " cannot be created: " + e.what());
    }
}

// Does nothing unless ResolveDestName created a table for this item. Otherwise it runs the
// deferred index statements once and releases the command.
void TTableItemMapDestColumnOptions::AfterConvertItem() {
    if (!FCreateCommand || !FToBeCreated) return;
    FCreateCommand->CreateIndexes();
    FCreateCommand.reset();
}

// Must follow ResolveDestName for the same item, since it reads FToBeCreated and FCreateCommand.
// It also needs the source and destination options already configured for the item.
void TTableItemMapDestColumnOptions::ApplyFieldMap(const std::string& sourceName) {
    TSourceOptions& source = FSourceSet->SourceOptions();
    TDestOptions& dest = FDestSet->DestOptions();
    FTranslator.SetOptions(&source, &dest);
    std::string map = FFieldMaps.Values(sourceName);
    if (!FToBeCreated && !map.empty()) {
        FTranslator.Parse(map);
        return;
    }
    // A new table takes every source column. So does a table made on an
    // earlier run, whose map was kept only in memory then: its fields are
    // the source columns in order, as they were created.
    source.SelectAll();
    dest.ClearFields();
    // The created-name map is used only when the command reports created table info; otherwise the
    // table's own structure supplies the fields.
    TStringList created =
        FCreateCommand && FCreateCommand->CreatedTableInfo() ? FCreateCommand->FieldNameMap() : TStringList();
    if (created.Empty()) {
        dest.FillFieldsFromStructure();
        // Source columns beyond the table's fields have nowhere to go.
        if (dest.FieldCount() < source.OriginCount()) {
            std::vector<int> columns;
            for (int k = 0; k < dest.FieldCount(); ++k)
                columns.push_back(k);
            source.SetSelectedColumns(columns);
        }
    } else {
        // Each source column goes to the field it was created as.
        const auto& origin = source.OriginColumns();
        std::vector<int> columns;
        // Each origin column is looked up by name in the created-name map; a column with no entry
        // is left unselected and gets no field.
        for (size_t k = 0; k < origin.size(); ++k) {
            std::string field = created.Values(origin[k]);
            if (field.empty()) continue;
            columns.push_back(static_cast<int>(k));
            dest.AddFieldChecked({field, AutoDetectFormat, "", false});
        }
        source.SetSelectedColumns(columns);
    }
    // The resulting selection is stored under the source table's name, so SaveToFile writes it and
    // a later run parses it instead of rebuilding it.
    FFieldMaps.SetValue(sourceName, FTranslator.Format());
}

} // namespace velmora
