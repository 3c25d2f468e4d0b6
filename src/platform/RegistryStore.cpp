/*
 * Keeps registry-style keys and values in one INI file: every call loads the whole file into a
 * list of sections, and each change runs under a cross-process lock, edits that list and writes it
 * back through a temporary file. Subkeys are found by comparing section names, not by nesting, so
 * Ensure also adds each missing parent section. Readers take no lock and see whichever file was
 * last renamed into place.
 */
#include "platform/RegistryStore.h"

#include "platform/Exception.h"
#include "platform/Folders.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// One section: its key path as written and its name/value pairs in file order.
struct TSection {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Values;
};

using TSections = std::vector<TSection>;

// Key paths are written with single backslashes and no leading/trailing one.
std::string NormalizeKey(std::string key) {
    // Example: "/Software//Foo\\" becomes "Software\Foo"; an empty or all-separator path becomes
    // "", which IsBelow treats as the root.
    std::replace(key.begin(), key.end(), '/', '\\');
    std::string out;
    for (char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

// Values may hold any text; line breaks and backslashes are escaped so that
// every value stays on its own line.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash before any other byte yields that byte, and a lone trailing backslash is
        // kept.
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

void CheckName(const std::string& name) {
    // A name with "=" would be cut at it on load, a line break would split its line, and a leading
    // "[" could be taken for a section header.
    if (name.find_first_of("=\r\n") != std::string::npos || (!name.empty() && name[0] == '['))
        throw EPlatformError("Invalid registry value name: \"" + name + "\"");
}

TSections Load(const std::string& fileName) {
    TSections sections;
    std::ifstream in(fileName, std::ios::binary);
    // A missing file loads as an empty store.
    if (!in) return sections;
    std::string line;
    while (std::getline(in, line)) {
        // Lines ending in "\r" are accepted, blank and ";" lines skipped and value lines before
        // the first header dropped; names stay raw, only values are unescaped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos || sections.empty()) continue;
        sections.back().Values.emplace_back(line.substr(0, eq), Unescape(line.substr(eq + 1)));
    }
    return sections;
}

void Save(const std::string& fileName, const TSections& sections) {
    std::filesystem::path path(fileName);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string tmp = fileName + ".tmp";
    // The store holds enciphered passwords: only its owner may read it. The
    // file is made owner-only before a byte is written to it.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        throw EPlatformError("Cannot write \"" + fileName + "\": " + std::strerror(err));
    }
    ::close(fd);
    {
        // Reopening the file with trunc keeps the 0600 mode set above.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw EPlatformError("Cannot write \"" + fileName + "\": " + std::strerror(errno));
        for (const auto& s : sections) {
            out << '[' << s.Name << "]\n";
            for (const auto& [n, v] : s.Values)
                out << n << '=' << Escape(v) << '\n';
            // A blank line separates sections; Load skips it.
            out << '\n';
        }
        if (!out.flush()) throw EPlatformError("Cannot write \"" + fileName + "\"");
    }
    if (std::rename(tmp.c_str(), fileName.c_str()) != 0)
        throw EPlatformError("Cannot write \"" + fileName + "\": " + std::strerror(errno));
}

// Serialises read-modify-write cycles between processes.
class TStoreLock {
public:
    // flock waits until no other process holds the lock and releases it when the destructor closes
    // the descriptor; it sits on a separate ".lock" file because Save replaces the store file
    // itself with rename.
    explicit TStoreLock(const std::string& fileName) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ec);
        FFd = ::open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (FFd >= 0) ::flock(FFd, LOCK_EX);
    }
    ~TStoreLock() {
        if (FFd >= 0) ::close(FFd);
    }
    TStoreLock(const TStoreLock&) = delete;
    TStoreLock& operator=(const TStoreLock&) = delete;

private:
    int FFd = -1;
};

TSection* Find(TSections& sections, const std::string& key) {
    for (auto& s : sections)
        if (SameText(s.Name, key)) return &s;
    return nullptr;
}

const TSection* Find(const TSections& sections, const std::string& key) {
    // The cast only shares the search; the mutable overload changes nothing.
    return Find(const_cast<TSections&>(sections), key);
}

bool IsBelow(const std::string& name, const std::string& key) {
    if (key.empty()) return true;
    // Example: "Software\X" is below "software" because the next byte is a backslash; "SoftwareX"
    // is not.
    return name.size() > key.size() && name[key.size()] == '\\' && SameText(name.substr(0, key.size()), key);
}

