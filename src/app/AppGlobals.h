#pragma once

namespace velmora {

class TConvertSessionObjectFactory;
class TDBObjectFactory;
class TDBConvertObjectFactory;

// Process-wide objects published by the application object while it exists
// (read by the main window, the wizards and the command line). Not owned.
struct TAppGlobals {
    TConvertSessionObjectFactory* SessionObjectFactory = nullptr;
    bool ReadDateTimeAsIsoText = false;
    TDBObjectFactory* SourceDBObjectFactory = nullptr;
    TDBObjectFactory* DestDBObjectFactory = nullptr;
    TDBConvertObjectFactory* SourceConvertObjectFactory = nullptr;
    TDBConvertObjectFactory* DestConvertObjectFactory = nullptr;
};

TAppGlobals& AppGlobals();

} // namespace velmora
