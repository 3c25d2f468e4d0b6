#include "db/AccessDBLogonOption.h"

#include "app/core/TextUtils.h"
#include "dac/DacConnection.h"
#include "db/CustomIniFile.h"
#include "platform/RegistryStore.h"

#include <filesystem>

namespace velmora {

namespace {

std::string ParamWithFallback(const TParamList& params, const std::string& key, const std::string& fallback) {
    std::string v = ParamValue(params, key);
    return v.empty() ? ParamValue(params, fallback) : v;
}

} // namespace

bool TAccessDBLogonOption::Validate() {
    ErrorText.clear();
    if (Trim(Database).empty()) {
        ErrorText = "Please choose Access file.";
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Database, ec)) {
        ErrorText = "File " + Database + " not exists.";
        return false;
    }
    return true;
}

void TAccessDBLogonOption::LoadFromRegistry(const std::string& entryName) {
    TDBLogonOption::LoadFromRegistry(entryName);
    TRegistryStore store;
    std::string key = EntryKey(entryName);
    Username = store.ReadString(key, "Username").value_or("");
    Database = store.ReadString(key, "Database").value_or("");
}

void TAccessDBLogonOption::SaveToRegistry(const std::string& entryName) const {
    TDBLogonOption::SaveToRegistry(entryName);
    TRegistryStore store;
    std::string key = EntryKey(entryName);
    store.WriteString(key, "Username", Username);
    store.WriteString(key, "Database", Database);
}

void TAccessDBLogonOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
    TDBLogonOption::LoadFromIni(ini, section);
    Username = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
}

void TAccessDBLogonOption::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
    TDBLogonOption::SaveToIni(ini, section);
    ini.WriteString(section, "Username", Username);
    ini.WriteString(section, "Database", Database);
}

void TAccessDBLogonOption::LoadFromParams(const TParamList& params) {
    Username = ParamWithFallback(params, "access_username", "username");
    Password = ParamWithFallback(params, "access_password", "password");
    Database = ParamWithFallback(params, "access_database", "database");
    UseUnicode = UnicodeParam(ParamValue(params, "access_unicode"));
}

std::string TAccessDBLogonOption::GetCommandLine() const {
    return CommandPair("access_username", Username) + CommandPair("access_password", Password) +
           CommandPair("access_database", Database) + CommandPair("access_unicode", UseUnicode);
}

void TAccessDBLogonOption::ReadConnection(const TDacConnection& connection) {
    TDBLogonOption::ReadConnection(connection);
    Database = connection.Database();
}

std::string TAccessDBLogonOption::DriverVersionOf(const std::string& file) {
    return LowerCase(std::filesystem::path(file).extension().string()) == ".accdb" ? "dvAccdb" : "dvAuto";
}

void TAccessDBLogonOption::WriteConnection(TDacConnection& connection) const {
    connection.SetDatabase(Database);
    connection.SetUsername(Username);
    connection.SetPassword(Password);
    connection.SpecificOptions().SetValue("UseUnicode", UseUnicode);
    connection.SpecificOptions().SetValue("DriverVersion", DriverVersionOf(Database));
}

} // namespace velmora
