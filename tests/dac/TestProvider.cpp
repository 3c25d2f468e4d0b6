/*
 * Implements the TestSqlite provider: an in-memory SQLite connection with the memtab virtual-table
 * module and a provider-run TOUCH statement. It also rewrites True/False in the SQL, enforces a
 * read-only gate and knows some row counts without scanning. Connect registers the module, and
 * each create virtual table then goes through TMemModule::Connect, which builds a TMemTable and
 * records it by name. SQLite then calls that table's OpenCursor for reads and Update for writes,
 * and both work on the table's row map keyed by row id.
 */
#include "TestProvider.h"

#include "core/TextUtils.h"
#include "dac/DacSqlText.h"

namespace velmora::test {

namespace {

// Walks the owning table's Rows map in row-id order; Filter ignores its constraint arguments, so
// every scan visits all rows.
class TMemCursor : public TSqliteVirtualCursor {
public:
    explicit TMemCursor(TMemTable& t) : FTable(t) {}
    void Filter(int, const char*, int, sqlite3_value**) override {
        ++FTable.Scans;
        FIt = FTable.Rows.begin();
    }
    void Next() override { ++FIt; }
    bool Eof() const override { return FIt == FTable.Rows.end(); }
    void Column(TSqliteResult& r, int col) override {
        // col indexes the stored vector, which Update fills in declared column order from argv[2]
        // on.
        const TDacValue& v = FIt->second[static_cast<size_t>(col)];
        if (v.Kind == TDacValueKind::Text && v.Bytes == "fail-read")
            throw Exception("cannot read this value");
        r.SetValue(v);
    }
    std::int64_t RowId() override { return FIt->first; }

private:
    TMemTable& FTable;
    std::map<std::int64_t, std::vector<TDacValue>>::iterator FIt;
};

// Copies kind, integer, float and bytes out of the SQLite value into an owned TDacValue, because
// the table keeps the value after the callback returns.
TDacValue FromSqlite(sqlite3_value* v) {
    TSqliteValue sv(v);
    TDacValueView view = sv.View();
    TDacValue r;
    r.Kind = view.Kind;
    r.Int = view.Int;
    r.Float = view.Float;
    r.Bytes.assign(view.Bytes.data(), view.Bytes.size());
    return r;
}

} // namespace

std::unique_ptr<TSqliteVirtualCursor> TMemTable::OpenCursor() {
    return std::make_unique<TMemCursor>(*this);
}

// Follows the SQLite xUpdate layout: with one argument it deletes the row id in argv[0]; otherwise
// argv[0] is the old row id (NULL on insert) and argv[2..] are the column values. argv[1] is not
// read.
void TMemTable::Update(int argc, sqlite3_value** argv, std::int64_t* newRowId) {
    ++UpdateCalls;
    if (argc == 1) {
        Rows.erase(sqlite3_value_int64(argv[0]));
        return;
    }
    std::vector<TDacValue> values;
    // Every value is checked before Rows changes, so a refused statement leaves the table as it
    // was. "boom" throws a plain Exception, while "constraint" carries SQLITE_CONSTRAINT for the
    // caller to see.
    for (int i = 2; i < argc; ++i) {
        TDacValue v = FromSqlite(argv[i]);
        if (v.Kind == TDacValueKind::Text && v.Bytes == "boom") throw Exception("value boom refused");
        if (v.Kind == TDacValueKind::Text && v.Bytes == "constraint")
            throw ESqliteVTabError(SQLITE_CONSTRAINT, "constraint refused");
        values.push_back(std::move(v));
    }
    // An insert such as (1,'v1') arrives with argc 5 and a NULL argv[0], so it takes NextRowId (1
    // at first) and reports it back through newRowId.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        std::int64_t id = NextRowId++;
        Rows[id] = std::move(values);
        *newRowId = id;
    } else {
        Rows[sqlite3_value_int64(argv[0])] = std::move(values);
    }
}

