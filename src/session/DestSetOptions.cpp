/*
 * Implements the destination set options. The base builds the item's destination options through
 * the session factory by item type. The one-item set passes saving, loading, comparing and
 * refreshing to those options, while the N-item set passes them to its container instead.
 * ConfigItem on the N-item set turns the item name into a table name, lets the container configure
 * the one shared destination options object, and then refreshes it, so that object is reused for
 * each item.
 */
#include "session/DestSetOptions.h"

#include "app/ConvertSessionObjectFactory.h"
#include "session/SessionSides.h"

namespace velmora {

// The destination options are created by the session factory under the item type and
// "DestOptions".
TDestSetOptions::TDestSetOptions(const TClassArgs& args)
    : FItemType(args.ItemType),
      FDestOptions(SessionFactory().NewDest<TDestOptions>(args.ItemType, "DestOptions")) {}

TDestSetOptions::~TDestSetOptions() = default;

void T1ItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FDestOptions->SaveToFile(fileName, section);
}

void T1ItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FDestOptions->LoadFromFile(fileName, section);
}

bool T1ItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
    return FDestOptions->SameAs(*SameClass(*this, other).FDestOptions);
}

void T1ItemDestSetOptions::Refresh() {
    FDestOptions->Refresh();
}

TNItemDestSetOptions::TNItemDestSetOptions(const TClassArgs& args)
    : TDestSetOptions(args),
      FContain(SessionFactory().NewDest<TDestSetContainOptions>(args.ItemType, "DestSetContainOptions")) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    // Only the container is saved. The destination options are set again for each item by
    // ConfigItem.
    FContain->SaveToFile(fileName, section);
}

void TNItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FContain->LoadFromFile(fileName, section);
}

bool TNItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
    return FContain->SameAs(*SameClass(*this, other).FContain);
}

void TNItemDestSetOptions::Refresh() {
    FContain->Refresh();
}

std::string TNItemDestSetOptions::CleanItemName(const std::string& itemName) {
    std::string name = itemName;
    // Each backslash or slash is replaced one for one, so the length stays the same. For example,
    // "Sales/2017" becomes "Sales_2017".
    for (char& c : name)
        if (c == '\\' || c == '/') c = '_';
    return name;
}

void TNItemDestSetOptions::ConfigItem(const std::string& itemName) {
    FContain->ConfigDestOptions(*FDestOptions, CleanItemName(itemName));
    // The refresh comes after the container has set the table and cleared the fields.
    FDestOptions->Refresh();
}

} // namespace velmora