TSection& Ensure(TSections& sections, const std::string& key) {
    if (TSection* s = Find(sections, key)) return *s;
    // Create the parents too, so that every key is listed by its parent.
    auto pos = key.rfind('\\');
    // For "A\B\C" the recursion adds "A", then "A\B", then "A\B\C" last; the returned reference
    // stays valid only until sections grows again.
    if (pos != std::string::npos) Ensure(sections, key.substr(0, pos));
    sections.push_back({key, {}});
    return sections.back();
}

} // namespace

// The default file lies under ConfigHome, so VELMORA_CONFIG_HOME redirects it.
TRegistryStore::TRegistryStore() : FFileName(ConfigHome() + "/Corvanta/registry.ini") {}

TRegistryStore::TRegistryStore(std::string fileName) : FFileName(std::move(fileName)) {}

bool TRegistryStore::KeyExists(const std::string& key) const {
    return Find(Load(FFileName), NormalizeKey(key)) != nullptr;
}

void TRegistryStore::CreateKey(const std::string& key) {
    TStoreLock lock(FFileName);
    auto sections = Load(FFileName);
    std::string k = NormalizeKey(key);
    // An existing key leaves the file untouched.
    if (Find(sections, k)) return;
    Ensure(sections, k);
    Save(FFileName, sections);
}

void TRegistryStore::DeleteKey(const std::string& key) {
    TStoreLock lock(FFileName);
    auto sections = Load(FFileName);
    std::string k = NormalizeKey(key);
    auto n = sections.size();
    // The key and every key below it go; the file is written only when something was removed.
    std::erase_if(sections, [&](const TSection& s) { return SameText(s.Name, k) || IsBelow(s.Name, k); });
    if (sections.size() != n) Save(FFileName, sections);
}

std::vector<std::string> TRegistryStore::GetSubKeys(const std::string& key) const {
    std::vector<std::string> result;
    std::string k = NormalizeKey(key);
    for (const auto& s : Load(FFileName)) {
        if (!IsBelow(s.Name, k)) continue;
        // For the root key "" every section counts, and only names without a further backslash are
        // direct subkeys: under "A", "A\B" yields "B" but "A\B\C" is skipped.
        std::string rest = k.empty() ? s.Name : s.Name.substr(k.size() + 1);
        if (rest.find('\\') == std::string::npos) result.push_back(rest);
    }
    return result;
}

bool TRegistryStore::ValueExists(const std::string& key, const std::string& name) const {
    return ReadString(key, name).has_value();
}

std::optional<std::string> TRegistryStore::ReadString(const std::string& key, const std::string& name) const {
    auto sections = Load(FFileName);
    if (const TSection* s = Find(sections, NormalizeKey(key)))
        for (const auto& [n, v] : s->Values)
            if (SameText(n, name)) return v;
    return std::nullopt;
}

void TRegistryStore::WriteString(const std::string& key, const std::string& name, const std::string& value) {
    // The name is checked before the lock, so a bad name throws without touching the file.
    CheckName(name);
    TStoreLock lock(FFileName);
    auto sections = Load(FFileName);
    TSection& s = Ensure(sections, NormalizeKey(key));
    auto it =
        std::find_if(s.Values.begin(), s.Values.end(), [&](auto& p) { return SameText(p.first, name); });
    // An existing value keeps its place and its stored spelling of the name; only the text
    // changes.
    if (it != s.Values.end())
        it->second = value;
    else
        s.Values.emplace_back(name, value);
    Save(FFileName, sections);
}

void TRegistryStore::DeleteValue(const std::string& key, const std::string& name) {
    TStoreLock lock(FFileName);
    auto sections = Load(FFileName);
    TSection* s = Find(sections, NormalizeKey(key));
    if (!s) return;
    auto n = s->Values.size();
    std::erase_if(s->Values, [&](auto& p) { return SameText(p.first, name); });
    // A missing key or value leaves the file unwritten.
    if (s->Values.size() != n) Save(FFileName, sections);
}

std::vector<std::string> TRegistryStore::GetValueNames(const std::string& key) const {
    std::vector<std::string> result;
    auto sections = Load(FFileName);
    if (const TSection* s = Find(sections, NormalizeKey(key)))
        for (const auto& p : s->Values)
            result.push_back(p.first);
    return result;
}

} // namespace velmora
