/*
 * Wraps one SQLite connection and its prepared statements in C++ objects that raise ESqliteError
 * when SQLite fails. TSqliteDatabase opens the connection, prepares statements and runs plain SQL.
 * Each TSqliteStatement it hands out keeps the raw connection pointer, for error text, and a
 * shared pointer to the guard that was current when it was prepared. On a failed step, exec or
 * prepare, that guard (if any) may replace SQLite's message with the refusal it recorded. SetGuard
 * must therefore run before preparing the statements whose refusals it should explain.
 */
#include "dac/SqliteDatabase.h"

#include "dac/SqliteVtabModule.h"

#include <utility>

namespace velmora {

// The source is left with null handles, so its destructor finalizes nothing; the guard pointer
// moves along with the statement.
TSqliteStatement::TSqliteStatement(TSqliteStatement&& o) noexcept
    : FDb(std::exchange(o.FDb, nullptr)), FStmt(std::exchange(o.FStmt, nullptr)),
      FGuard(std::move(o.FGuard)) {}

TSqliteStatement& TSqliteStatement::operator=(TSqliteStatement&& o) noexcept {
    if (this != &o) {
        // The statement this object already holds is finalized first, so its handle is not leaked
        // when the other one's is taken over.
        Finalize();
        FDb = std::exchange(o.FDb, nullptr);
        FStmt = std::exchange(o.FStmt, nullptr);
        FGuard = std::move(o.FGuard);
    }
    return *this;
}

TSqliteStatement::~TSqliteStatement() {
    Finalize();
}

void TSqliteStatement::Finalize() {
    // Also drops the connection pointer and this statement's share of the guard, so a finalized
    // object behaves like a default-constructed one.
    if (FStmt) sqlite3_finalize(FStmt);
    FStmt = nullptr;
    FDb = nullptr;
    FGuard.reset();
}

bool TSqliteStatement::Step() {
    int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message belongs to the connection; take it before reset clears it.
    std::string msg = sqlite3_errmsg(FDb);
    // With extended result codes switched on in Open, this is the extended code; its low byte is
    // what Explain compares with SQLITE_AUTH.
    int code = sqlite3_extended_errcode(FDb);
    // Reset after reading the message and code, so the statement can be stepped again after the
    // exception.
    sqlite3_reset(FStmt);
    // The guard replaces the text only when it has a stored refusal and this failure is an
    // authorization one.
    if (FGuard) msg = FGuard->Explain(code, std::move(msg));
    throw ESqliteError(code, msg);
}

void TSqliteStatement::Reset() {
    if (FStmt) sqlite3_reset(FStmt);
}

void TSqliteStatement::ClearBindings() {
    if (FStmt) sqlite3_clear_bindings(FStmt);
}

std::string TSqliteStatement::Sql() const {
    const char* s = FStmt ? sqlite3_sql(FStmt) : nullptr;
    return s ? s : "";
}

std::string TSqliteStatement::ParameterName(int index1) const {
    const char* s = sqlite3_bind_parameter_name(FStmt, index1);
    return s ? s : "";
}

// Bind failures are not passed through the guard, because binding is never subject to the
// authorizer.
void TSqliteStatement::RaiseBindError(int rc) const {
    throw ESqliteError(rc, sqlite3_errmsg(FDb));
}

// Text and blob are bound without a copy, so the view's bytes must outlive the next reset or
// rebind of this statement.
void TSqliteStatement::BindValue(int i, const TDacValueView& v) {
    switch (v.Kind) {
    case TDacValueKind::Null:
        BindNull(i);
        break;
    case TDacValueKind::Integer:
        BindInt64(i, v.Int);
        break;
    case TDacValueKind::Float:
        BindDouble(i, v.Float);
        break;
    case TDacValueKind::Text:
        BindTextStatic(i, v.Bytes);
        break;
    case TDacValueKind::Blob:
        BindBlobStatic(i, v.Bytes);
        break;
    }
}

std::string TSqliteStatement::ColumnName(int col) const {
    const char* s = sqlite3_column_name(FStmt, col);
    return s ? s : "";
}
std::string TSqliteStatement::ColumnDeclType(int col) const {
    const char* s = sqlite3_column_decltype(FStmt, col);
    return s ? s : "";
}
std::string TSqliteStatement::ColumnTableName(int col) const {
    const char* s = sqlite3_column_table_name(FStmt, col);
    return s ? s : "";
}
std::string TSqliteStatement::ColumnOriginName(int col) const {
    const char* s = sqlite3_column_origin_name(FStmt, col);
    return s ? s : "";
}

// The returned bytes point into SQLite's memory and are valid only until the next step, reset or
// finalize. An SQL NULL takes the default branch and leaves the view as default-constructed.
TDacValueView TSqliteStatement::ColumnValue(int col) const {
    // One API call for the value, then the cheap value accessors.
    sqlite3_value* sv = sqlite3_column_value(FStmt, col);
    TDacValueView v;
    switch (sqlite3_value_type(sv)) {
    case SQLITE_INTEGER:
        v.Kind = TDacValueKind::Integer;
        v.Int = sqlite3_value_int64(sv);
        break;
    case SQLITE_FLOAT:
        v.Kind = TDacValueKind::Float;
        v.Float = sqlite3_value_double(sv);
        break;
    case SQLITE_TEXT: {
        v.Kind = TDacValueKind::Text;
        // The bytes as they are: sqlite3_value_text first gives text that a
        // virtual table handed in by length a terminating zero, which costs
        // a reallocation per value. The database is UTF-8, and the value
        // stays text.
        const void* p = sqlite3_value_blob(sv);
        // A zero-length value can give a null pointer; Bytes then keeps its default empty view.
        if (p) v.Bytes = std::string_view(static_cast<const char*>(p), sqlite3_value_bytes(sv));
        break;
    }
    case SQLITE_BLOB: {
        v.Kind = TDacValueKind::Blob;
        const void* p = sqlite3_value_blob(sv);
        if (p) v.Bytes = std::string_view(static_cast<const char*>(p), sqlite3_value_bytes(sv));
        break;
    }
    default:
        break;
    }
    return v;
}

TSqliteDatabase::~TSqliteDatabase() {
    Close();
}

// Closing first means a reopen drops the previous guard and any modules registered on the old
// handle.
void TSqliteDatabase::Open(const std::string& fileName) {
    Close();
    // Memory statistics take a process-wide lock on every allocation; nothing
    // here reads them. Only possible before SQLite initialises, so at most once.
    static const bool memStatusOff = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)memStatusOff;
    sqlite3* db = nullptr;
    // One connection is used by one thread at a time, so SQLite's per-call
    // connection mutex is pure cost (two lock pairs per column read).
    int rc = sqlite3_open_v2(
        fileName.c_str(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle that carries the message and must be closed;
        // with no handle, the generic text for the code is used instead.
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw ESqliteError(rc, msg);
    }
    sqlite3_extended_result_codes(db, 1);
    // Off by default; said here so that no build option turns it on.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    FDb = db;
}

// Statements prepared earlier keep their own shared pointer, so the guard object lives on until
// they are gone.
void TSqliteDatabase::Close() {
    if (FDb) sqlite3_close_v2(FDb);
    FDb = nullptr;
    FGuard.reset();
}

// SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused.
TSqliteStatement TSqliteDatabase::Prepare(std::string_view sql, std::string_view* tailOut) {
    if (!FDb) throw EDacError("Connection is not active");
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(FDb, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt, &tail);
    if (rc != SQLITE_OK) RaiseError(rc);
    // Text made only of whitespace or comments prepares with SQLITE_OK but yields no statement.
    if (!stmt) throw EDacError("Empty statement");
    // Example: for "SELECT 1; SELECT 2" (18 bytes), tail points just after the semicolon, so the
    // tail view is " SELECT 2" (9 bytes).
    if (tailOut)
        *tailOut = tail ? std::string_view(tail, static_cast<size_t>(sql.data() + sql.size() - tail))
                        : std::string_view();
    return TSqliteStatement(FDb, stmt, FGuard);
}

void TSqliteDatabase::Exec(const std::string& sql) {
    if (!FDb) throw EDacError("Connection is not active");
    char* err = nullptr;
    // The error text is allocated by SQLite and must be released with sqlite3_free, which accepts
    // null.
    int rc = sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(FDb);
        sqlite3_free(err);
        if (FGuard) msg = FGuard->Explain(rc, std::move(msg));
        throw ESqliteError(rc, msg);
    }
}

