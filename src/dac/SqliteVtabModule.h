#pragma once
// C++ side of an SQLite virtual-table module. A provider derives a module, a
// table and a cursor; the callbacks in SqliteVtabModule.cpp turn every
// exception raised by them into an SQLite error carrying the exception's text,
// so the statement fails with the engine's message and the process lives on.
//
//   class TMyModule : public TSqliteModule { ... Connect(...) returns a TMyTable };
//   TMyModule module;                         // outlives the connection
//   db.CreateModule("my_module", &module);    // TSqliteDatabase
//   db.Exec("create virtual table t using my_module(arg)");
//
// The Access provider (dac/access/AccessVirtualTable.h) and the DBF gateway
// (dbf/sql/DBFVirtualTable.h) are the two modules built on it.
#include "dac/SqliteDatabase.h"

#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// Raised by a callback that wants a particular SQLite result code (for
// example SQLITE_CONSTRAINT for a value that does not convert).
class ESqliteVTabError : public Exception {
public:
    ESqliteVTabError(int code, const std::string& message) : Exception(message), FCode(code) {}
    int Code() const { return FCode; }

private:
    int FCode;
};

// An argument value handed to a callback.
class TSqliteValue {
public:
    explicit TSqliteValue(sqlite3_value* v) : FValue(v) {}
    int Type() const { return sqlite3_value_type(FValue); } // SQLITE_INTEGER, ...
    bool IsNull() const { return Type() == SQLITE_NULL; }
    std::int64_t AsInt64() const { return sqlite3_value_int64(FValue); }
    double AsDouble() const { return sqlite3_value_double(FValue); }
    std::string_view AsText() const {
        const unsigned char* p = sqlite3_value_text(FValue);
        return p ? std::string_view(reinterpret_cast<const char*>(p), sqlite3_value_bytes(FValue))
                 : std::string_view();
    }
    std::string_view AsBlob() const {
        const void* p = sqlite3_value_blob(FValue);
        return p ? std::string_view(static_cast<const char*>(p), sqlite3_value_bytes(FValue))
                 : std::string_view();
    }
    TDacValueView View() const;
    sqlite3_value* Handle() const { return FValue; }

private:
    sqlite3_value* FValue;
};

// The result slot of a column callback.
class TSqliteResult {
public:
    explicit TSqliteResult(sqlite3_context* ctx) : FCtx(ctx) {}
    void SetNull() { sqlite3_result_null(FCtx); }
    void SetInt64(std::int64_t v) { sqlite3_result_int64(FCtx, v); }
    void SetDouble(double v) { sqlite3_result_double(FCtx, v); }
    // Copies the bytes (SQLITE_TRANSIENT).
    void SetText(std::string_view v) {
        sqlite3_result_text(FCtx, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void SetBlob(std::string_view v) {
        sqlite3_result_blob(FCtx, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    // The bytes stay valid until the cursor moves (no copy).
    void SetTextStatic(std::string_view v) {
        sqlite3_result_text(FCtx, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    void SetValue(const TDacValueView& v);
    sqlite3_context* Handle() const { return FCtx; }

private:
    sqlite3_context* FCtx;
};

class TSqliteVirtualCursor {
public:
    virtual ~TSqliteVirtualCursor() = default;
    // xFilter: idxNum/idxStr as chosen by the table's BestIndex.
    virtual void Filter(int idxNum, const char* idxStr, int argc, sqlite3_value** argv) = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual void Column(TSqliteResult& result, int col) = 0;
    virtual std::int64_t RowId() = 0;
};

class TSqliteVirtualTable {
public:
    virtual ~TSqliteVirtualTable() = default;
    // Default: no constraint used, cost of a full scan.
    virtual void BestIndex(sqlite3_index_info* info);
    virtual std::unique_ptr<TSqliteVirtualCursor> OpenCursor() = 0;
    // xUpdate as SQLite calls it (argc 1: delete argv[0]; argv[0] NULL:
    // insert, set *newRowId; otherwise update). Default: the table is read-only.
    virtual void Update(int argc, sqlite3_value** argv, std::int64_t* newRowId);
    // Called for DROP TABLE of the virtual table (xDestroy), before the table
    // object is freed; xDisconnect frees it without this call.
    virtual void Destroy() {}
    virtual void Begin() {}
    virtual void Sync() {}
    virtual void Commit() {}
    virtual void Rollback() {}
    // Message of the default Update.
    virtual std::string ReadOnlyMessage() const { return "Table is read-only"; }
};

class TSqliteModule {
public:
    virtual ~TSqliteModule() = default;
    // xCreate and xConnect: argv as SQLite passes it (module name, database
    // name, table name, then the USING arguments). Fills `declaration` with the
    // "CREATE TABLE x(...)" text for sqlite3_declare_vtab.
    virtual std::unique_ptr<TSqliteVirtualTable> Connect(sqlite3* db, int argc, const char* const* argv,
                                                         std::string& declaration) = 0;
    // The sqlite3_module record whose callbacks call this object.
    static const sqlite3_module* ModuleRecord();
};

} // namespace velmora
