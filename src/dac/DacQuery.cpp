/*
 * Runs one SQL statement on a provider connection and serves its rows to TDacDataSet.
 * EnsurePrepared chooses one path per prepare: a statement the provider runs itself, a direct
 * statement from PrepareDirect, or the translated text prepared by SQLite, with FParamMap linking
 * SQLite's parameter slots to FParams. Execute and InternalOpen bind through that map and run. The
 * Source* overrides read from FCursor when the provider serves the rows, and from FStmt otherwise.
 * ResetStatement drops all prepared state; it runs on a new text or connection, on Unprepare, and
 * after each run unless Prepare or AutoPrepare keeps the statement.
 */
#include "dac/DacQuery.h"

#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacSqlText.h"

namespace velmora {

TDacQuery::TDacQuery(TDacConnection* connection) : TDacDataSet(connection) {}

// Closing first stops the data set from reading FStmt or FCursor before ResetStatement frees them.
TDacQuery::~TDacQuery() {
    Close();
    ResetStatement();
}

void TDacQuery::SetConnection(TDacConnection* connection) {
    // Only a different connection drops the statement, because it was prepared on the old one;
    // setting the same connection keeps it.
    if (connection != Connection()) {
        Close();
        ResetStatement();
    }
    TDacDataSet::SetConnection(connection);
}

void TDacQuery::ConnectionClosing() {
    Close();
    ResetStatement();
}

void TDacQuery::SetSQL(const std::string& sql) {
    // The statement belongs to the old text, so it goes before FSql changes.
    Close();
    ResetStatement();
    FSql = sql;
    FParams.Assign(DacSql::ParamNames(sql));
}

TDacProviderConnection& TDacQuery::ProviderConnection() const {
    if (!Connection()) throw EDacError("Connection is not set");
    return Connection()->CheckConnected();
}

void TDacQuery::ResetStatement() {
    FCursor.reset();
    FStmt.Finalize();
    FDirect.reset();
    FParamMap.clear();
    FStmtReady = false;
    FReturnsRows = false;
    FProviderStatement = false;
    FPrepared = false;
    FRowIdTried = false;
    FFirstColumn = 0;
    FUpdateTable.clear();
}

void TDacQuery::Prepare() {
    EnsurePrepared();
    FPrepared = true;
}

void TDacQuery::Unprepare() {
    Close();
    ResetStatement();
}

// For each SQLite slot 1..n, this gives the FParams index, or -1 when none matches. Named slots
// (":a", "@a", "$a") are looked up without their prefix; other slots go by position. For example,
// a third "?" with two parameters maps to -1, which BindParams binds as NULL.
std::vector<int> TDacQuery::ParamMap(const TSqliteStatement& stmt) const {
    std::vector<int> map;
    const int n = stmt.ParameterCount();
    map.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        std::string name = stmt.ParameterName(i);
        int idx = -1;
        if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
            idx = FParams.IndexOf(std::string_view(name).substr(1));
        else if (i - 1 < FParams.Count())
            idx = i - 1; // "?" and "?NNN" take the parameters by position
        map.push_back(idx);
    }
    return map;
}

// BeforePrepare runs first so the provider can declare virtual tables that the text may name.
void TDacQuery::PrepareText(TDacProviderConnection& pc, const std::string& text) {
    pc.BeforePrepare();
    std::string_view tail;
    TSqliteStatement stmt = pc.Sqlite().Prepare(text, &tail);
    // A non-blank tail means the text held a second statement, which this prepare would silently
    // drop.
    if (!DacSql::IsBlankTail(tail))
        throw EDacError("A query runs one statement; several statements need a script");
    FParamMap = ParamMap(stmt);
    // Result columns decide whether Execute opens the data set or steps the statement.
    FReturnsRows = stmt.ColumnCount() > 0;
    FStmt = std::move(stmt);
    FStmtReady = true;
}

// Returns false only for a statement the provider runs itself; the early return repeats that
// answer from the cached flags. Own statements are checked first so SQLite never prepares them.
// TranslateSql is reached only on the SQLite path. A direct statement leaves FReturnsRows false,
// so Execute runs it through FDirect.
bool TDacQuery::EnsurePrepared() {
    if (FStmtReady) return !FProviderStatement;
    TDacProviderConnection& pc = ProviderConnection();
    if (Trim(FSql).empty()) throw EDacError("SQL statement is empty");
    if (pc.IsOwnStatement(FSql)) {
        FProviderStatement = true;
        FStmtReady = true;
        return false;
    }
    if ((FDirect = pc.PrepareDirect(FSql, FParams))) {
        FStmtReady = true;
        return true;
    }
    PrepareText(pc, pc.TranslateSql(FSql));
    return true;
}

