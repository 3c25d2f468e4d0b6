#pragma once
// Values of config.ini in the program's data folder (AppDataFolder("Velmora")):
//
//   std::string cp = ConfigIniValue("DBF", "CodePage");   // "" when absent
//
// Section and key names ignore case; the file is read on every call (callers
// that need a value often keep it).
#include <string>

namespace velmora {

// "" when the file, the section or the key is missing, or when there is no
// data folder.
std::string ConfigIniValue(const std::string& section, const std::string& key);

} // namespace velmora
