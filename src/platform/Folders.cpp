/*
 * Works out per-user folder locations from environment variables, XDG settings and fixed
 * fallbacks; AppDataFolder also creates the folder it returns through ForceDirectories.
 */
#include "platform/Folders.h"

#include "platform/Exception.h"
#include "platform/StringUtil.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace velmora {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // Unset and empty variables both give "", so an empty override counts as absent.
    return v ? std::string(v) : std::string();
}

std::string DataHome() {
    std::string x = Env("XDG_DATA_HOME");
    return x.empty() ? HomeFolder() + "/.local/share" : x;
}

// Reads XDG_DOCUMENTS_DIR="$HOME/Documents" from user-dirs.dirs.
std::string UserDocumentsDir() {
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        // Only lines that begin with the key count, the first one wins, and of the variables only
        // a leading $HOME is expanded, so "$HOME/Docs" becomes "<home>/Docs".
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = HomeFolder() + v.substr(5);
        return v;
    }
    return {};
}

} // namespace

std::string HomeFolder() {
    std::string h = Env("HOME");
    if (!h.empty()) return h;
    if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir;
    return "/tmp";
}

std::string ConfigHome() {
    std::string v = Env("VELMORA_CONFIG_HOME");
    if (v.empty()) v = Env("XDG_CONFIG_HOME");
    if (v.empty()) v = HomeFolder() + "/.config";
    return v;
}

void ForceDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Errors of create_directories are ignored; success is judged by whether a folder stands there
    // afterwards, so an existing folder passes.
    if (!std::filesystem::is_directory(path, ec)) throw EPlatformError("Cannot create \"" + path + "\"");
}

std::string AppDataFolder(const std::string& name) {
    std::string path;
    if (SameText(name, "Velmora")) {
        path = Env("VELMORA_APPDATA");
        if (path.empty()) path = DataHome() + "/Velmora";
    } else {
        std::string own = Env("VELMORA_APPDATA");
        // Other names go beside the program's folder: with VELMORA_APPDATA=/data/Velmora, the name
        // "Tools" gives "/data/Tools/".
        std::string root = own.empty() ? DataHome() : std::filesystem::path(own).parent_path().string();
        path = root + "/" + name;
    }
    // Trailing slashes are stripped, keeping a bare root "/", so exactly one is appended on
    // return.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    ForceDirectories(path);
    return path + "/";
}

std::string DocumentsFolder() {
    std::string v = Env("VELMORA_DOCUMENTS");
    if (v.empty()) v = UserDocumentsDir();
    if (v.empty()) v = HomeFolder() + "/Documents";
    return v;
}

} // namespace velmora
