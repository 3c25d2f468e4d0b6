/*
 * Looks up one value of config.ini in the program's data folder by scanning the file line by line,
 * reading it anew on each call.
 */
#include "platform/ConfigIni.h"

#include "platform/Exception.h"
#include "platform/Folders.h"
#include "platform/StringUtil.h"

#include <fstream>

namespace velmora {

std::string ConfigIniValue(const std::string& section, const std::string& key) {
    std::string folder;
    try {
        folder = AppDataFolder("Velmora");
    } catch (const EPlatformError&) {
        return {}; // no data folder: nothing configured
    }
    std::ifstream in(folder + "config.ini");
    const std::string wantSection = "[" + LowerCase(section) + "]", wantKey = LowerCase(key);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line.front() == '[') {
            // Every header line switches the section, so a key matches only between its own header
            // and the next one; the first matching line wins.
            inSection = LowerCase(line) == wantSection;
            continue;
        }
        auto eq = line.find('=');
        if (inSection && eq != std::string::npos && LowerCase(Trim(line.substr(0, eq))) == wantKey)
            return Trim(line.substr(eq + 1));
    }
    return {};
}

} // namespace velmora
