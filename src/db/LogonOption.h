#pragma once
#include "core/Object.h"

#include <string>
#include <vector>

namespace velmora {

class TCustomIniFile;

// Command-line pairs as the processor keeps them: one "name=value" text per
// argument, in argument order.
using TParamList = std::vector<std::string>;
// The trimmed value of the first pair whose name equals `name` (case
// ignored); "" when there is none. Texts without "=" are no pairs.
std::string ParamValue(const TParamList& params, const std::string& name);
// Whether some pair is named `name` (case ignored).
bool HasParam(const TParamList& params, const std::string& name);

// Root of the logon settings of one database side: the password part, and
// where the settings are remembered (the recent-logon list in the registry
// store, a section of a session file, command-line pairs).
class TLogonOption : public TObject {
public:
    std::string Password;
    bool SavePassword = false;
    bool PasswordEncrypted = false;
    std::string ErrorText;

    // --- virtual operations ---
    // The registry key of the recent-logon list, e.g. "Software\Corvanta\AccessList".
    virtual std::string GetListKey() const = 0;
    // False with ErrorText set when the settings cannot work.
    virtual bool Validate() = 0;
    // Loads the entry `entryName` of the recent-logon list (created when missing).
    virtual void LoadFromRegistry(const std::string& entryName);
    virtual void SaveToRegistry(const std::string& entryName) const;
    virtual void LoadFromIni(const TCustomIniFile& ini, const std::string& section);
    virtual void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
    virtual std::string GetKindName() const = 0;
    virtual void LoadFromParams(const TParamList& params) = 0;
    // Settings a command line gives over those loaded from elsewhere (a
    // session file's logon section); none unless a database has some.
    virtual void OverrideFromParams(const TParamList& params) { (void)params; }
    // " key=\"value\"" pairs for a batch file, values in clear text.
    virtual std::string GetCommandLine() const = 0;

    // --- recent-logon list ---
    // Display names of the remembered logons, in registry order.
    std::vector<std::string> GetEntryNames() const;
    // The entry last used by a role ("Source", "Dest" or "") or "".
    std::string ReadLastEntry(const std::string& role) const;
    void WriteLastEntry(const std::string& role, const std::string& entryName) const;

    // Key names of the settings store cannot hold "\\" or "/":
    // "C:\data" is kept as "C:_$slash$_data", "/data" as "_$fslash$_data".
    static std::string EntryKeyName(const std::string& displayName);
    static std::string EntryDisplayName(const std::string& keyName);

protected:
    // The registry key of one entry.
    std::string EntryKey(const std::string& entryName) const;
};

} // namespace velmora
