/*
 * Holds the choice of items for a source set: the selected names, and a schema-based choice that
 * pairs a schema with those names. Loading tries "SelectedItems", then the legacy keys, until one
 * yields names. TSchemaChoiceOptions owns one schema object and one items object and forwards
 * save, load and comparison to both, while Refresh touches only the schema. It prepares the set's
 * single source options object for the i-th selected item by copying the schema into it and
 * setting the item name.
 */
#include "session/SourceSetChoiceOptions.h"

#include "core/TextUtils.h"
#include "platform/Exception.h"
#include "session/SessionSides.h"
#include "session/SessionText.h"
#include "session/TableSourceOptions.h"

namespace velmora {

void TSourceItemsOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys(fileName, section).WriteList("SelectedItems", Items);
}

void TSourceItemsOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    Items = keys.ReadList("SelectedItems");
    // Each fallback is read only while no earlier key has given a name.
    if (Items.empty()) Items = keys.ReadList("Tables");
    if (Items.empty()) Items = keys.ReadList("Collections");
    if (Items.empty()) Items = IncludedOfTableMaps(keys.Read("TableMaps"));
}

bool TSourceItemsOptions::SameAs(const TDataConvertModel& other) const {
    return Items == SameClass(*this, other).Items;
}

std::vector<std::string> TSourceItemsOptions::IncludedOfTableMaps(const std::string& value) {
    std::vector<std::string> names;
    // Example: "-1;Orders;ORDERS|0;Items;ITEMS" gives {"Orders"}; a text with "#" and no ";" is
    // read the same way after normalizing. An empty value gives no row and so no names.
    for (const std::string& row : SplitKeepEmpty(NormalizeMapSeparators(value), '|')) {
        std::vector<std::string> parts = SplitKeepEmpty(row, ';');
        // A row with fewer than two pieces raises; an empty row, e.g. after a trailing "|", has no
        // piece.
        if (parts.size() < 2) throw Exception("List index out of bounds (1)");
        // The first piece must be a map boolean; any other text raises through ParseMapBool.
        if (ParseMapBool(parts[0])) names.push_back(parts[1]);
    }
    return names;
}

TSchemaChoiceOptions::TSchemaChoiceOptions()
    : FSchemaOptions(std::make_unique<TSourceSchemaOptions>()),
      FItemsOptions(std::make_unique<TSourceItemsOptions>()) {}

TSchemaChoiceOptions::~TSchemaChoiceOptions() = default;

void TSchemaChoiceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions->SaveToFile(fileName, section);
    FItemsOptions->SaveToFile(fileName, section);
}

void TSchemaChoiceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions->LoadFromFile(fileName, section);
    FItemsOptions->LoadFromFile(fileName, section);
}

bool TSchemaChoiceOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return FSchemaOptions->SameAs(*o.FSchemaOptions) && FItemsOptions->SameAs(*o.FItemsOptions);
}

void TSchemaChoiceOptions::Refresh() {
    // Only the schema's table list is derived from the source; the items are kept as loaded.
    FSchemaOptions->Refresh();
}

std::string TSchemaChoiceOptions::FirstSelectedItem() const {
    return FItemsOptions->Items.empty() ? std::string() : FItemsOptions->Items.front();
}

void TSchemaChoiceOptions::ConfigSourceOptions(TSourceOptions& options, int i) const {
    // The bounds are checked before Items is indexed.
    if (i < 0 || i >= SelectedCount())
        throw Exception("List index out of bounds (" + std::to_string(i) + ")");
    // A table source gets the set's schema in both its schema and table parts before the item name
    // is set; other source kinds get only the name.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&options)) {
        table->SchemaOptions().Schema = FSchemaOptions->Schema;
        table->TableOptions().Schema = FSchemaOptions->Schema;
    }
    options.SetItemName(FItemsOptions->Items[static_cast<size_t>(i)]);
}

int TSchemaChoiceOptions::IndexOfSelected(const std::string& name) const {
    const auto& items = FItemsOptions->Items;
    // The match is exact and case-sensitive; the first of duplicate names wins.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == name) return static_cast<int>(i);
    return -1;
}

std::string TSchemaChoiceOptions::GetDisplayName() const {
    std::string schema = Trim(FSchemaOptions->Schema);
    // A schema of only blanks counts as empty and shows the source database name.
    return schema.empty() ? DatabaseNameOf(TSide::Source) : schema;
}

} // namespace velmora
