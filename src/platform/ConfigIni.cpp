#include "platform/ConfigIni.h"

#include "platform/Exception.h"
#include "platform/Folders.h"

#include <algorithm>
#include <fstream>

namespace velmora {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace

std::string ConfigIniValue(const std::string& section, const std::string& key) {
    std::string folder;
    try {
        folder = AppDataFolder("Velmora");
    } catch (const EPlatformError&) {
        return {}; // no data folder: nothing configured
    }
    std::ifstream in(folder + "config.ini");
    const std::string wantSection = "[" + Lower(section) + "]", wantKey = Lower(key);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line.front() == '[') {
            inSection = Lower(line) == wantSection;
            continue;
        }
        auto eq = line.find('=');
        if (inSection && eq != std::string::npos && Lower(Trim(line.substr(0, eq))) == wantKey)
            return Trim(line.substr(eq + 1));
    }
    return {};
}

} // namespace velmora
