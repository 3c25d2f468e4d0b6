#pragma once
#include "core/Object.h"

#include <string>

namespace velmora {

// Makes a new, empty Access database file. No component on this platform can
// write an Access file (the reader is read-only), so CreateDatabase always
// fails with a message naming the file; the connection texts are kept for
// the day one can.
class TAccessCreator : public TObject {
public:
    TAccessCreator(std::string fileName, std::string user, std::string password);

    // "Provider=Microsoft.ACE.OLEDB.12.0;" for .accdb, else the Jet provider.
    std::string ProviderText() const;
    // Provider + "Data Source=" + file, then the user and the database
    // password when a password is given.
    std::string ConnectionString() const;
    // Raises "<reason>  Access file: <file>".
    void CreateDatabase();

    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    std::string FUser;
    std::string FPassword;
};

} // namespace velmora
