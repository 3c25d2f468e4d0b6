/*
 * Keeps the DBF logon's folder, format, Unicode flag and code page in step across the registry,
 * profile files, command-line parameters and a live connection. Registry, profile and connection
 * reads call the base class first and then add DBFFormat and CodePage. LoadFromParams and
 * GetCommandLine instead handle every field themselves under "dbf_" names. Validate checks that
 * the chosen folder exists.
 */
#include "db/DBFDBLogonOption.h"

#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "db/CustomIniFile.h"
#include "platform/RegistryStore.h"

#include <filesystem>

namespace velmora {

bool TDBFDBLogonOption::Validate() {
    ErrorText.clear();
    // A blank or whitespace-only path is refused before any filesystem check. ErrorText is cleared
    // first, so a passing check leaves it empty.
    if (Trim(Database).empty()) {
        ErrorText = "Please choose DBF path.";
        return false;
    }
    std::error_code ec;
    // The error_code overload reports failure as false instead of throwing. A missing path, an
    // unreadable path and a plain file path all end in the "not exists" message.
    if (!std::filesystem::is_directory(Database, ec)) {
        ErrorText = "Path " + Database + " not exists.";
        return false;
    }
    return true;
}

void TDBFDBLogonOption::LoadFromRegistry(const std::string& entryName) {
    TDBLogonOption::LoadFromRegistry(entryName);
    // A missing DBFFormat falls back to kDefaultDBFFormatName, and a missing CodePage becomes
    // empty.
    DBFFormat = TRegistryStore()
                    .ReadString(EntryKey(entryName), "DBFFormat")
                    .value_or(std::string(kDefaultDBFFormatName));
    CodePage = TRegistryStore().ReadString(EntryKey(entryName), "CodePage").value_or("");
}

void TDBFDBLogonOption::SaveToRegistry(const std::string& entryName) const {
    TDBLogonOption::SaveToRegistry(entryName);
    TRegistryStore().WriteString(EntryKey(entryName), "DBFFormat", DBFFormat);
    TRegistryStore().WriteString(EntryKey(entryName), "CodePage", CodePage);
}

void TDBFDBLogonOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
    TDBLogonOption::LoadFromIni(ini, section);
    DBFFormat = ini.ReadString(section, "DBFFormat", std::string(kDefaultDBFFormatName));
    // Only the profile path trims the code page on load; the registry path keeps it as stored.
    CodePage = Trim(ini.ReadString(section, "CodePage", ""));
}

void TDBFDBLogonOption::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
    TDBLogonOption::SaveToIni(ini, section);
    ini.WriteString(section, "DBFFormat", DBFFormat);
    ini.WriteString(section, "CodePage", CodePage);
}

void TDBFDBLogonOption::LoadFromParams(const TParamList& params) {
    // Unlike OverrideFromParams, this assigns every field from its "dbf_" parameter whether or not
    // that parameter was given.
    Username = ParamValue(params, "dbf_username");
    Password = ParamValue(params, "dbf_password");
    Database = ParamValue(params, "dbf_database");
    DBFFormat = ParamValue(params, "dbf_format");
    UseUnicode = UnicodeParam(ParamValue(params, "dbf_unicode"));
    CodePage = ParamValue(params, "dbf_codepage");
}

void TDBFDBLogonOption::OverrideFromParams(const TParamList& params) {
    // Only the code page can be overridden, and only when its parameter is present.
    if (HasParam(params, "dbf_codepage")) CodePage = ParamValue(params, "dbf_codepage");
}

std::string TDBFDBLogonOption::GetCommandLine() const {
    // The code-page pair is written only when it is not blank; every other pair, including the
    // password, is always written.
    return CommandPair("dbf_username", Username) + CommandPair("dbf_password", Password) +
           CommandPair("dbf_database", Database) + CommandPair("dbf_format", DBFFormat) +
           CommandPair("dbf_unicode", UseUnicode) +
           (Trim(CodePage).empty() ? std::string() : CommandPair("dbf_codepage", CodePage));
}

void TDBFDBLogonOption::ReadConnection(const TDacConnection& connection) {
    TDBLogonOption::ReadConnection(connection);
    DBFFormat = connection.SpecificOptions().Values("DBFFormat");
    CodePage = connection.SpecificOptions().Values("CodePage");
}

void TDBFDBLogonOption::WriteConnection(TDacConnection& connection) const {
    // WriteLogon, not the base WriteConnection, sets the common logon fields. The DBF options then
    // go into SpecificOptions, with the code page trimmed and Direct forced to "True".
    WriteLogon(connection);
    connection.SpecificOptions().SetValue("DBFFormat", DBFFormat);
    connection.SpecificOptions().SetValue("UseUnicode", UseUnicode);
    connection.SpecificOptions().SetValue("CodePage", Trim(CodePage));
    connection.SpecificOptions().SetValue("Direct", "True");
}

} // namespace velmora
