/*
 * Stores an item's error allowance and log file name under "ErrorsToAllow" and "LogFile" in the
 * session section, and compares the two with another object's.
 */
#include "session/ConvertMiscOptions.h"

namespace velmora {

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    keys.WriteInt("ErrorsToAllow", ErrorsToAllow);
    keys.Write("LogFile", LogFile);
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    // A file without the key yields 50, not the field's initial 0.
    ErrorsToAllow = keys.ReadInt("ErrorsToAllow", DefaultErrorsToAllow);
    LogFile = keys.Read("LogFile");
}

bool TConvertMiscOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return ErrorsToAllow == o.ErrorsToAllow && LogFile == o.LogFile;
}

} // namespace velmora
