/*
 * Keeps the launch-dialog flag in memory, loaded from and written to the registry store.
 */
#include "app/AppSettings.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "platform/RegistryStore.h"

namespace velmora {

namespace {

bool GShowLaunch = true;

} // namespace

std::optional<bool> ParseBoolText(const std::string& text) {
    std::string t = LowerCase(Trim(text));
    // Example: " Yes " is trimmed and lowered to "yes", giving true; "2" gives nothing.
    if (t == "-1" || t == "1" || t == "true" || t == "yes") return true;
    if (t == "0" || t == "false" || t == "no") return false;
    return std::nullopt;
}

void TAppSettings::Load() {
    bool notShow = false;
    // Any failure is logged at debug level and leaves notShow false, so ShowLaunch stays true.
    try {
        TRegistryStore store;
        if (auto v = store.ReadString(Key, "NotShowLaunch"))
            notShow = ParseBoolText(*v).value_or(false);
        else
            store.WriteString(Key, "NotShowLaunch", "");
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("TAppSettings.Load ") + e.what());
    }
    GShowLaunch = !notShow;
}

bool TAppSettings::ShowLaunch() {
    return GShowLaunch;
}

void TAppSettings::SetNotShowLaunch(bool notShow) {
    TRegistryStore().WriteString(Key, "NotShowLaunch", notShow ? "-1" : "0");
    GShowLaunch = !notShow;
}

} // namespace velmora