// Values keep their own kind (no text round trip); BoundParamValue says
// where the parameter's type changes that.
void TDacQuery::BindParams(TSqliteStatement& stmt, const std::vector<int>& map) {
    // One buffer is reused for every parameter and cleared before each, so any text that
    // BoundParamValue builds lands at its start.
    std::string scratch;
    for (size_t i = 0; i < map.size(); ++i) {
        const int pos = static_cast<int>(i) + 1;
        // A slot with no matching parameter binds NULL.
        if (map[i] < 0) {
            stmt.BindNull(pos);
            continue;
        }
        scratch.clear();
        const TDacValueView v = BoundParamValue(FParams.Items(map[i]), scratch);
        switch (v.Kind) {
        case TDacValueKind::Null:
            stmt.BindNull(pos);
            break;
        case TDacValueKind::Integer:
            stmt.BindInt64(pos, v.Int);
            break;
        case TDacValueKind::Float:
            stmt.BindDouble(pos, v.Float);
            break;
        case TDacValueKind::Text:
            // Text made for the binding goes with `scratch`: SQLite copies it.
            if (!scratch.empty() && v.Bytes.data() == scratch.data())
                stmt.BindText(pos, v.Bytes);
            else
                stmt.BindTextStatic(pos, v.Bytes);
            break;
        case TDacValueKind::Blob:
            stmt.BindBlobStatic(pos, v.Bytes);
            break;
        }
    }
}

// False for provider-run statements, because EnsurePrepared returns false for them.
bool TDacQuery::IsQuery() {
    return EnsurePrepared() && FReturnsRows;
}

void TDacQuery::Execute() {
    TDacProviderConnection& pc = ProviderConnection();
    if (!EnsurePrepared()) {
        // A provider-run statement goes to ExecuteOwnStatement; the data set is closed first.
        Close();
        std::int64_t n = 0;
        pc.ExecuteOwnStatement(FSql, n);
        FRowsAffected = n;
        return;
    }
    // A statement that returns rows runs through Open, so RowsAffected stays 0.
    if (FReturnsRows) {
        Close();
        FRowsAffected = 0;
        Open();
        return;
    }
    if (FDirect) {
        try {
            FRowsAffected = FDirect->Execute(FParams);
        } catch (...) {
            // A failing run frees the statement under the same rule as a successful one.
            if (!FPrepared && !FAutoPrepare) ResetStatement();
            throw;
        }
        if (!FPrepared && !FAutoPrepare) ResetStatement();
        return;
    }
    TSqliteDatabase& db = pc.Sqlite();
    BindParams(FStmt, FParamMap);
    // The total is read before stepping, so the comparison below can tell whether this run changed
    // anything.
    const std::int64_t before = db.TotalChanges();
    try {
        // Steps to the end, discarding any rows.
        while (FStmt.Step()) {
        }
    } catch (...) {
        if (!FPrepared && !FAutoPrepare) ResetStatement();
        throw;
    }
    // Reset lets a kept statement be stepped again on the next run.
    FStmt.Reset();
    // sqlite3_changes keeps the count of the last DML statement; only trust it
    // when this statement changed something.
    FRowsAffected = db.TotalChanges() != before ? sqlite3_changes64(db.Handle()) : 0;
    if (!FPrepared && !FAutoPrepare) ResetStatement();
}

void TDacQuery::TryRowIdStatement(TDacProviderConnection& pc) {
    // The flag is set first so that a failed attempt is not tried again before the next
    // ResetStatement.
    FRowIdTried = true;
    // Only plain SELECTs are tried; these words can make a result row stand for several table
    // rows.
    if (DacSql::FirstWord(FSql) != "select") return;
    for (const char* w : {"distinct", "group", "union", "intersect", "except", "window"})
        if (DacSql::ContainsWord(FSql, w)) return;
    // Insert the row id right after the first SELECT.
    size_t pos = 0;
    // Finds the first identifier start outside the spans that SkipLength reports, which is taken
    // to be the SELECT keyword. Its 6 letters are kept, so "select a from t" becomes "select rowid
    // as "dac_rowid", a from t".
    while (pos < FSql.size()) {
        size_t skip = DacSql::SkipLength(FSql, pos);
        if (skip) {
            pos += skip;
            continue;
        }
        if (DacSql::IsIdentStart(FSql[pos])) break;
        ++pos;
    }
    std::string variant = FSql.substr(0, pos + 6) + " rowid as \"dac_rowid\"," + FSql.substr(pos + 6);
    try {
        pc.BeforePrepare();
        std::string_view tail;
        TSqliteStatement stmt = pc.Sqlite().Prepare(pc.TranslateSql(variant), &tail);
        // If the variant has a tail or no column besides the row id, the original statement stays
        // in use.
        if (!DacSql::IsBlankTail(tail) || stmt.ColumnCount() < 2) return;
        // Every column must come straight from one table, or rows and row
        // ids do not match.
        std::string table = stmt.ColumnTableName(1);
        if (table.empty()) return;
        for (int c = 1; c < stmt.ColumnCount(); ++c)
            if (!SameText(stmt.ColumnTableName(c), table)) return;
        // The map and statement are replaced only on success; FFirstColumn = 1 hides column 0 from
        // the fields.
        FParamMap = ParamMap(stmt);
        FStmt = std::move(stmt);
        FFirstColumn = 1;
        FUpdateTable = table;
    } catch (const Exception&) {
        // Views, joins and the like stay read-only.
    }
}

