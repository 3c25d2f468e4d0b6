#pragma once
// The in-memory SQLite side of a DBF folder: the registered tables and the
// module "DBFModule" that exposes each as a virtual table.
#include "dac/SqliteDatabase.h"
#include "dbf/table/DBFData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class TDBFModule;

// One registered table: its name (the file name without extension), the
// file it lives in, and its data object.
struct TRegisteredTable {
    std::string Name;
    std::string FileName; // as found in the folder ("items.dbf", "ORDERS.DBF")
    std::unique_ptr<TDBFData> Data;
    bool Declared = false;
    std::string DeclareError; // why declaring failed; not tried again
};

class TVirtualConnection {
public:
    // `sqlite` belongs to the caller and must outlive this object's use of it.
    TVirtualConnection(TSqliteDatabase& sqlite, std::string database, TDBFFormat format);
    ~TVirtualConnection();

    // Opens ":memory:", registers the module and keeps statements from
    // reaching other files (SqliteGuard.h).
    void Open();
    // Drops every declared table, forgets the registrations, closes SQLite.
    void Close();

    const std::string& Database() const { return FDatabase; }
    TDBFFormat DBFFormat() const { return FDBFFormat; }
    // The code page of the tables it creates and of those whose files name
    // none; 0: the process setting. Set before tables are registered.
    int CodePage() const { return FCodePage; }
    void SetCodePage(int codePage) { FCodePage = codePage; }
    TSqliteDatabase& Sqlite() { return FSqlite; }

    // "Table name cannot be empty", "Table %s already registered".
    TRegisteredTable& RegisterTable(const std::string& name, const std::string& fileName);
    // The same for a file found in the folder: a file that is no table (too
    // short to have a header, locked), a file without a name and a second
    // file of the same name in another case are logged and left out; nullptr
    // then.
    TRegisteredTable* RegisterFoundTable(const std::string& name, const std::string& fileName);
    // Why the table of that name could not be registered or declared; empty
    // when nothing went wrong with it.
    std::string OpenError(const std::string& name) const;
    bool HasOpenErrors() const;
    // Drops the declaration first so SQLite holds no pointer to the data.
    void UnregisterTable(const std::string& name);
    TRegisteredTable* FindTable(const std::string& name);
    const std::vector<std::unique_ptr<TRegisteredTable>>& Tables() const { return FTables; }

    // Declares every registered table not yet declared (creation mode 0). A
    // table that cannot be declared (its file cannot be read) is logged once
    // and left undeclared, so the rest of the folder stays usable.
    void DeclareTables();
    void DeclareTable(TRegisteredTable& table);
    void DropDeclaration(TRegisteredTable& table);

    int CreationMode() const { return FCreationMode; }
    // Changes whenever a table is registered or unregistered, so that what
    // holds on to a table's data knows when to look it up again.
    std::uint64_t Generation() const { return FGeneration; }

private:
    TSqliteDatabase& FSqlite;
    std::string FDatabase;
    TDBFFormat FDBFFormat;
    int FCodePage = 0;
    std::unique_ptr<TDBFModule> FModule;
    std::vector<std::unique_ptr<TRegisteredTable>> FTables;
    int FCreationMode = 0;
    std::uint64_t FGeneration = 1;
    std::vector<std::pair<std::string, std::string>> FOpenErrors; // files left out: name, reason
};

} // namespace velmora
