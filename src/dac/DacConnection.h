#pragma once
#include "core/Object.h"
#include "dac/DacProvider.h"
#include "dac/DacTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDacDataSet;

// A connection to one database through a registered provider. Data sets and
// scripts attach to it (not owned either way); disconnecting closes and
// unprepares every attached data set first, so no statement outlives the
// SQLite database.
class TDacConnection : public TObject {
public:
    TDacConnection() = default;
    ~TDacConnection() override;
    TDacConnection(const TDacConnection&) = delete;
    TDacConnection& operator=(const TDacConnection&) = delete;

    const std::string& ProviderName() const { return FProviderName; }
    void SetProviderName(const std::string& name); // raises while connected
    const std::string& Database() const { return FDatabase; }
    void SetDatabase(const std::string& v) { FDatabase = v; }
    // Kept for server-based providers and the connection's display name; the
    // file-based providers here do not use them.
    const std::string& Server() const { return FServer; }
    void SetServer(const std::string& v) { FServer = v; }
    int Port() const { return FPort; }
    void SetPort(int v) { FPort = v; }
    const std::string& Username() const { return FUsername; }
    void SetUsername(const std::string& v) { FUsername = v; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& v) { FPassword = v; }
    // Kept for the callers that set it; there is never an interactive prompt.
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool v) { FLoginPrompt = v; }
    // Provider options ("UseUnicode", "DBFFormat", "Direct", ...); read by the
    // provider at Connect.
    TDacOptions& SpecificOptions() { return FSpecificOptions; }
    const TDacOptions& SpecificOptions() const { return FSpecificOptions; }

    // Raises EDacError when no provider name is set or it is not registered,
    // and whatever the provider raises (then the connection stays closed).
    void Connect();
    void Disconnect();
    bool Connected() const { return FConnection != nullptr; }
    void SetConnected(bool v) { v ? Connect() : Disconnect(); }

    void StartTransaction(); // raises when one is already open
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }
    // See TDacProviderConnection::FinishWrites; raises when not connected.
    std::vector<std::string> FinishWrites() { return CheckConnected().FinishWrites(); }
    // See TDacProviderConnection::TableCodePage; raises when not connected.
    int TableCodePage(const std::string& table) { return CheckConnected().TableCodePage(table); }

    std::string ServerVersion() const; // raises when not connected
    std::string ClientVersion() const;

    // Runs one statement without result (provider statements included);
    // returns the rows affected.
    std::int64_t ExecSQL(const std::string& sql);

    // The provider objects while connected; nullptr otherwise.
    TDacProvider* Provider() const { return FProvider.get(); }
    TDacProviderConnection* ProviderConnection() const { return FConnection.get(); }
    // The provider connection, raising "Connection is not active" when closed.
    TDacProviderConnection& CheckConnected() const;

    // Used by TDacDataSet.
    void AttachDataSet(TDacDataSet* ds);
    void DetachDataSet(TDacDataSet* ds);

private:
    std::string FProviderName;
    std::string FDatabase;
    std::string FServer;
    int FPort = 0;
    std::string FUsername;
    std::string FPassword;
    bool FLoginPrompt = false;
    TDacOptions FSpecificOptions;
    std::unique_ptr<TDacProvider> FProvider;
    std::unique_ptr<TDacProviderConnection> FConnection;
    bool FInTransaction = false;
    std::vector<TDacDataSet*> FDataSets;
};

} // namespace velmora
