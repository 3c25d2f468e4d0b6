#pragma once
// TConvertMiscOptions: how many row errors an item tolerates ("ErrorsToAllow",
// 50 when the key is missing) and the conversion log file ("LogFile").
#include "session/DataConvertModel.h"

namespace velmora {

class TConvertMiscOptions : public TDataConvertModel {
public:
    TConvertMiscOptions() = default;
    explicit TConvertMiscOptions(const TClassArgs&) {}

    static constexpr long long DefaultErrorsToAllow = 50;

    long long ErrorsToAllow = 0;
    std::string LogFile;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

} // namespace velmora
