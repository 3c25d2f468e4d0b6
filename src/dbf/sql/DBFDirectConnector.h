#pragma once
// Direct mode of a DBF connection: the folder, its tables and the in-memory
// SQL connection that serves them.
#include "dac/SqliteDatabase.h"
#include "dbf/sql/VirtualConnection.h"
#include "dbf/table/DBFData.h"

#include <memory>
#include <string>

namespace velmora {

class TDBFConnection;

class TCustomDBFDirectConnector {
public:
    explicit TCustomDBFDirectConnector(TDBFConnection* owner) : FOwner(owner) {}
    virtual ~TCustomDBFDirectConnector() = default;
    TDBFConnection* Owner() const { return FOwner; }
    // Raises "Connection is not active" while disconnected.
    TVirtualConnection& InternalConnection() const;
    bool Connected() const { return FInternalConnection != nullptr; }

protected:
    TDBFConnection* FOwner; // not owned
    std::unique_ptr<TVirtualConnection> FInternalConnection;
};

class TDBFDirectConnector : public TCustomDBFDirectConnector {
public:
    using TCustomDBFDirectConnector::TCustomDBFDirectConnector;
    ~TDBFDirectConnector() override;

    // Checks the folder, registers every "*.dbf" file as a table named by the
    // file name without extension, opens SQLite with the module.
    // codePage: see TVirtualConnection::CodePage.
    void Connect(const std::string& database, TDBFFormat format, TSqliteDatabase& sqlite, int codePage = 0);
    void Disconnect();

    const std::string& DatabaseName() const { return FDatabaseName; }
    TDBFDatabase* Database() const { return FDatabase.get(); }

private:
    std::string FDatabaseName;
    std::unique_ptr<TDBFDatabase> FDatabase;
};

} // namespace velmora
