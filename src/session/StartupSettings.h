#pragma once
// The settings read once at start-up from "config.ini" in the program's data
// folder (nothing writes that file):
//
//   TStartupSettings::Load();            // at program entry
//   TStartupSettings::ReadBuffer();      // [DBRead] ReadBuffer, else [Unload] ReadBuffer; 50
//
// The other start-up setting, [DBImport] DefaultFieldType, is read by table
// creation itself (db/DefaultFieldType.h).
namespace velmora {

class TStartupSettings {
public:
    static constexpr int DefaultReadBuffer = 50;

    // Reads the read buffer; a missing file or value keeps 50.
    static void Load();
    // The fetch size new readers get (the reader factory replaces values
    // outside 1 to 65535 by 50).
    static int ReadBuffer();
};

} // namespace velmora
