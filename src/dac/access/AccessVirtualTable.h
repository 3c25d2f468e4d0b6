#pragma once
// The Access provider's SQLite virtual-table module "access_table": each user
// table of an .mdb/.accdb file, read through libmdb (TMdbDatabase), becomes a
// read-only virtual table of the provider's in-memory SQLite database. What
// SQL sees of an Access column is decided here: the type it is declared with
// (AccessColumnType) and the value each Access type hands to SQLite (the
// cursor's Column: Yes/No as -1 or 0, Currency as a number or, beyond what a
// double holds, exact text, Date/Time as "yyyy-mm-dd hh:nn:ss" text, ...).
// The texts themselves come from MdbValueDecoder.h.
//
//   TAccessModule module(db);                        // db: an open TMdbDatabase
//   sqlite.CreateModule("access_table", &module);    // TSqliteDatabase
//   sqlite.Exec("CREATE VIRTUAL TABLE \"Orders\" USING access_table");
//   ... SELECT * FROM "Orders" WHERE "OrderID" = 10248
//
// A table scans its rows in file order; an equality on a column is served from
// a row index of that column, built by one scan when a statement first asks
// for it (joins). Every change is refused with a read-only message.
#include "dac/DacTypes.h"
#include "dac/SqliteVtabModule.h"
#include "dac/access/MdbDatabase.h"

#include <memory>
#include <string>

namespace velmora {

// Field type, SQL type name and size of an Access column, as the virtual
// table declares it and the provider reports it ("VARCHAR", "LONGCHAR",
// "COUNTER", ...).
struct TAccessColumnType {
    TFieldType DataType = ftUnknown;
    std::string TypeName;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
};
TAccessColumnType AccessColumnType(const TMdbColumnInfo& col);

// The module; `argv[2]` of CREATE VIRTUAL TABLE names the Access table. The
// database outlives the module and every table it made.
class TAccessModule : public TSqliteModule {
public:
    explicit TAccessModule(TMdbDatabase& db) : FDb(db) {}
    std::unique_ptr<TSqliteVirtualTable> Connect(sqlite3* db, int argc, const char* const* argv,
                                                 std::string& declaration) override;

private:
    TMdbDatabase& FDb;
};

} // namespace velmora
