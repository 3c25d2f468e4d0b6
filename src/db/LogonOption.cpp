/*
 * Keeps the password part of a logon's settings and the recent-logon list. Entries live under the
 * list key a subclass names, one subkey per entry, with the display name escaped by EntryKeyName.
 * The same settings can also go into an ini section. Passwords are written enciphered and are read
 * back deciphered only when the stored flag says so. The free functions look up name=value pairs
 * of a command line.
 */
#include "db/LogonOption.h"

#include "core/TextUtils.h"
#include "db/CustomIniFile.h"
#include "db/PasswordCipher.h"
#include "platform/RegistryStore.h"

namespace velmora {

std::string ParamValue(const TParamList& params, const std::string& name) {
    for (const std::string& p : params) {
        size_t eq = p.find('=');
        if (eq == std::string::npos) continue;
        // Only the name side is compared, trimmed and with case ignored: " User = bob " matches
        // "user" and gives "bob".
        if (SameText(Trim(p.substr(0, eq)), name)) return Trim(p.substr(eq + 1));
    }
    return {};
}

bool HasParam(const TParamList& params, const std::string& name) {
    for (const std::string& p : params) {
        size_t eq = p.find('=');
        if (eq != std::string::npos && SameText(Trim(p.substr(0, eq)), name)) return true;
    }
    return false;
}

namespace {

// "true" in any case, or a number other than zero, counts as set. A missing value, blank text or
// text that does not parse as a number counts as unset.
bool RegistryBool(const TRegistryStore& store, const std::string& key, const std::string& name) {
    auto v = store.ReadString(key, name);
    if (!v) return false;
    std::string t = Trim(*v);
    if (SameText(t, "true")) return true;
    try {
        return !t.empty() && std::stoll(t) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// The settings store takes both "\\" and "/" as key separators, so neither
// may stay in an entry name: a backslash becomes "_$slash$_" (which older
// lists used as well) and a slash "_$fslash$_". Names written with "//" for a
// backslash are still listed correctly.
std::string TLogonOption::EntryKeyName(const std::string& displayName) {
    return ReplaceAll(ReplaceAll(displayName, "\\", "_$slash$_"), "/", "_$fslash$_");
}

std::string TLogonOption::EntryDisplayName(const std::string& keyName) {
    std::string name = ReplaceAll(keyName, "//", "\\");
    name = ReplaceAll(name, "_$fslash$_", "/");
    return ReplaceAll(name, "_$slash$_", "\\");
}

std::string TLogonOption::EntryKey(const std::string& entryName) const {
    return GetListKey() + "\\" + EntryKeyName(entryName);
}

void TLogonOption::LoadFromRegistry(const std::string& entryName) {
    TRegistryStore store;
    std::string key = EntryKey(entryName);
    // A missing entry is created, so loading an unknown name leaves an empty entry behind, and the
    // reads below find no values.
    if (!store.KeyExists(key)) store.CreateKey(key);
    SavePassword = RegistryBool(store, key, "Save Password");
    PasswordEncrypted = RegistryBool(store, key, "PasswordEncrypted");
    std::string pw = store.ReadString(key, "Password").value_or("");
    // A stored password is deciphered only when the entry is marked as enciphered; unmarked
    // entries are taken as clear text.
    Password = PasswordEncrypted && !pw.empty() ? DecryptPassword(pw) : pw;
}

void TLogonOption::SaveToRegistry(const std::string& entryName) const {
    TRegistryStore store;
    std::string key = EntryKey(entryName);
    store.WriteString(key, "Save Password", SavePassword ? "1" : "0");
    // The flag is always set because the password below is either enciphered or empty; an unsaved
    // password is stored as an empty text.
    store.WriteString(key, "PasswordEncrypted", "1");
    store.WriteString(key, "Password", SavePassword && !Password.empty() ? EncryptPassword(Password) : "");
}

void TLogonOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
    SavePassword = ini.ReadBool(section, "SavePassword", false);
    PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
    std::string pw = ini.ReadString(section, "Password", "");
    Password = PasswordEncrypted && !pw.empty() ? DecryptPassword(pw) : pw;
}

void TLogonOption::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
    // The section carries the enciphered password whatever the save flag
    // says, so the file is kept private before anything is written.
    if (!Password.empty()) ini.RestrictToOwner();
    ini.WriteBool(section, "SavePassword", SavePassword);
    ini.WriteBool(section, "PasswordEncrypted", true);
    ini.WriteString(section, "Password", EncryptPassword(Password));
}

std::vector<std::string> TLogonOption::GetEntryNames() const {
    TRegistryStore store;
    std::vector<std::string> names;
    for (const std::string& sub : store.GetSubKeys(GetListKey())) {
        // "LastTime" is a subkey of the list key, not a logon entry.
        if (SameText(sub, "LastTime")) continue;
        names.push_back(EntryDisplayName(sub));
    }
    return names;
}

std::string TLogonOption::ReadLastEntry(const std::string& role) const {
    TRegistryStore store;
    // The value name is built from the role: "Source" reads "LastSourceServer", and "" reads
    // "LastServer".
    return store.ReadString(GetListKey(), "Last" + role + "Server").value_or("");
}

void TLogonOption::WriteLastEntry(const std::string& role, const std::string& entryName) const {
    TRegistryStore store;
    store.WriteString(GetListKey(), "Last" + role + "Server", entryName);
}

} // namespace velmora
