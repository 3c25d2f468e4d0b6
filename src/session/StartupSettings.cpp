#include "session/StartupSettings.h"

#include "app/core/Environment.h"
#include "app/core/Log.h"
#include "session/MyIniFile.h"

#include <filesystem>

namespace velmora {

namespace {

int GReadBuffer = TStartupSettings::DefaultReadBuffer;
std::string GDefaultFieldType;

} // namespace

void TStartupSettings::Load() {
    LoadFrom(GetAppDataFolder("Velmora") + "config.ini");
}

void TStartupSettings::LoadFrom(const std::string& configFile) {
    GReadBuffer = DefaultReadBuffer;
    GDefaultFieldType.clear();
    std::error_code ec;
    if (!std::filesystem::exists(configFile, ec)) return;
    try {
        TMyIniFile ini(configFile);
        long long n = ini.ReadInteger("DBRead", "ReadBuffer", DefaultReadBuffer);
        if (n == DefaultReadBuffer) n = ini.ReadInteger("Unload", "ReadBuffer", DefaultReadBuffer);
        // The reader factory replaces values outside 1..65535 by 50.
        GReadBuffer = n < -2147483647LL || n > 2147483647LL ? DefaultReadBuffer : static_cast<int>(n);
        GDefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
    } catch (const std::exception& e) {
        TLog::Global().Error("Cannot read " + configFile + ": " + e.what());
    }
}

int TStartupSettings::ReadBuffer() {
    return GReadBuffer;
}

const std::string& TStartupSettings::DefaultFieldType() {
    return GDefaultFieldType;
}

} // namespace velmora
