#pragma once
// The settings read once at start-up from "config.ini" in the program's data
// folder (nothing writes that file):
//
//   TStartupSettings::Load();            // at program entry
//   TStartupSettings::ReadBuffer();      // [DBRead] ReadBuffer, else [Unload] ReadBuffer; 50
//   TStartupSettings::DefaultFieldType();// [DBImport] DefaultFieldType; "" for no override
#include <string>

namespace velmora {

class TStartupSettings {
public:
    static constexpr int DefaultReadBuffer = 50;

    // Reads config.ini when it exists; a missing or unreadable file keeps the
    // defaults (an unreadable one is logged).
    static void Load();
    static void LoadFrom(const std::string& configFile);
    static int ReadBuffer();
    static const std::string& DefaultFieldType();
};

} // namespace velmora
