#include "dbf/sql/DBFDirectConnector.h"

#include "core/TextUtils.h"
#include "dac/DacTypes.h"
#include "dbf/io/DBFError.h"

#include <algorithm>
#include <sys/stat.h>

namespace velmora {

TVirtualConnection& TCustomDBFDirectConnector::InternalConnection() const {
    if (!FInternalConnection) throw EDacError("Connection is not active");
    return *FInternalConnection;
}

TDBFDirectConnector::~TDBFDirectConnector() {
    Disconnect();
}

void TDBFDirectConnector::Connect(const std::string& database, TDBFFormat format, TSqliteDatabase& sqlite,
                                  int codePage) {
    Disconnect();
    struct stat st {};
    if (database.empty() || stat(database.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        DbfRaise("\"%s\" is not a valid path", database.c_str());
    FDatabaseName = database;
    FDatabase = std::make_unique<TDBFDatabase>(database);
    auto conn = std::make_unique<TVirtualConnection>(sqlite, database, format);
    conn->SetCodePage(codePage);
    std::vector<std::string> files;
    FDatabase->GetTableNames(files);
    // A fixed order keeps table lists the same from one connect to the next.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        std::string la = LowerCase(a), lb = LowerCase(b);
        return la != lb ? la < lb : a < b;
    });
    for (const auto& f : files) {
        // An empty file is what a creation killed before its one write of
        // the table leaves: no table (CREATE TABLE replaces it). A file with
        // bytes that is no table stays listed, so that using it says why.
        struct stat fileStat {};
        if (stat((database + "/" + f).c_str(), &fileStat) == 0 && fileStat.st_size == 0) continue;
        conn->RegisterFoundTable(f.substr(0, f.size() - 4), f);
    }
    conn->Open();
    FInternalConnection = std::move(conn);
}

void TDBFDirectConnector::Disconnect() {
    if (FInternalConnection) {
        auto conn = std::move(FInternalConnection);
        conn->Close();
    }
    FDatabase.reset();
}

} // namespace velmora
