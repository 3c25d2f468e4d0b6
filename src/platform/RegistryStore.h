#pragma once
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The per-user settings store that stands in for the current-user registry.
// One INI file, "<config home>/Corvanta/registry.ini": a key path such as
// "Software\Corvanta\Velmora" is a section name, values are name=value lines,
// and the subkeys of a path are the sections whose names continue it with a
// backslash. Key paths and value names compare without regard to case, as
// registry names do. Every call reads the file afresh and every change writes
// it back atomically, so the store survives restarts and sees other processes.
class TRegistryStore {
public:
    // Store at the default location (see ConfigHome in Folders.h).
    TRegistryStore();
    explicit TRegistryStore(std::string fileName);

    const std::string& FileName() const { return FFileName; }

    bool KeyExists(const std::string& key) const;
    void CreateKey(const std::string& key);
    // Removes the key, its values and all its subkeys.
    void DeleteKey(const std::string& key);
    // Names of the direct subkeys, in the order they were created.
    std::vector<std::string> GetSubKeys(const std::string& key) const;

    bool ValueExists(const std::string& key, const std::string& name) const;
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) const;
    // Creates the key when needed.
    void WriteString(const std::string& key, const std::string& name, const std::string& value);
    void DeleteValue(const std::string& key, const std::string& name);
    std::vector<std::string> GetValueNames(const std::string& key) const;

private:
    std::string FFileName;
};

} // namespace velmora
