#pragma once
#include <optional>
#include <string>

namespace velmora {

// Start-up settings kept in the registry store under
// "Software\Corvanta\Velmora".
class TAppSettings {
public:
    static constexpr const char* Key = "Software\\Corvanta\\Velmora";

    // Reads "NotShowLaunch" (false when absent or not a boolean; an absent
    // value is created empty) and keeps its negation as ShowLaunch.
    static void Load();
    static bool ShowLaunch();
    // Written by the start-a-task dialog's check box as "-1" or "0".
    static void SetNotShowLaunch(bool notShow);
};

// "-1", "1", "true", "yes" and "0", "false", "no" (case ignored); nothing for
// any other text.
std::optional<bool> ParseBoolText(const std::string& text);

} // namespace velmora
