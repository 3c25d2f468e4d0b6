/*
 * Implements the two kinds of source set. The one-item set passes saving, loading, comparing and
 * refreshing straight to its single source options object. The N-item set keeps a choice of tables
 * and points one shared source options object at each chosen table in turn. The choice is always
 * saved and loaded first, and the source options object's own keys follow only in N-to-1 mode.
 * ConfigItem(i) must run before the shared source options reads item i, because it copies that
 * table into the object, checks that the table exists, and then refreshes it.
 */
#include "session/SourceSetOptions.h"

#include "app/ConvertSessionObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/TextUtils.h"
#include "db/DBDictionary.h"
#include "platform/Exception.h"
#include "session/SessionSides.h"
#include "session/TableSourceOptions.h"

namespace velmora {

// The session factory picks the concrete source options class from args.ItemType.
TSourceSetOptions::TSourceSetOptions(const TClassArgs& args)
    : FItemType(args.ItemType),
      FSourceOptions(SessionFactory().NewSourceOptions<TSourceOptions>(args.ItemType)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

void T1ItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FSourceOptions->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSourceOptions->LoadFromFile(fileName, section);
}

bool T1ItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
    // Only the two wrapped source options objects are compared.
    return FSourceOptions->SameAs(*SameClass(*this, other).FSourceOptions);
}

void T1ItemSourceSetOptions::Refresh() {
    FSourceOptions->Refresh();
}

std::string T1ItemSourceSetOptions::GetDescription() const {
    return GetSourceName();
}

TNItemSourceSetOptions::TNItemSourceSetOptions(const TClassArgs& args)
    : TSourceSetOptions(args), FSetType(args.SetType),
      FChoice(SessionFactory().NewSourceSetChoiceOptions<TSourceSetChoiceOptions>(args.ItemType)) {
    // The set type reaches the shared source options before anything is loaded into it.
    FSourceOptions->SetSetType(FSetType);
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FChoice->SaveToFile(fileName, section);
    if (IsNTo1()) FSourceOptions->SaveToFile(fileName, section);
}

void TNItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FChoice->LoadFromFile(fileName, section);
    if (IsNTo1()) FSourceOptions->LoadFromFile(fileName, section);
    // After loading, the first chosen table (index 0) is copied into the source options. With an
    // empty choice nothing is configured.
    if (FChoice->SelectedCount() > 0) FChoice->ConfigSourceOptions(*FSourceOptions, 0);
}

bool TNItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    // The N-to-1 column selection is persisted too, so it counts; the table
    // name is only the current item's.
    if (IsNTo1() && FSourceOptions->SelectedColumns() != o.FSourceOptions->SelectedColumns()) return false;
    return FChoice->SameAs(*o.FChoice);
}

void TNItemSourceSetOptions::Refresh() {
    FChoice->Refresh();
    // The source options are refreshed only when at least one table is chosen.
    if (FChoice->SelectedCount() > 0) FSourceOptions->Refresh();
}

void TNItemSourceSetOptions::CheckItemExists(const std::string& name) const {
    TDBObjectFactory* f = DBFactoryOf(TSide::Source);
    // With no source factory, or one that is not connected, the check is skipped and any name
    // passes.
    if (!f || !f->IsConnected()) return;
    auto* dictionary = f->DictionaryAs<TDBDictionary>();
    // Only a table source has a schema. Any other source options type searches with an empty
    // schema.
    const auto* table = dynamic_cast<const TTableSourceOptions*>(FSourceOptions.get());
    std::string schema = table ? table->Schema() : std::string();
    // Tables and views of that schema are both searched, and names are compared through SameText.
    for (const auto& list : {dictionary->GetTables(schema), dictionary->GetViews(schema)})
        for (const std::string& t : list)
            if (SameText(t, name)) return;
    throw Exception("The table \"" + name + "\" that the session selects is not in the source database.");
}

void TNItemSourceSetOptions::RequireSource() const {
    if (FChoice->SelectedCount() == 0)
        throw Exception("The session selects no source tables: \"SelectedItems\" is empty.");
}

std::string TNItemSourceSetOptions::GetDescription() const {
    return GetSourceName();
}

void TNItemSourceSetOptions::ConfigItem(int i) {
    FChoice->ConfigSourceOptions(*FSourceOptions, i);
    // The check runs on the name the choice has just set, so a missing table raises before the
    // refresh runs.
    CheckItemExists(FSourceOptions->GetItemName());
    if (!IsNTo1()) FSourceOptions->ClearSelection();
    FSourceOptions->Refresh();
}

} // namespace velmora
