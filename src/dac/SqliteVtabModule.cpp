/*
 * Bridges SQLite's C virtual-table callbacks to the C++ module, table and cursor classes. A single
 * static sqlite3_module record routes every callback. Each sqlite3_vtab and cursor SQLite holds is
 * the first member of a wrapper that owns the C++ object, so callbacks cast the C pointer back to
 * the wrapper. Exceptions are not left to reach SQLite: most callbacks run through Guard, which
 * turns them into a result code with the text in zErrMsg. Connect, Column and Eof handle
 * exceptions themselves.
 */
#include "dac/SqliteVtabModule.h"

#include <new>

namespace velmora {

namespace {

// sqlite3_vtab / sqlite3_vtab_cursor with the C++ object behind them.
struct TVTab {
    // Base comes first, so the sqlite3_vtab pointer SQLite passes back is the address of the
    // wrapper that the callbacks cast to.
    sqlite3_vtab Base{};
    std::unique_ptr<TSqliteVirtualTable> Table;
};

struct TVCursor {
    sqlite3_vtab_cursor Base{};
    std::unique_ptr<TSqliteVirtualCursor> Cursor;
};

void SetVTabError(sqlite3_vtab* vtab, const char* msg) {
    // Frees any earlier message first, so repeated failures do not leak; "%s" keeps the text from
    // being read as a format string.
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", msg);
}

// Runs `f`, turning exceptions into an SQLite result code with the message
// left in the virtual table, where SQLite picks it up for sqlite3_errmsg.
template <class F> int Guard(sqlite3_vtab* vtab, F&& f) {
    try {
        f();
        return SQLITE_OK;
    } catch (const ESqliteVTabError& e) {
        SetVTabError(vtab, e.what());
        return e.Code();
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    } catch (const std::exception& e) {
        SetVTabError(vtab, e.what());
        return SQLITE_ERROR;
    } catch (...) {
        SetVTabError(vtab, "Unknown failure in virtual table");
        return SQLITE_ERROR;
    }
}

// Serves as both xCreate and xConnect; aux is the module pointer given to CreateModule.
int XConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* module = static_cast<TSqliteModule*>(aux);
    try {
        std::string decl;
        auto table = module->Connect(db, argc, argv, decl);
        // The schema is declared before the wrapper is allocated, so a rejected declaration leaves
        // nothing to free; the error text shows SQLite's message followed by the declaration in
        // parentheses.
        int rc = sqlite3_declare_vtab(db, decl.c_str());
        if (rc != SQLITE_OK) {
            *err = sqlite3_mprintf("%s (%s)", sqlite3_errmsg(db), decl.c_str());
            return rc;
        }
        auto* v = new TVTab();
        v->Table = std::move(table);
        *out = &v->Base;
        return SQLITE_OK;
    } catch (const ESqliteVTabError& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return e.Code();
    } catch (const std::exception& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}

int XBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    return Guard(vtab, [&] { reinterpret_cast<TVTab*>(vtab)->Table->BestIndex(info); });
}

int XDisconnect(sqlite3_vtab* vtab) {
    auto* v = reinterpret_cast<TVTab*>(vtab);
    // The zErrMsg text belongs to this wrapper; deleting the wrapper destroys the table object.
    sqlite3_free(v->Base.zErrMsg);
    delete v;
    return SQLITE_OK;
}

int XDestroy(sqlite3_vtab* vtab) {
    auto* v = reinterpret_cast<TVTab*>(vtab);
    // If Destroy throws, the table object is kept and SQLite receives the error.
    int rc = Guard(vtab, [&] { v->Table->Destroy(); });
    if (rc != SQLITE_OK) return rc;
    return XDisconnect(vtab);
}

int XOpen(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
    auto* v = reinterpret_cast<TVTab*>(vtab);
    return Guard(vtab, [&] {
        // The unique_ptr frees the wrapper if OpenCursor throws; ownership passes to SQLite only
        // on success.
        auto c = std::make_unique<TVCursor>();
        c->Cursor = v->Table->OpenCursor();
        *out = &c.release()->Base;
    });
}

int XClose(sqlite3_vtab_cursor* cur) {
    delete reinterpret_cast<TVCursor*>(cur);
    return SQLITE_OK;
}

int XFilter(sqlite3_vtab_cursor* cur, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    return Guard(cur->pVtab,
                 [&] { reinterpret_cast<TVCursor*>(cur)->Cursor->Filter(idxNum, idxStr, argc, argv); });
}

int XNext(sqlite3_vtab_cursor* cur) {
    return Guard(cur->pVtab, [&] { reinterpret_cast<TVCursor*>(cur)->Cursor->Next(); });
}

// Eof has no way to report an error, so an exception counts as end of data and the scan stops
// instead of looping.
int XEof(sqlite3_vtab_cursor* cur) {
    try {
        return reinterpret_cast<TVCursor*>(cur)->Cursor->Eof() ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

// Column errors go through the result context; an ESqliteVTabError's code is set there as well as
// returned.
int XColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col) {
    try {
        TSqliteResult r(ctx);
        reinterpret_cast<TVCursor*>(cur)->Cursor->Column(r, col);
        return SQLITE_OK;
    } catch (const ESqliteVTabError& e) {
        sqlite3_result_error(ctx, e.what(), -1);
        sqlite3_result_error_code(ctx, e.Code());
        return e.Code();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
        return SQLITE_ERROR;
    }
}

int XRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
    return Guard(cur->pVtab, [&] { *rowid = reinterpret_cast<TVCursor*>(cur)->Cursor->RowId(); });
}

int XUpdate(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    return Guard(vtab, [&] {
        std::int64_t id = 0;
        reinterpret_cast<TVTab*>(vtab)->Table->Update(argc, argv, &id);
        // The C++ Update always receives a valid slot; the id is copied out only when SQLite
        // supplied one.
        if (rowid) *rowid = id;
    });
}

int XBegin(sqlite3_vtab* vtab) {
    return Guard(vtab, [&] { reinterpret_cast<TVTab*>(vtab)->Table->Begin(); });
}
int XSync(sqlite3_vtab* vtab) {
    return Guard(vtab, [&] { reinterpret_cast<TVTab*>(vtab)->Table->Sync(); });
}
int XCommit(sqlite3_vtab* vtab) {
    return Guard(vtab, [&] { reinterpret_cast<TVTab*>(vtab)->Table->Commit(); });
}
int XRollback(sqlite3_vtab* vtab) {
    return Guard(vtab, [&] { reinterpret_cast<TVTab*>(vtab)->Table->Rollback(); });
}

sqlite3_module MakeModule() {
    sqlite3_module m{};
    // Version 1 means SQLite reads no savepoint or later callbacks from this record.
    m.iVersion = 1;
    // Create and connect share one function, so CREATE VIRTUAL TABLE and reattaching an existing
    // table take the same path.
    m.xCreate = XConnect;
    m.xConnect = XConnect;
    m.xBestIndex = XBestIndex;
    m.xDisconnect = XDisconnect;
    m.xDestroy = XDestroy;
    m.xOpen = XOpen;
    m.xClose = XClose;
    m.xFilter = XFilter;
    m.xNext = XNext;
    m.xEof = XEof;
    m.xColumn = XColumn;
    m.xRowid = XRowid;
    m.xUpdate = XUpdate;
    m.xBegin = XBegin;
    m.xSync = XSync;
    m.xCommit = XCommit;
    m.xRollback = XRollback;
    return m;
}

// A single record, built during static initialisation, serves every module object.
const sqlite3_module kModule = MakeModule();

} // namespace

