/*
 * Saves, loads and compares the row window of a conversion: the load type as text, and the row
 * counts as integers.
 */
#include "session/ConvertRowsSelectOptions.h"

#include "core/TextUtils.h"
#include "session/SessionValues.h"

namespace velmora {

void TConvertRowsSelectOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    keys.Write("LoadRowsType", LoadRowsType);
    keys.WriteInt("LoadRows", LoadRows);
    keys.WriteInt("SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    LoadRowsType = keys.Read("LoadRowsType");
    // Counts are read through ReadRowCount instead of TSessionKeys::ReadInt, though SaveToFile
    // writes them with WriteInt.
    LoadRows = ReadRowCount(keys, "LoadRows");
    SkipRows = ReadRowCount(keys, "SkipRows");
}

bool TConvertRowsSelectOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return LoadRowsType == o.LoadRowsType && LoadRows == o.LoadRows && SkipRows == o.SkipRows;
}

bool TConvertRowsSelectOptions::IsPart() const {
    // Any case of "Part" matches; an empty type or any other text means every row.
    return LowerCase(LoadRowsType) == "part";
}

} // namespace velmora
