#include "db/DBFDBLogonOption.h"

#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "db/CustomIniFile.h"
#include "platform/RegistryStore.h"

#include <filesystem>

namespace velmora {

bool TDBFDBLogonOption::Validate() {
    ErrorText.clear();
    if (Trim(Database).empty()) {
        ErrorText = "Please choose DBF path.";
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(Database, ec)) {
        ErrorText = "Path " + Database + " not exists.";
        return false;
    }
    return true;
}

void TDBFDBLogonOption::LoadFromRegistry(const std::string& entryName) {
    TDBLogonOption::LoadFromRegistry(entryName);
    DBFFormat = TRegistryStore()
                    .ReadString(EntryKey(entryName), "DBFFormat")
                    .value_or(std::string(kDefaultDBFFormatName));
}

void TDBFDBLogonOption::SaveToRegistry(const std::string& entryName) const {
    TDBLogonOption::SaveToRegistry(entryName);
    TRegistryStore().WriteString(EntryKey(entryName), "DBFFormat", DBFFormat);
}

void TDBFDBLogonOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
    TDBLogonOption::LoadFromIni(ini, section);
    DBFFormat = ini.ReadString(section, "DBFFormat", std::string(kDefaultDBFFormatName));
}

void TDBFDBLogonOption::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
    TDBLogonOption::SaveToIni(ini, section);
    ini.WriteString(section, "DBFFormat", DBFFormat);
}

void TDBFDBLogonOption::LoadFromParams(const TParamList& params) {
    Username = ParamValue(params, "dbf_username");
    Password = ParamValue(params, "dbf_password");
    Database = ParamValue(params, "dbf_database");
    DBFFormat = ParamValue(params, "dbf_format");
    UseUnicode = UnicodeParam(ParamValue(params, "dbf_unicode"));
}

std::string TDBFDBLogonOption::GetCommandLine() const {
    return CommandPair("dbf_username", Username) + CommandPair("dbf_password", Password) +
           CommandPair("dbf_database", Database) + CommandPair("dbf_format", DBFFormat) +
           CommandPair("dbf_unicode", UseUnicode);
}

void TDBFDBLogonOption::ReadConnection(const TDacConnection& connection) {
    TDBLogonOption::ReadConnection(connection);
    DBFFormat = connection.SpecificOptions().Values("DBFFormat");
}

void TDBFDBLogonOption::WriteConnection(TDacConnection& connection) const {
    WriteLogon(connection);
    connection.SpecificOptions().SetValue("DBFFormat", DBFFormat);
    connection.SpecificOptions().SetValue("UseUnicode", UseUnicode);
    connection.SpecificOptions().SetValue("Direct", "True");
}

} // namespace velmora
