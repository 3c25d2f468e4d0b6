/*
 * Loads, checks and writes the logon settings of an Access file. LoadFromParams reads them from a
 * parameter list, and GetCommandLine writes them back under the access_* keys. Validate requires
 * an existing regular file. WriteConnection puts the logon, the Unicode flag and a driver version
 * chosen by file extension on a connection.
 */
#include "db/AccessDBLogonOption.h"

#include "core/TextUtils.h"
#include "dac/DacConnection.h"

#include <filesystem>

namespace velmora {

namespace {

std::string ParamWithFallback(const TParamList& params, const std::string& key, const std::string& fallback) {
    // An empty prefixed value, whether absent or empty, yields the unprefixed key's value:
    // access_database="" and database="a.mdb" give "a.mdb".
    std::string v = ParamValue(params, key);
    return v.empty() ? ParamValue(params, fallback) : v;
}

} // namespace

bool TAccessDBLogonOption::Validate() {
    ErrorText.clear();
    // A path of only whitespace counts as none. The existence check below uses the untrimmed path.
    if (Trim(Database).empty()) {
        ErrorText = "Please choose Access file.";
        return false;
    }
    // With the error_code overload, an unreadable path returns false instead of throwing, so it is
    // reported as not existing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Database, ec)) {
        ErrorText = "File " + Database + " not exists.";
        return false;
    }
    return true;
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

std::string TAccessDBLogonOption::DriverVersionOf(const std::string& file) {
    return LowerCase(std::filesystem::path(file).extension().string()) == ".accdb" ? "dvAccdb" : "dvAuto";
}

void TAccessDBLogonOption::WriteConnection(TDacConnection& connection) const {
    WriteLogon(connection);
    connection.SpecificOptions().SetValue("UseUnicode", UseUnicode);
    connection.SpecificOptions().SetValue("DriverVersion", DriverVersionOf(Database));
}

} // namespace velmora
