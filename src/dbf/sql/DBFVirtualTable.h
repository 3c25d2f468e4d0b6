#pragma once
// A DBF table as an SQLite virtual table: declaration, planning, scans and
// changes through the table's TDBFData.
#include "dac/SqliteVtabModule.h"
#include "dbf/table/DBFData.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TVirtualConnection;
class TSQLiteVirtualTableCursor;

// One search condition of a scan: column (-1 = row identifier), comparison
// code (0 equal, 1 greater, 2 less, 3 greater or equal, 4 less or equal, 13
// LIKE, 21 MATCH, 22 GLOB, 23 REGEXP) and value.
struct TVirtualConstraint {
    int ColumnIndex = 0;
    int Operator = 0;
    TVirtualValue Value;
};

// SQL type name of a column kind ("CHAR", "NUMERIC", ...), without length.
std::string DBFSqlTypeName(const TVirtualFieldDesc& field);
// The type as written in the declaration ("CHAR(10)", "NUMERIC(10, 2)").
std::string DBFSqlDeclType(const TVirtualFieldDesc& field);
// "CREATE TABLE VT(...)" for the columns of a table.
std::string DBFTableDeclaration(const std::vector<TVirtualFieldDesc>& fields);

class TSQLiteVirtualTable : public TSqliteVirtualTable {
public:
    TSQLiteVirtualTable(std::string tableName, TDBFData* data, std::vector<TVirtualFieldDesc> fields);

    const std::string& SchemaName() const { return FSchemaName; }
    const std::string& TableName() const { return FTableName; }
    TDBFData* Data() const { return FData; }
    const std::vector<TVirtualFieldDesc>& Fields() const { return FFields; }

    void BestIndex(sqlite3_index_info* info) override;
    std::unique_ptr<TSqliteVirtualCursor> OpenCursor() override;
    void Update(int argc, sqlite3_value** argv, std::int64_t* newRowId) override;
    void Destroy() override;
    // Outside a connection transaction every statement ends on disk.
    // SQLite runs every statement in its own transaction (the connection's
    // transaction is the tables' undo data): a statement that writes begins
    // here, and its failure rolls the table back to where it began.
    void Begin() override;
    // Outside a connection transaction the statement's buffered records and
    // memo values are written here, where a failure still rolls it back.
    void Sync() override;
    void Commit() override;
    void Rollback() override;

    // Whether plain dBase columns may be read from the record bytes directly.
    bool FastColumns() const { return FFastColumns; }
    bool FoxProNulls() const { return FFoxProNulls; }

    // The cursor whose position the table data currently holds.
    TSQLiteVirtualTableCursor* FPositionOwner = nullptr;

private:
    std::string FSchemaName;
    std::string FTableName;
    TDBFData* FData; // owned by the registration
    std::vector<TVirtualFieldDesc> FFields;
    std::vector<int> FOrderBy;          // ORDER BY columns of the last plan (negative: descending, 1-based)
    std::vector<TVirtualValue> FValues; // new values of the last change
    bool FFastColumns = false;
    bool FFoxProNulls = false;
};

class TSQLiteVirtualTableCursor : public TSqliteVirtualCursor {
public:
    explicit TSQLiteVirtualTableCursor(TSQLiteVirtualTable* table) : FTable(table) {}
    ~TSQLiteVirtualTableCursor() override;

    void Filter(int idxNum, const char* idxStr, int argc, sqlite3_value** argv) override;
    void Next() override;
    bool Eof() const override { return FBookmark == -1; }
    void Column(TSqliteResult& result, int col) override;
    std::int64_t RowId() override { return FBookmark; }

private:
    // Brings the table data back to this cursor's scan when another cursor or
    // a change moved it.
    void Reclaim();

    TSQLiteVirtualTable* FTable;
    std::vector<TVirtualConstraint> FConstraints;
    std::vector<TDBFFilterCondition> FFilter;
    int FBookmark = -1;
    bool FSingleRow = false; // row identifier lookup: at most one row
};

// The module "DBFModule": connects a virtual table to its registered table.
class TDBFModule : public TSqliteModule {
public:
    explicit TDBFModule(TVirtualConnection& owner) : FOwner(owner) {}
    std::unique_ptr<TSqliteVirtualTable> Connect(sqlite3* db, int argc, const char* const* argv,
                                                 std::string& declaration) override;

private:
    TVirtualConnection& FOwner;
};

} // namespace velmora