std::vector<TDacDataSet::TFieldDesc> TDacQuery::InternalOpen() {
    TDacProviderConnection& pc = ProviderConnection();
    // FetchAll from the options is applied at each open.
    if (FSpecificOptions.Has("FetchAll")) SetFetchAll(FSpecificOptions.AsBoolean("FetchAll", true));
    std::vector<TFieldDesc> descs;
    auto add = [&descs](const TDacColumnDesc& d) {
        TFieldDesc f;
        f.Name = d.Name;
        f.DataType = d.DataType;
        f.Size = d.Size;
        f.Precision = d.Precision;
        f.Scale = d.Scale;
        f.TableName = d.TableName;
        f.OriginName = d.OriginName;
        descs.push_back(std::move(f));
    };
    // Rows read once, front to back: the provider may read them itself.
    if (Unidirectional() && FParams.Count() == 0 && (FCursor = pc.OpenDirect(FSql))) {
        for (const TDacColumnDesc& d : FCursor->Columns())
            add(d);
        return descs;
    }
    // A provider-run statement, or one without result columns, cannot be opened.
    if (!EnsurePrepared() || FStmt.ColumnCount() == 0) throw EDacError("Query does not return rows");
    // The row id is tried once, and only for scrollable, writable sets whose provider does not
    // refuse updates.
    if (!Unidirectional() && !ReadOnly() && FFirstColumn == 0 && !FRowIdTried && pc.ReadOnlyMessage().empty())
        TryRowIdStatement(pc);
    // Reset before binding, so a reopen starts at the first row with the current parameter values.
    FStmt.Reset();
    BindParams(FStmt, FParamMap);
    const int n = FStmt.ColumnCount();
    descs.reserve(static_cast<size_t>(n - FFirstColumn));
    // Columns before FFirstColumn (the hidden row id) are not described as fields.
    for (int c = FFirstColumn; c < n; ++c) {
        TDacColumnDesc d;
        pc.DescribeColumn(FStmt, c, d);
        add(d);
    }
    return descs;
}

void TDacQuery::InternalClose() {
    FCursor.reset();
    if (!FPrepared && !FAutoPrepare)
        ResetStatement();
    else if (FStmt.Valid())
        FStmt.Reset();
}

bool TDacQuery::SourceNext() {
    return FCursor ? FCursor->Next() : FStmt.Step();
}

std::int64_t TDacQuery::SourceRowId() const {
    if (FCursor) return FCursor->RowId();
    // Without the hidden row id column, 0 is returned.
    return FFirstColumn ? FStmt.ColumnInt64(0) : 0;
}

std::int64_t TDacQuery::SourceRecordCount() {
    TDacProviderConnection& pc = ProviderConnection();
    // The provider's count is used when it has one; otherwise the translated text is wrapped in
    // count(*) and run.
    std::int64_t known = pc.KnownRecordCount(FSql);
    if (known >= 0) return known;
    // Line breaks keep a trailing line comment from swallowing the ")".
    std::string text = "select count(*) from (\n" + DacSql::TrimStatementEnd(pc.TranslateSql(FSql)) + "\n)";
    pc.BeforePrepare();
    TSqliteStatement st = pc.Sqlite().Prepare(text);
    // The wrapper gets its own map, because it is a separate prepared statement.
    BindParams(st, ParamMap(st));
    return st.Step() ? st.ColumnInt64(0) : 0;
}

std::int64_t TDacQuery::SourceKnownRecordCount() {
    return ProviderConnection().KnownRecordCount(FSql);
}

std::string TDacQuery::ReadOnlyReason() const {
    const TDacProviderConnection* pc = Connection() ? Connection()->ProviderConnection() : nullptr;
    // The provider's message takes precedence over the general reason.
    if (pc && !pc->ReadOnlyMessage().empty()) return pc->ReadOnlyMessage();
    return "Query result cannot be modified: its rows do not come from one table";
}

} // namespace velmora
