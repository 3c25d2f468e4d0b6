/*
 * Implements the three item maps, which turn an item index into a configured source and
 * destination. The 1-to-1 and N-to-1 maps follow the source set's items. The N-to-N map walks its
 * included rows. For each row it finds the table among the selected tables, resolves the
 * destination through its destination column, writes the resolved name back to the row, and
 * applies the field map.
 */
#include "session/ItemMapOptions.h"

#include "app/ConvertSessionObjectFactory.h"
#include "core/TextUtils.h"
#include "platform/Exception.h"
#include "session/DestSetOptions.h"
#include "session/ItemMapColumnOptions.h"
#include "session/SessionSides.h"
#include "session/SourceSetOptions.h"

namespace velmora {

int TItemMapOptions::ItemCount() const {
    return FSourceSet ? FSourceSet->ItemCount() : 0;
}

// The index is ignored: this reports whatever item the sets currently hold, or empty names for a
// missing set.
void TItemMapOptions::ItemTables(int /*i*/, std::string& source, std::string& dest) const {
    source = FSourceSet ? FSourceSet->SourceOptions().GetItemName() : std::string();
    dest = FDestSet ? FDestSet->DestOptions().GetTableName() : std::string();
}

bool TKeylessItemMapOptions::SameAs(const TDataConvertModel& other) const {
    SameClass(*this, other);
    return true;
}

// With three items, i = 0 gives FirstItem true, and i = 2 gives LastItem true.
void TNTo1ItemMapOptions::ConfigItem(int i) {
    FSourceSet->ConfigItem(i);
    TDestOptions& dest = FDestSet->DestOptions();
    dest.InNTo1Set = true;
    dest.FirstItem = i == 0;
    dest.LastItem = i + 1 == ItemCount();
}

void TNTo1ItemMapOptions::ItemTables(int i, std::string& source, std::string& dest) const {
    TItemMapOptions::ItemTables(i, source, dest);
    auto* sources = dynamic_cast<const TNItemSourceSetOptions*>(FSourceSet);
    if (!sources) return;
    const std::vector<std::string>& items = sources->Choice().SelectedItems();
    // An index outside the chosen tables keeps the names from the base version.
    if (i >= 0 && static_cast<size_t>(i) < items.size()) source = items[static_cast<size_t>(i)];
}

// Both column objects get the same row vector, so rows loaded by one are the rows the other saves
// and resolves.
TNToNItemMapOptions::TNToNItemMapOptions(const TClassArgs& args) {
    TConvertSessionObjectFactory& f = SessionFactory();
    FSourceColumn = TRttiUtil::CreateAs<TItemMapSourceColumnOptions>(
        f.ItemMapSourceColumnOptionsClass(ItemTypeOf(args.Value("SourceType"))));
    FDestColumn = TRttiUtil::CreateAs<TItemMapDestColumnOptions>(
        f.ItemMapDestColumnOptionsClass(ItemTypeOf(args.Value("DestType"))));
    FSourceColumn->SetRows(&FRows);
    FDestColumn->SetRows(&FRows);
}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FSourceColumn->SaveToFile(fileName, section);
    FDestColumn->SaveToFile(fileName, section);
}

void TNToNItemMapOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSourceColumn->LoadFromFile(fileName, section);
    FDestColumn->LoadFromFile(fileName, section);
}

// The source column is not compared, since it keeps no state besides the shared rows checked here.
bool TNToNItemMapOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return FRows == o.FRows && FDestColumn->SameAs(*o.FDestColumn);
}

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* sourceSet) {
    TItemMapOptions::SetSourceSet(sourceSet);
    // Both columns get both sets on either change, so neither keeps a stale pointer to the other
    // side.
    FSourceColumn->SetSets(FSourceSet, FDestSet);
    FDestColumn->SetSets(FSourceSet, FDestSet);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* destSet) {
    TItemMapOptions::SetDestSet(destSet);
    FSourceColumn->SetSets(FSourceSet, FDestSet);
    FDestColumn->SetSets(FSourceSet, FDestSet);
}

int TNToNItemMapOptions::ItemCount() const {
    int n = 0;
    for (const TItemMapItem& row : FRows)
        n += row.Include ? 1 : 0;
    return n;
}

// The counter rises only on included rows because of the short-circuit. For rows [included,
// excluded, included], i = 1 returns 2.
size_t TNToNItemMapOptions::GetOriginIndex(int i) const {
    int seen = 0;
    for (size_t r = 0; r < FRows.size(); ++r)
        if (FRows[r].Include && seen++ == i) return r;
    throw Exception("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(i) + ")");
}

// The order matters. The source is configured before the destination name is resolved, because
// creating a table reads the source table's options. The resolved name is written back into the
// row, so ItemTables and a later save report the real table.
void TNToNItemMapOptions::ConfigItem(int i) {
    TItemMapItem& row = FRows[GetOriginIndex(i)];
    std::string sourceName = row.SourceName;
    std::string destName = row.DestName;
    auto* sources = dynamic_cast<TNItemSourceSetOptions*>(FSourceSet);
    if (!sources)
        throw Exception("TNToNItemMapOptions.ConfigItem: the source set holds no choice of tables.");
    // The source set is configured by the table's position among the selected tables, not by the
    // row index.
    int position = sources->Choice().IndexOfSelected(sourceName);
    if (position < 0)
        throw Exception("The table \"" + sourceName +
                        "\" of the table map is not among the selected tables.");
    sources->ConfigItem(position);
    // The "To Be Created" marker, compared case-insensitively, is replaced by the name the choice
    // maps the source table to, before it is resolved.
    if (SameText(destName, ToBeCreated)) destName = sources->Choice().MapSourceName(sourceName);
    destName = FDestColumn->ResolveDestName(destName);
    row.DestName = destName;
    FDestSet->ConfigItem(destName);
    FDestColumn->ApplyFieldMap(sourceName);
}

// An index with no included row leaves both names empty.
void TNToNItemMapOptions::ItemTables(int i, std::string& source, std::string& dest) const {
    source.clear();
    dest.clear();
    int seen = 0;
    for (const TItemMapItem& row : FRows)
        if (row.Include && seen++ == i) {
            source = row.SourceName;
            dest = row.DestName;
        }
}

void TNToNItemMapOptions::AfterConvertItem(int /*i*/) {
    FDestColumn->AfterConvertItem();
}

} // namespace velmora