std::int64_t TSqliteDatabase::QueryInt64(std::string_view sql) {
    TSqliteStatement st = Prepare(sql);
    // An empty result gives 0, and so does a NULL in the first column, because
    // sqlite3_column_int64 reads NULL as 0. The statement is finalized on return.
    return st.Step() ? st.ColumnInt64(0) : 0;
}

std::string TSqliteDatabase::ErrorMessage() const {
    return FDb ? sqlite3_errmsg(FDb) : "Connection is not active";
}

void TSqliteDatabase::RaiseError(int code) const {
    std::string msg = ErrorMessage();
    if (FGuard) msg = FGuard->Explain(code, std::move(msg));
    throw ESqliteError(code, msg);
}

// A second call installs a new authorizer; statements prepared earlier still explain their errors
// through the old guard they hold.
void TSqliteDatabase::SetGuard(TSqliteGuardRules rules) {
    if (!FDb) throw EDacError("Connection is not active");
    FGuard = std::make_shared<TSqliteGuard>(std::move(rules));
    sqlite3_set_authorizer(FDb, TSqliteGuard::Authorize, FGuard.get());
}

void TSqliteDatabase::CreateModule(const std::string& name, TSqliteModule* module) {
    if (!FDb) throw EDacError("Connection is not active");
    // The destructor argument is null, so SQLite never frees the module object.
    int rc = sqlite3_create_module_v2(FDb, name.c_str(), TSqliteModule::ModuleRecord(), module, nullptr);
    if (rc != SQLITE_OK) RaiseError(rc);
}

} // namespace velmora
