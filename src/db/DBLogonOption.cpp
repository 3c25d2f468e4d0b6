/*
 * Adds the database settings UseUnicode, UseSSH, Username and Database, plus the SSH tunnel
 * option, to the shared logon option. It moves them between the registry, ini sections, the
 * connection and the tunnel. Each load and save calls the base class first. The registry stores
 * flags as "1"/"0" strings and the ini file as booleans, while UseUnicode is held as text.
 */
#include "db/DBLogonOption.h"

#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "db/CustomIniFile.h"
#include "platform/RegistryStore.h"

namespace velmora {

TDBLogonOption::TDBLogonOption() : SSHOption(std::make_unique<TSSHConnectionOption>()) {}

TDBLogonOption::~TDBLogonOption() = default;

std::string TDBLogonOption::ListKeyName(const std::string& dbType) {
    // Registry list keys use these short spellings, so "SQL Server" gives a key ending in
    // "SqlServerList".
    if (dbType == "PostgreSQL") return "Postgres";
    if (dbType == "SQL Server") return "SqlServer";
    return dbType;
}

std::string TDBLogonOption::GetListKey() const {
    return "Software\\Corvanta\\" + ListKeyName(GetDBType()) + "List";
}

bool TDBLogonOption::IsTrueText(const std::string& v) {
    // Only "true" counts, after trimming and in any case; "1" and "yes" do not.
    return SameText(Trim(v), "true");
}

std::string TDBLogonOption::UnicodeParam(const std::string& value) {
    std::string v = LowerCase(Trim(value));
    // A blank value gives "False"; any other text is lower-cased, so " TRUE " becomes "true".
    return v.empty() ? "False" : v;
}

std::string TDBLogonOption::CommandPair(const std::string& key, const std::string& value) {
    // Key "User" and value "sa" give ` User="sa"`, with a leading space.
    return " " + key + "=\"" + value + "\"";
}

void TDBLogonOption::LoadFromRegistry(const std::string& entryName) {
    TLogonOption::LoadFromRegistry(entryName);
    TRegistryStore store;
    std::string key = EntryKey(entryName);
    auto flag = [&](const char* name) {
        // A flag is true for "true" in any case, or for any non-empty text other than "0" and
        // "false", so the "1" that SaveToRegistry writes reads back as true.
        std::string t = Trim(store.ReadString(key, name).value_or(""));
        return SameText(t, "true") || (!t.empty() && t != "0" && !SameText(t, "false"));
    };
    UseUnicode = BoolText(flag("UseUnicode"));
    UseSSH = flag("UseSSH");
    Username = store.ReadString(key, "Username").value_or("");
    Database = store.ReadString(key, "Database").value_or("");
}

void TDBLogonOption::SaveToRegistry(const std::string& entryName) const {
    TLogonOption::SaveToRegistry(entryName);
    TRegistryStore store;
    std::string key = EntryKey(entryName);
    // UseUnicode is saved as "1" only when its text is "true" in some case.
    store.WriteString(key, "UseUnicode", IsTrueText(UseUnicode) ? "1" : "0");
    store.WriteString(key, "UseSSH", UseSSH ? "1" : "0");
    store.WriteString(key, "Username", Username);
    store.WriteString(key, "Database", Database);
}

void TDBLogonOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
    TLogonOption::LoadFromIni(ini, section);
    UseUnicode = BoolText(ini.ReadBool(section, "UseUnicode", false));
    UseSSH = ini.ReadBool(section, "UseSSH", false);
    Username = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
}

void TDBLogonOption::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
    TLogonOption::SaveToIni(ini, section);
    ini.WriteBool(section, "UseUnicode", IsTrueText(UseUnicode));
    ini.WriteBool(section, "UseSSH", UseSSH);
    ini.WriteString(section, "DBType", GetDBType());
    ini.WriteString(section, "Username", Username);
    ini.WriteString(section, "Database", Database);
}

void TDBLogonOption::ReadConnection(const TDacConnection& connection) {
    Username = connection.Username();
    Password = connection.Password();
    // UseUnicode is copied as text from the connection's specific option of that name.
    UseUnicode = connection.SpecificOptions().Values("UseUnicode");
    Database = connection.Database();
}

void TDBLogonOption::WriteLogon(TDacConnection& connection) const {
    connection.SetDatabase(Database);
    connection.SetUsername(Username);
    connection.SetPassword(Password);
}

void TDBLogonOption::LoadFromConnection(const TDacConnection& connection, const TSSHConnection* ssh) {
    // Without a tunnel object, the SSH fields keep their values.
    if (ssh) {
        UseSSH = ssh->Active;
        *SSHOption = ssh->Option;
    }
    ReadConnection(connection);
}

void TDBLogonOption::ApplyToConnection(TDacConnection& connection, TSSHConnection* ssh) const {
    // The tunnel gets a copy of the SSH option before the connection settings are written.
    if (ssh) ssh->Option = *SSHOption;
    WriteConnection(connection);
}

std::string TDBLogonOption::ConnectionName(const std::string& user, const std::string& server, int port,
                                           const std::string& database) {
    // Each part that is present adds its separator: "sa", "db1", 5432 and "main" give
    // "sa@db1:5432:main". With no database the trailing ":" is stripped, giving "sa@db1:5432", and
    // a port of 0 or less is left out.
    std::string name;
    if (!user.empty()) name += user + "@";
    if (!server.empty()) name += server + ":";
    if (port > 0) name += std::to_string(port) + ":";
    name += database;
    return StripTrailingChar(name, ':');
}

std::string TDBLogonOption::GetConnectionName(const TDacConnection& connection) const {
    // Neither Access nor DBF connections have a server or a port.
    return ConnectionName(connection.Username(), "", 0, connection.Database());
}

} // namespace velmora
