#pragma once
#include "dac/DacProvider.h"
#include "dac/access/MdbDatabase.h"

#include <map>
#include <memory>
#include <string>

namespace velmora {

// The "Access" provider: an .mdb/.accdb file read through libmdb, every user
// table a read-only SQLite virtual table (AccessVirtualTable.h), every saved
// select query a view.
class TAccessDacProvider : public TDacProvider {
public:
    std::string GetProviderName() const override { return "Access"; }
    std::unique_ptr<TDacProviderConnection> CreateConnection() override;
    // "UseUnicode" and "DriverVersion" are accepted as the logon writes them;
    // "CodePage" names the code page of Jet 3 text (empty: the file's own).
    TDacOptions DefaultSpecificOptions() const override;
};

class TAccessModule;

class TAccessProviderConnection : public TDacProviderConnection {
public:
    TAccessProviderConnection();
    ~TAccessProviderConnection() override;

    void Connect(const TDacConnectParams& params) override;
    void Disconnect() override;
    std::string TranslateSql(const std::string& sql) override;
    std::string ServerVersion() const override;
    TDacMetaTable GetMetaData(const std::string& kind, const TDacOptions& restrictions) override;
    void DescribeColumn(const TSqliteStatement& stmt, int col, TDacColumnDesc& desc) override;
    std::int64_t KnownRecordCount(const std::string& sql) override;
    std::string ReadOnlyMessage() const override;

    TMdbDatabase* Database() const { return FDb.get(); }
    // Saved select queries that could not be made views: name -> reason.
    const std::map<std::string, std::string>& BrokenViews() const { return FBrokenViews; }

private:
    void DeclareTables();
    void DeclareViews();

    std::unique_ptr<TMdbDatabase> FDb;
    std::unique_ptr<TAccessModule> FModule;
    std::vector<std::string> FViews;                 // select queries, catalog order
    std::map<std::string, std::string> FBrokenViews; // lower-case name -> message
    std::map<std::string, std::string> FViewNames;   // lower-case name -> name
};

} // namespace velmora
