/*
 * Keeps the file name and logon of an Access database to be created and builds provider connection
 * text from them. Creating the file itself always raises an exception that names the file.
 */
#include "db/AccessCreator.h"

#include "core/TextUtils.h"
#include "platform/Exception.h"

#include <filesystem>

namespace velmora {

TAccessCreator::TAccessCreator(std::string fileName, std::string user, std::string password)
    : FFileName(std::move(fileName)), FUser(std::move(user)), FPassword(std::move(password)) {}

std::string TAccessCreator::ProviderText() const {
    // The extension is compared after lowercasing, so "DATA.ACCDB" picks the first provider, while
    // ".mdb" or a name with no extension gets the older one.
    if (LowerCase(std::filesystem::path(FFileName).extension().string()) == ".accdb")
        return "Provider=Microsoft.ACE.OLEDB.12.0;";
    return "Provider=Microsoft.Jet.OLEDB.4.0;";
}

std::string TAccessCreator::ConnectionString() const {
    std::string s = ProviderText() + "Data Source=" + FFileName;
    if (!FPassword.empty()) s += ";User ID=" + FUser + ";Jet OLEDB:Database Password=" + FPassword;
    return s;
}

void TAccessCreator::CreateDatabase() {
    throw Exception("Creating a new Access database is not supported on this platform; Access files are read "
                    "only here.  Access file: " +
                    FFileName);
}

} // namespace velmora
