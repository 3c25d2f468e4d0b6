#include "dbf/sql/DBFDirectInsert.h"

#include "core/TextUtils.h"
#include "dac/DacSqlText.h"
#include "dac/SqliteDatabase.h"
#include "dac/SqliteVtabModule.h"
#include "dbf/sql/DBFSqlParser.h"
#include "dbf/sql/VirtualConnection.h"
#include "dbf/table/DBFData.h"

#include <cmath>
#include <new>

namespace velmora {

namespace {

// The statement's parts: table, named columns, parameter names in order.
bool ParseInsert(const std::string& sql, std::string& table, std::vector<std::string>& columns,
                 std::vector<std::string>& params) {
    std::vector<TDBFToken> t = TokenizeDBFSql(sql);
    size_t i = 0;
    auto at = [&](size_t k) -> const TDBFToken& {
        static const TDBFToken end;
        return k < t.size() ? t[k] : end;
    };
    if (!at(0).Is("INSERT") || !at(1).Is("INTO") || at(2).Kind != tkIdent) return false;
    table = at(2).Text;
    i = 3;
    if (at(i).IsSymbol('(')) {
        do {
            ++i;
            if (at(i).Kind != tkIdent) return false;
            columns.push_back(at(i++).Text);
        } while (at(i).IsSymbol(','));
        if (!at(i++).IsSymbol(')')) return false;
    }
    if (!at(i++).Is("VALUES") || !at(i).IsSymbol('(')) return false;
    do {
        ++i;
        if (!at(i).IsSymbol(':') || at(i + 1).Kind != tkIdent || at(i + 1).Quoted) return false;
        params.push_back(at(i + 1).Text);
        i += 2;
    } while (at(i).IsSymbol(','));
    if (!at(i++).IsSymbol(')')) return false;
    if (at(i).IsSymbol(';')) ++i;
    return i == t.size() && (columns.empty() || columns.size() == params.size());
}

// The value as SQLite hands a bound parameter to the virtual table (see
// AssignFromSqlite in DBFVirtualTable.cpp); a NaN binds as null there.
void AssignBound(TVirtualValue& out, const TDacValueView& v) {
    switch (v.Kind) {
    case TDacValueKind::Integer:
        out.ValueType = vtInteger;
        out.IntValue = v.Int;
        break;
    case TDacValueKind::Float:
        if (std::isnan(v.Float)) {
            out.ValueType = vtNull;
            break;
        }
        out.ValueType = vtFloat;
        out.FloatValue = v.Float;
        break;
    case TDacValueKind::Text:
        out.ValueType = vtText;
        out.Text.assign(v.Bytes);
        break;
    case TDacValueKind::Blob:
        out.ValueType = vtBlob;
        out.Text.assign(v.Bytes);
        break;
    default:
        out.ValueType = vtNull;
        break;
    }
}

} // namespace

std::unique_ptr<TDBFDirectInsert>
TDBFDirectInsert::Prepare(TVirtualConnection& connection, const std::string& sql, const TDacParams& params) {
    std::unique_ptr<TDBFDirectInsert> s(new TDBFDirectInsert(connection));
    std::vector<std::string> names;
    if (!ParseInsert(sql, s->FTable, s->FColumns, names)) return nullptr;
    for (const auto& n : names) {
        int p = params.IndexOf(n);
        if (p < 0) return nullptr;
        s->FParams.push_back(p);
    }
    // SQLite must read the text the same way: one statement whose
    // parameters are these names in this order, and no table of its own
    // (a temporary one) of that name in front of the registered one.
    TSqliteDatabase& db = connection.Sqlite();
    try {
        std::string_view tail;
        TSqliteStatement st = db.Prepare(sql, &tail);
        if (!DacSql::IsBlankTail(tail) || st.ParameterCount() != static_cast<int>(names.size()))
            return nullptr;
        for (size_t k = 0; k < names.size(); ++k)
            if (st.ParameterName(static_cast<int>(k) + 1) != ":" + names[k]) return nullptr;
        TSqliteStatement temp = db.Prepare("select 1 from temp.sqlite_master where name = ?1 collate nocase");
        temp.BindText(1, s->FTable);
        if (temp.Step()) return nullptr;
    } catch (const Exception&) {
        return nullptr; // SQLite reports the fault when it runs the text
    }
    if (!s->Resolve().empty()) return nullptr;
    return s;
}

std::string TDBFDirectInsert::Resolve() {
    FData = nullptr;
    TRegisteredTable* t = FConnection.FindTable(FTable);
    if (!t || !t->Declared) return "no such table: " + FTable;
    std::vector<TVirtualFieldDesc> fields = t->Data->DescribeFields();
    if (fields.empty()) return "no such table: " + FTable;
    std::vector<int> columnOf;
    if (FColumns.empty()) {
        for (size_t c = 0; c < fields.size(); ++c)
            if (!fields[c].Hidden) columnOf.push_back(static_cast<int>(c));
        if (columnOf.size() != FParams.size())
            return "table " + FTable + " has " + std::to_string(columnOf.size()) + " columns but " +
                   std::to_string(FParams.size()) + " values were supplied";
    } else {
        for (const auto& name : FColumns) {
            int found = -1;
            for (size_t c = 0; c < fields.size() && found < 0; ++c)
                if (SameText(fields[c].Name, name)) found = static_cast<int>(c);
            if (found < 0) return "table " + FTable + " has no column named " + name;
            for (int c : columnOf)
                if (c == found) return "duplicate column " + name; // left to SQLite at prepare
            columnOf.push_back(found);
        }
    }
    FColumnOf = std::move(columnOf);
    FValues.assign(fields.size(), TVirtualValue());
    FData = t->Data.get();
    FGeneration = FConnection.Generation();
    return {};
}

void TDBFDirectInsert::InsertRow(const TDacParams& params) {
    for (size_t k = 0; k < FParams.size(); ++k) {
        FScratch.clear();
        AssignBound(FValues[static_cast<size_t>(FColumnOf[k])],
                    BoundParamValue(params.Items(FParams[k]), FScratch));
    }
    // The steps of an SQLite statement on the virtual table: begin (a table
    // not yet open has no statement to roll back), the change, sync, commit;
    // rollback when any of them fails.
    TDBFData* d = FData;
    if (d->Active()) d->File()->BeginStatement();
    try {
        d->InsertRecord(FValues);
        if (d->Active() && !d->InTransaction()) d->File()->Commit();
        if (d->Active()) {
            d->File()->EndStatement();
            if (!d->InTransaction()) d->File()->Commit();
        }
    } catch (...) {
        if (d->Active()) d->File()->RollbackStatement();
        throw;
    }
    sqlite3_set_last_insert_rowid(FConnection.Sqlite().Handle(), d->GetBookmark());
}

std::int64_t TDBFDirectInsert::Execute(const TDacParams& params) {
    // Errors read as they do through SQLite.
    try {
        if (FGeneration != FConnection.Generation()) {
            std::string error = Resolve();
            if (!error.empty()) throw ESqliteError(SQLITE_ERROR, error);
        }
        InsertRow(params);
    } catch (const ESqliteError&) {
        throw;
    } catch (const ESqliteVTabError& e) {
        throw ESqliteError(e.Code(), e.what());
    } catch (const std::bad_alloc&) {
        throw ESqliteError(SQLITE_NOMEM, "out of memory");
    } catch (const std::exception& e) {
        throw ESqliteError(SQLITE_ERROR, e.what());
    }
    return 1;
}

} // namespace velmora
