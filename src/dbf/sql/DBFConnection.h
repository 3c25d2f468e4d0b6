#pragma once
// The live side of the "DBF" provider: a folder of DBF files served to SQL.
#include "dac/DacProvider.h"
#include "dbf/sql/DBFDirectConnector.h"
#include "dbf/table/DBFDBase.h"

#include <memory>
#include <string>

namespace velmora {

class TDBFConnection : public TDacProviderConnection {
public:
    TDBFConnection();
    ~TDBFConnection() override;

    void Connect(const TDacConnectParams& params) override;
    void Disconnect() override;
    bool IsOwnStatement(const std::string& sql) override;
    void ExecuteOwnStatement(const std::string& sql, std::int64_t& rowsAffected) override;
    void BeforePrepare() override;
    // Prepared single-row INSERTs with parameters go straight to the table.
    std::unique_ptr<TDacDirectStatement> PrepareDirect(const std::string& sql,
                                                       const TDacParams& params) override;
    // Forward-only plain reads of one table are read straight from it.
    std::unique_ptr<TDacDirectCursor> OpenDirect(const std::string& sql) override;
    std::string TranslateSql(const std::string& sql) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    // Builds the tags that tables loaded while empty put off until they
    // close (see TDBFDBase::SetBulkIndexBuild): the tables are closed, and
    // open again on their next use.
    std::vector<std::string> FinishWrites() override;
    std::string ServerVersion() const override { return "direct access"; }
    std::string ClientVersion() const override { return "direct access"; }
    TDacMetaTable GetMetaData(const std::string& kind, const TDacOptions& restrictions) override;
    // The code page the table's file names (header, code page file), else
    // the connection's; opens the table.
    int TableCodePage(const std::string& table) override;
    void DescribeColumn(const TSqliteStatement& stmt, int col, TDacColumnDesc& desc) override;

    const std::string& Database() const { return FDatabase; }
    const std::string& CollatingSequence() const { return FCollatingSequence; }
    // Stored as given; this program always serves the folder directly.
    bool Direct() const { return FDirect; }
    TDBFFormat DBFFormat() const { return FDBFFormat; }
    // Option "CodePage": the code page of new tables and of tables whose
    // files name none; 0 (option empty): the process setting (DbfCodePage).
    int CodePage() const { return FCodePage; }
    int MaxStringSize() const { return 254; }
    TDBFDirectConnector* Connector() const { return FConnector.get(); }

private:
    TVirtualConnection& Internal() const;

    std::string FDatabase;
    std::string FCollatingSequence;
    bool FDirect = false;
    TDBFFormat FDBFFormat = kDefaultDBFFormat;
    int FCodePage = 0;
    std::unique_ptr<TDBFDirectConnector> FConnector;
};

} // namespace velmora
