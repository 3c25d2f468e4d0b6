#include "session/SourceSetOptions.h"

#include "app/ConvertSessionObjectFactory.h"
#include "session/SessionSides.h"

namespace velmora {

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
    if (FChoice->SelectedCount() > 0) FSourceOptions->Refresh();
}

std::string TNItemSourceSetOptions::GetDescription() const {
    return GetSourceName();
}

void TNItemSourceSetOptions::ConfigItem(int i) {
    FChoice->ConfigSourceOptions(*FSourceOptions, i);
    if (!IsNTo1()) FSourceOptions->ClearSelection();
    FSourceOptions->Refresh();
}

} // namespace velmora
