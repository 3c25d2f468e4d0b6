#pragma once
#include "dac/DacProvider.h"
#include "dac/SqliteVtabModule.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// A tiny writable virtual table: columns from the USING arguments, rows in a
// map by row id. Counts scans so tests can tell whether a statement read it.
class TMemTable : public TSqliteVirtualTable {
public:
    explicit TMemTable(std::vector<std::string> columns) : Columns(std::move(columns)) {}
    std::vector<std::string> Columns;
    std::map<std::int64_t, std::vector<TDacValue>> Rows;
    std::int64_t NextRowId = 1;
    int Scans = 0;
    int UpdateCalls = 0;

    std::unique_ptr<TSqliteVirtualCursor> OpenCursor() override;
    void Update(int argc, sqlite3_value** argv, std::int64_t* newRowId) override;
};

class TMemModule : public TSqliteModule {
public:
    std::map<std::string, TMemTable*> Tables; // by name, not owned (SQLite owns them)
    std::unique_ptr<TSqliteVirtualTable> Connect(sqlite3* db, int argc, const char* const* argv,
                                                 std::string& declaration) override;
};

// Provider "TestSqlite": a plain in-memory SQLite database with the module
// "memtab". On top:
// - "TOUCH <name>" is run by the provider itself (counts in Touched);
// - the words True/False are translated to 1/0 before SQLite prepares;
// - "select * from <memtab table>" has a known row count (no scan);
// - SpecificOptions "ReadOnly"=True refuses every statement that writes and
//   all cached updates with "Database is read-only".
class TTestProviderConnection : public TDacProviderConnection {
public:
    void Connect(const TDacConnectParams& params) override;
    bool IsOwnStatement(const std::string& sql) override;
    void ExecuteOwnStatement(const std::string& sql, std::int64_t& rowsAffected) override;
    std::string TranslateSql(const std::string& sql) override;
    std::int64_t KnownRecordCount(const std::string& sql) override;
    std::string ReadOnlyMessage() const override { return FReadOnly ? "Database is read-only" : ""; }
    std::string ServerVersion() const override { return "test server"; }

    TMemModule Module;
    std::vector<std::string> Touched;
    TDacConnectParams Params;

private:
    bool FReadOnly = false;
};

class TTestProvider : public TDacProvider {
public:
    std::string GetProviderName() const override { return "TestSqlite"; }
    std::unique_ptr<TDacProviderConnection> CreateConnection() override {
        return std::make_unique<TTestProviderConnection>();
    }
};

void RegisterTestProvider();

} // namespace velmora::test
