#pragma once
#include "dac/DacTypes.h"
#include "dac/SqliteGuard.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TSqliteModule;

// A failure reported by SQLite; the message is sqlite3_errmsg's text (for a
// virtual-table callback that failed: the text of the exception it raised).
class ESqliteError : public EDacError {
public:
    ESqliteError(int code, const std::string& message) : EDacError(message), FCode(code) {}
    int Code() const { return FCode; }

private:
    int FCode;
};

// One prepared statement; finalized when destroyed. Steps and reads are thin
// inline wrappers so that the row loop costs no more than the C calls.
class TSqliteStatement {
public:
    TSqliteStatement() = default;
    TSqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<TSqliteGuard> guard = nullptr)
        : FDb(db), FStmt(stmt), FGuard(std::move(guard)) {}
    TSqliteStatement(TSqliteStatement&& o) noexcept;
    TSqliteStatement& operator=(TSqliteStatement&& o) noexcept;
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;
    ~TSqliteStatement();

    bool Valid() const { return FStmt != nullptr; }
    sqlite3_stmt* Handle() const { return FStmt; }
    void Finalize();

    // True while a row is available; raises ESqliteError on failure (the
    // statement is reset then, so it can run again).
    bool Step();
    void Reset();
    void ClearBindings();
    // True when the statement does not write (SELECT, most PRAGMAs).
    bool ReadOnly() const { return sqlite3_stmt_readonly(FStmt) != 0; }
    std::string Sql() const;

    int ParameterCount() const { return sqlite3_bind_parameter_count(FStmt); }
    // ":name" with its prefix; "" for a nameless "?".
    std::string ParameterName(int index1) const;
    // Binding is inline: it runs for every parameter of every row.
    void BindNull(int index1) { Check(sqlite3_bind_null(FStmt, index1)); }
    void BindInt64(int index1, std::int64_t v) { Check(sqlite3_bind_int64(FStmt, index1, v)); }
    void BindDouble(int index1, double v) { Check(sqlite3_bind_double(FStmt, index1, v)); }
    // The bytes must stay valid until the statement is reset or re-bound.
    void BindTextStatic(int index1, std::string_view v) {
        Check(sqlite3_bind_text(FStmt, index1, v.data() ? v.data() : "", static_cast<int>(v.size()),
                                SQLITE_STATIC));
    }
    void BindBlobStatic(int index1, std::string_view v) {
        Check(sqlite3_bind_blob(FStmt, index1, v.data() ? v.data() : "", static_cast<int>(v.size()),
                                SQLITE_STATIC));
    }
    void BindText(int index1, std::string_view v) { // copies
        Check(sqlite3_bind_text(FStmt, index1, v.data() ? v.data() : "", static_cast<int>(v.size()),
                                SQLITE_TRANSIENT));
    }
    void BindValue(int index1, const TDacValueView& v); // static bytes

    int ColumnCount() const { return sqlite3_column_count(FStmt); }
    std::string ColumnName(int col) const;
    std::string ColumnDeclType(int col) const;   // "" for expressions
    std::string ColumnTableName(int col) const;  // "" for expressions
    std::string ColumnOriginName(int col) const; // "" for expressions
    int ColumnType(int col) const { return sqlite3_column_type(FStmt, col); }
    std::int64_t ColumnInt64(int col) const { return sqlite3_column_int64(FStmt, col); }
    double ColumnDouble(int col) const { return sqlite3_column_double(FStmt, col); }
    std::string_view ColumnText(int col) const {
        const unsigned char* p = sqlite3_column_text(FStmt, col);
        return p ? std::string_view(reinterpret_cast<const char*>(p), sqlite3_column_bytes(FStmt, col))
                 : std::string_view();
    }
    std::string_view ColumnBlob(int col) const {
        const void* p = sqlite3_column_blob(FStmt, col);
        return p ? std::string_view(static_cast<const char*>(p), sqlite3_column_bytes(FStmt, col))
                 : std::string_view();
    }
    // The current value in its stored class, without conversion.
    TDacValueView ColumnValue(int col) const;

private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) RaiseBindError(rc);
    }
    [[noreturn]] void RaiseBindError(int rc) const;

    sqlite3* FDb = nullptr;
    sqlite3_stmt* FStmt = nullptr;
    std::shared_ptr<TSqliteGuard> FGuard; // explains refusals
};

// Owns one sqlite3 connection (normally ":memory:") and the virtual-table
// modules registered on it. The connection is opened without SQLite's own
// mutex: use it from one thread at a time.
class TSqliteDatabase {
public:
    TSqliteDatabase() = default;
    ~TSqliteDatabase();
    TSqliteDatabase(const TSqliteDatabase&) = delete;
    TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

    // Extension loading is switched off on every connection.
    void Open(const std::string& fileName = ":memory:");
    // Closes the connection; statements still alive are finalized by their
    // owners later (sqlite3_close_v2 keeps the handle until then).
    void Close();
    bool IsOpen() const { return FDb != nullptr; }
    sqlite3* Handle() const { return FDb; }
    // Ends the statements running now, from any thread (they fail as interrupted).
    void Interrupt() {
        if (FDb) sqlite3_interrupt(FDb);
    }

    // Prepares the first statement of `sql`; `tail` (when given) receives the
    // text after it.
    TSqliteStatement Prepare(std::string_view sql, std::string_view* tail = nullptr);
    // Runs statements without results (several allowed, separated by ";").
    void Exec(const std::string& sql);
    // Convenience: first column of the first row as an integer (0 without rows).
    std::int64_t QueryInt64(std::string_view sql);

    std::int64_t TotalChanges() const { return sqlite3_total_changes64(FDb); }
    std::int64_t LastInsertRowId() const { return sqlite3_last_insert_rowid(FDb); }
    bool InTransaction() const { return FDb && sqlite3_get_autocommit(FDb) == 0; }
    std::string ErrorMessage() const;
    [[noreturn]] void RaiseError(int code) const;

    // Registers a virtual-table module under `name`; the module object is not
    // owned and must outlive the connection (or be registered again after
    // reopening).
    void CreateModule(const std::string& name, TSqliteModule* module);
    // Keeps statements inside this database from now on (see SqliteGuard.h)
    // until the connection closes.
    void SetGuard(TSqliteGuardRules rules);

private:
    sqlite3* FDb = nullptr;
    std::shared_ptr<TSqliteGuard> FGuard;
};

} // namespace velmora
