#pragma once
#include "core/Object.h"

#include <string>

namespace velmora {

// The profile-file interface the logon options read and write. The session
// folder provides the file-backed implementation; keeping the interface here
// lets this layer store logon sections without depending on that folder.
class TCustomIniFile : public TObject {
public:
    virtual const std::string& FileName() const = 0;
    virtual bool SectionExists(const std::string& section) const = 0;
    virtual bool ValueExists(const std::string& section, const std::string& key) const = 0;
    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& def) const = 0;
    virtual void WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
    // From now on the file is kept readable by its owner only (it is about to
    // hold a password).
    virtual void RestrictToOwner() = 0;

    // Integers in decimal; a value that is not one gives `def`.
    long long ReadInteger(const std::string& section, const std::string& key, long long def) const;
    void WriteInteger(const std::string& section, const std::string& key, long long value);
    // Booleans are written 1/0 and read as integers (non-zero is true);
    // "true"/"false" are accepted as well.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    void WriteBool(const std::string& section, const std::string& key, bool value);
};

} // namespace velmora
