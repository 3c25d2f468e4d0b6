/*
 * Wraps a provider connection created by name through TDacProviders and tracks the datasets
 * attached to it. Connect builds the provider and its connection from the stored parameters and
 * keeps them only after the provider's Connect succeeds; Disconnect tells every attached dataset
 * first, then drops the provider and closes the connection. Transaction calls pass through to the
 * provider, while FInTransaction refuses a second start and a commit or rollback without one. The
 * destructor disconnects and detaches every dataset.
 */
#include "dac/DacConnection.h"

#include "dac/DacDataSet.h"
#include "dac/DacQuery.h"

#include <algorithm>

namespace velmora {

TDacConnection::~TDacConnection() {
    try {
        Disconnect();
    } catch (...) {
        // A destructor must not raise; the provider has freed what it could.
    }
    // The loop runs over a copy, so a dataset that detaches itself during the call does not
    // invalidate it.
    for (TDacDataSet* ds : std::vector<TDacDataSet*>(FDataSets))
        ds->SetConnection(nullptr);
}

void TDacConnection::SetProviderName(const std::string& name) {
    // The provider can be changed only while the connection is closed.
    if (Connected()) throw EDacError("Cannot change the provider of an open connection");
    FProviderName = name;
}

void TDacConnection::Connect() {
    if (Connected()) return;
    if (FProviderName.empty()) throw EDacError("Provider name is not set");
    std::unique_ptr<TDacProvider> provider = TDacProviders::Create(FProviderName);
    // Nothing is stored in members until the connect succeeds, so a failed Connect leaves the
    // object disconnected, and the provider and connection are destroyed as the exception leaves.
    std::unique_ptr<TDacProviderConnection> conn = provider->CreateConnection();
    TDacConnectParams params;
    params.Database = FDatabase;
    params.Server = FServer;
    params.Port = FPort;
    params.Username = FUsername;
    params.Password = FPassword;
    params.SpecificOptions = FSpecificOptions;
    conn->SetConnectParams(params);
    try {
        conn->Connect(params);
    } catch (...) {
        // Errors from this cleanup are swallowed so that the original exception is the one
        // rethrown.
        try {
            conn->Disconnect();
        } catch (...) {
        }
        throw;
    }
    FProvider = std::move(provider);
    FConnection = std::move(conn);
    FInTransaction = false;
}

void TDacConnection::Disconnect() {
    // When not connected, this returns at once, so the destructor and repeated calls do nothing.
    if (!FConnection) return;
    // Statements first: SQLite and the provider's tables go next.
    for (TDacDataSet* ds : std::vector<TDacDataSet*>(FDataSets))
        ds->ConnectionClosing();
    // FConnection is emptied before closing, so CheckConnected already fails and the object counts
    // as disconnected even if the provider's Disconnect throws.
    std::unique_ptr<TDacProviderConnection> conn = std::move(FConnection);
    FInTransaction = false;
    FProvider.reset();
    conn->Disconnect();
}

TDacProviderConnection& TDacConnection::CheckConnected() const {
    if (!FConnection) throw EDacError("Connection is not active");
    return *FConnection;
}

void TDacConnection::StartTransaction() {
    TDacProviderConnection& c = CheckConnected();
    if (FInTransaction) throw EDacError("Transaction is already active");
    c.StartTransaction();
    FInTransaction = true;
}

void TDacConnection::Commit() {
    TDacProviderConnection& c = CheckConnected();
    if (!FInTransaction) throw EDacError("Transaction is not active");
    c.Commit();
    FInTransaction = false;
}

void TDacConnection::Rollback() {
    TDacProviderConnection& c = CheckConnected();
    if (!FInTransaction) throw EDacError("Transaction is not active");
    // The transaction is over whatever the provider says.
    FInTransaction = false;
    c.Rollback();
}

std::string TDacConnection::ServerVersion() const {
    return CheckConnected().ServerVersion();
}
std::string TDacConnection::ClientVersion() const {
    return CheckConnected().ClientVersion();
}

std::int64_t TDacConnection::ExecSQL(const std::string& sql) {
    // Checked before the query is built, so an inactive connection raises "Connection is not
    // active".
    CheckConnected();
    TDacQuery q(this);
    q.SetSQL(sql);
    q.Execute();
    return q.RowsAffected();
}

void TDacConnection::AttachDataSet(TDacDataSet* ds) {
    // Attaching the same dataset twice keeps a single entry.
    if (std::find(FDataSets.begin(), FDataSets.end(), ds) == FDataSets.end()) FDataSets.push_back(ds);
}

void TDacConnection::DetachDataSet(TDacDataSet* ds) {
    std::erase(FDataSets, ds);
}

} // namespace velmora