// argv follows the SQLite create/connect layout: module name, database name, table name, then the
// USING arguments. Those arguments are joined verbatim, so "a integer, b varchar(10)" becomes
// "CREATE TABLE x(a integer, b varchar(10))".
std::unique_ptr<TSqliteVirtualTable> TMemModule::Connect(sqlite3*, int argc, const char* const* argv,
                                                         std::string& declaration) {
    std::vector<std::string> cols;
    declaration = "CREATE TABLE x(";
    for (int i = 3; i < argc; ++i) {
        if (i > 3) declaration += ", ";
        declaration += argv[i];
        cols.push_back(argv[i]);
    }
    // The error is thrown before the table is recorded, so a failed create leaves Tables
    // unchanged.
    if (cols.empty()) throw Exception("memtab needs columns");
    declaration += ")";
    auto t = std::make_unique<TMemTable>(cols);
    // Only a raw pointer is kept while the unique_ptr goes back to the caller; a second table with
    // the same name replaces the entry.
    Tables[argv[2]] = t.get();
    return t;
}

void TTestProviderConnection::Connect(const TDacConnectParams& params) {
    Params = params;
    // The ReadOnly option is read once here and governs TranslateSql and ReadOnlyMessage
    // afterwards.
    FReadOnly = params.SpecificOptions.AsBoolean("ReadOnly");
    FSqlite.Open(":memory:");
    FSqlite.CreateModule("memtab", &Module);
}

bool TTestProviderConnection::IsOwnStatement(const std::string& sql) {
    return DacSql::FirstWord(sql) == "touch";
}

void TTestProviderConnection::ExecuteOwnStatement(const std::string& sql, std::int64_t& rowsAffected) {
    // substr(5) drops the five letters of "touch", which IsOwnStatement has already matched;
    // "TOUCH  Orders " yields "Orders". rowsAffected then reports the running total of touches,
    // not 1.
    std::string name = Trim(Trim(sql).substr(5));
    if (name.empty()) throw EDacError("TableName expected");
    Touched.push_back(name);
    rowsAffected = static_cast<std::int64_t>(Touched.size());
}

std::string TTestProviderConnection::TranslateSql(const std::string& sql) {
    // The read-only check looks only at the first word, before any rewriting.
    if (FReadOnly) {
        std::string w = DacSql::FirstWord(sql);
        if (w != "select" && w != "pragma" && w != "with") throw EDacError("Database is read-only");
    }
    // Word-wise True/False outside quotes.
    std::string out;
    size_t i = 0;
    while (i < sql.size()) {
        // Any run that SkipLength reports at this position is copied unchanged, so a True inside
        // it stays as written.
        size_t skip = DacSql::SkipLength(sql, i);
        if (skip) {
            out.append(sql, i, skip);
            i += skip;
            continue;
        }
        // Whole identifiers are compared, so "flag = True" becomes "flag = 1" while "TrueValue" is
        // kept intact.
        if (DacSql::IsIdentStart(sql[i]) && (i == 0 || !DacSql::IsIdentChar(sql[i - 1]))) {
            size_t j = i;
            while (j < sql.size() && DacSql::IsIdentChar(sql[j]))
                ++j;
            std::string word = sql.substr(i, j - i);
            out += SameText(word, "true") ? "1" : SameText(word, "false") ? "0" : word;
            i = j;
            continue;
        }
        out += sql[i++];
    }
    return out;
}

// Only the exact form "select * from <name>" is recognised, after lowercasing; "Select * From mem"
// gives Rows.size() of mem, and anything else returns -1 for unknown.
std::int64_t TTestProviderConnection::KnownRecordCount(const std::string& sql) {
    std::string t = LowerCase(Trim(sql));
    const std::string prefix = "select * from ";
    if (t.rfind(prefix, 0) != 0) return -1;
    std::string name = Trim(t.substr(prefix.size()));
    auto it = Module.Tables.find(name);
    return it == Module.Tables.end() ? -1 : static_cast<std::int64_t>(it->second->Rows.size());
}

void RegisterTestProvider() {
    // Makes the provider available under the name TestSqlite.
    TDacProviders::Register<TTestProvider>("TestSqlite");
}

} // namespace velmora::test
