/*
 * Keeps the DBF tables of one folder and declares each as a DBFModule virtual table in an
 * in-memory SQLite database. Open creates the module, registration adds TRegisteredTable entries
 * that own their TDBFData, and DeclareTables runs CREATE VIRTUAL TABLE, through which the module's
 * Connect finds the entry by name. Failures while registering files found in the folder or while
 * declaring are logged and kept per table name, so the remaining tables stay usable. FGeneration
 * changes whenever the set of tables changes. Close removes every declaration before SQLite closes
 * and before the table data is freed.
 */
#include "dbf/sql/VirtualConnection.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacSqlText.h"
#include "dbf/io/DBFError.h"
#include "dbf/sql/DBFVirtualTable.h"

namespace velmora {

TVirtualConnection::TVirtualConnection(TSqliteDatabase& sqlite, std::string database, TDBFFormat format)
    : FSqlite(sqlite), FDatabase(std::move(database)), FDBFFormat(format) {}

// Close may throw while writing buffered data; a destructor must not let that escape.
TVirtualConnection::~TVirtualConnection() {
    try {
        Close();
    } catch (...) {
        // closing after a failure: nothing more to report
    }
}

// An already open database is reused; otherwise a private in-memory one is opened.
void TVirtualConnection::Open() {
    if (!FSqlite.IsOpen()) FSqlite.Open(":memory:");
    FModule = std::make_unique<TDBFModule>(*this);
    // SQLite keeps the raw module pointer, so FModule is reset in Close only after the database is
    // closed.
    FSqlite.CreateModule("DBFModule", FModule.get());
    // SQL on the folder works on its tables and nowhere else.
    FSqlite.SetGuard({"SQL on the DBF folder \"" + FDatabase + "\"", ""});
}

void TVirtualConnection::Close() {
    if (FSqlite.IsOpen()) {
        // Declarations are dropped before the data they point to is freed. A failing drop does not
        // stop the others from being dropped or SQLite from closing.
        for (auto& t : FTables)
            if (t->Declared) {
                try {
                    DropDeclaration(*t);
                } catch (...) {
                    // the database goes away below anyway
                }
            }
        FSqlite.Close();
    }
    // Tables close (and write what they buffered) as their objects go.
    FTables.clear();
    // Even an empty Close changes the generation, so holders of table data look it up again after
    // a reopen.
    ++FGeneration;
    FModule.reset();
}

TRegisteredTable& TVirtualConnection::RegisterTable(const std::string& name, const std::string& fileName) {
    if (Trim(name).empty()) DbfRaise("Table name cannot be empty");
    // Names are compared without regard to case, so "Items" and "ITEMS" conflict.
    if (FindTable(name)) DbfRaise("Table %s already registered", name.c_str());
    auto t = std::make_unique<TRegisteredTable>();
    t->Name = name;
    t->FileName = fileName;
    // The data object is built with the connection's current code page, which is why SetCodePage
    // has to come first.
    t->Data = std::make_unique<TDBFData>(FDatabase, FDBFFormat, fileName, FCodePage);
    FTables.push_back(std::move(t));
    ++FGeneration;
    return *FTables.back();
}

// The two name checks repeat those in RegisterTable so that they can be logged instead of thrown.
// Only a failure of the data object itself is kept in FOpenErrors.
TRegisteredTable* TVirtualConnection::RegisterFoundTable(const std::string& name,
                                                         const std::string& fileName) {
    // A file the folder cannot serve is logged and left out, so that the
    // rest of the folder stays usable.
    if (Trim(name).empty()) {
        TLog::Global().Error("Table file " + fileName + " left out: Table name cannot be empty");
        return nullptr;
    }
    if (TRegisteredTable* other = FindTable(name)) {
        TLog::Global().Error("Table file " + fileName + " left out: table " + name +
                             " is already registered from " + other->FileName);
        return nullptr;
    }
    try {
        return &RegisterTable(name, fileName);
    } catch (const EDBFError& e) {
        TLog::Global().Error("Table file " + fileName + " left out: " + e.what());
        FOpenErrors.emplace_back(name, e.what());
        return nullptr;
    }
}

// Registration errors are searched first. A table that registered but failed to declare reports
// its DeclareError, and an unknown name gives an empty string.
std::string TVirtualConnection::OpenError(const std::string& name) const {
    for (const auto& [n, error] : FOpenErrors)
        if (SameText(n, name)) return error;
    for (const auto& t : FTables)
        if (SameText(t->Name, name)) return t->DeclareError;
    return {};
}

bool TVirtualConnection::HasOpenErrors() const {
    if (!FOpenErrors.empty()) return true;
    for (const auto& t : FTables)
        if (!t->DeclareError.empty()) return true;
    return false;
}

void TVirtualConnection::UnregisterTable(const std::string& name) {
    for (size_t i = 0; i < FTables.size(); ++i)
        if (SameText(FTables[i]->Name, name)) {
            // The declaration goes first so that SQLite holds no virtual table over data that is
            // about to be freed.
            if (FTables[i]->Declared) DropDeclaration(*FTables[i]);
            FTables.erase(FTables.begin() + static_cast<std::ptrdiff_t>(i));
            ++FGeneration;
            return;
        }
}

TRegisteredTable* TVirtualConnection::FindTable(const std::string& name) {
    for (auto& t : FTables)
        if (SameText(t->Name, name)) return t.get();
    return nullptr;
}

void TVirtualConnection::DeclareTables() {
    for (auto& t : FTables) {
        // A table whose declaration failed once is skipped from then on, so its error is logged
        // only once.
        if (t->Declared || !t->DeclareError.empty()) continue;
        try {
            DeclareTable(*t);
        } catch (const std::exception& e) {
            t->DeclareError = e.what();
            TLog::Global().Error("Table " + t->Name + " cannot be used: " + t->DeclareError);
        }
    }
}

void TVirtualConnection::DeclareTable(TRegisteredTable& table) {
    // Creating the virtual table calls TDBFModule::Connect, which finds this entry by name.
    // Declared is set only after that succeeds.
    FSqlite.Exec("CREATE VIRTUAL TABLE " + DacSql::QuoteIdentifier(table.Name) + " USING DBFModule");
    table.Declared = true;
}

void TVirtualConnection::DropDeclaration(TRegisteredTable& table) {
    // Marked undeclared before the drop runs, so a failing DROP does not leave the entry claiming
    // a declaration.
    table.Declared = false;
    FSqlite.Exec("DROP TABLE IF EXISTS " + DacSql::QuoteIdentifier(table.Name));
}

} // namespace velmora
