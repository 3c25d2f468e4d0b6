#pragma once
// TConvertRowsSelectOptions: which rows of an item are converted: all, or a
// window of "LoadRows" rows after skipping "SkipRows" ("LoadRowsType" "Part",
// any case). Keys "LoadRowsType", "LoadRows", "SkipRows".
#include "session/DataConvertModel.h"

namespace velmora {

class TConvertRowsSelectOptions : public TDataConvertModel {
public:
    TConvertRowsSelectOptions() = default;
    explicit TConvertRowsSelectOptions(const TClassArgs&) {}

    std::string LoadRowsType; // "All" or "Part"; empty is treated as "All"
    long long LoadRows = 0;
    long long SkipRows = 0;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;

    // True when only part of the rows is converted.
    bool IsPart() const;
};

} // namespace velmora