// Text is read through AsText, which can convert the value in place, unlike ColumnValue. The views
// stay valid while the value is unchanged.
TDacValueView TSqliteValue::View() const {
    TDacValueView v;
    switch (Type()) {
    case SQLITE_INTEGER:
        v.Kind = TDacValueKind::Integer;
        v.Int = AsInt64();
        break;
    case SQLITE_FLOAT:
        v.Kind = TDacValueKind::Float;
        v.Float = AsDouble();
        break;
    case SQLITE_TEXT:
        v.Kind = TDacValueKind::Text;
        v.Bytes = AsText();
        break;
    case SQLITE_BLOB:
        v.Kind = TDacValueKind::Blob;
        v.Bytes = AsBlob();
        break;
    default:
        break;
    }
    return v;
}

// Text and blob are copied by SQLite, so the view may be freed right after this call.
void TSqliteResult::SetValue(const TDacValueView& v) {
    switch (v.Kind) {
    case TDacValueKind::Null:
        SetNull();
        break;
    case TDacValueKind::Integer:
        SetInt64(v.Int);
        break;
    case TDacValueKind::Float:
        SetDouble(v.Float);
        break;
    case TDacValueKind::Text:
        SetText(v.Bytes);
        break;
    case TDacValueKind::Blob:
        SetBlob(v.Bytes);
        break;
    }
}

void TSqliteVirtualTable::BestIndex(sqlite3_index_info* info) {
    // No constraint gets an argvIndex, so SQLite checks every constraint itself, and Filter
    // receives idxNum 0.
    info->estimatedCost = 1e6;
    info->idxNum = 0;
}

void TSqliteVirtualTable::Update(int, sqlite3_value**, std::int64_t*) {
    // Guard places this message in zErrMsg and returns SQLITE_READONLY.
    throw ESqliteVTabError(SQLITE_READONLY, ReadOnlyMessage());
}

const sqlite3_module* TSqliteModule::ModuleRecord() {
    // Points to the static record, which stays valid for the whole run of the program.
    return &kModule;
}

} // namespace velmora
