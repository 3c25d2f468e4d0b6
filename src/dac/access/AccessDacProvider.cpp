/*
 * Serves an Access file through an in-memory SQLite database. Connect opens the file as
 * TMdbDatabase, registers the access_table module built on it, declares each table as a virtual
 * table, then turns saved select queries into views. Names of queries that cannot become views are
 * kept with a reason. User SQL goes through TranslateSql, which rejects writes and any mention of
 * such a name before translating it. Metadata comes from the file's catalog for tables, columns
 * and indexes, and from prepared SELECTs for view columns. Disconnect releases SQLite, module and
 * database in that order, and Connect rolls back through it on failure.
 */
#include "dac/access/AccessDacProvider.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacSqlText.h"
#include "dac/access/AccessSqlFunctions.h"
#include "dac/access/AccessSqlTranslator.h"
#include "dac/access/AccessVirtualTable.h"
#include "platform/CodePage.h"

namespace velmora {

namespace {

TDacValue Text(const std::string& s) {
    return TDacValue::FromText(s);
}
TDacValue Int(std::int64_t v) {
    return TDacValue::FromInt(v);
}

} // namespace

std::unique_ptr<TDacProviderConnection> TAccessDacProvider::CreateConnection() {
    return std::make_unique<TAccessProviderConnection>();
}

TDacOptions TAccessDacProvider::DefaultSpecificOptions() const {
    TDacOptions o;
    o.SetValue("UseUnicode", "True");
    o.SetValue("DriverVersion", "dvAuto");
    o.SetValue("CodePage", "");
    return o;
}

TAccessProviderConnection::TAccessProviderConnection() = default;

// Disconnecting closes SQLite before FModule and FDb are freed, since SQLite was given FModule and
// FModule was built on *FDb.
TAccessProviderConnection::~TAccessProviderConnection() {
    Disconnect();
}

void TAccessProviderConnection::Connect(const TDacConnectParams& params) {
    // A name of blanks only counts as empty.
    if (Trim(params.Database).empty()) throw EDacError("Access database file name is empty");
    int codePage = 0;
    std::string cp = Trim(params.SpecificOptions.Values("CodePage"));
    if (!cp.empty()) {
        // ParseCodePage returns 0 for an unknown name; a 0 passed on when the option is empty
        // leaves the code page to the file.
        codePage = ParseCodePage(cp);
        if (codePage == 0) throw EDacError("Unknown code page \"" + cp + "\" in option CodePage");
    }
    // Opened before the try: if this throws, SQLite is not yet opened here, so there is nothing to
    // undo.
    FDb = std::make_unique<TMdbDatabase>(params.Database, codePage, params.Password);
    try {
        FSqlite.Open(":memory:");
        // The module must exist and be registered before DeclareTables, whose CREATE VIRTUAL TABLE
        // statements name access_table.
        FModule = std::make_unique<TAccessModule>(*FDb);
        FSqlite.CreateModule("access_table", FModule.get());
        RegisterAccessSqlFunctions(FSqlite.Handle());
        // Tables first, because the views select from them.
        DeclareTables();
        DeclareViews();
        // From here on only the user's statements run: they read, and the
        // statement check in TranslateSql gives writes their clear message.
        FSqlite.SetGuard({"SQL on the Access database \"" + params.Database + "\"", ReadOnlyMessage()});
    } catch (...) {
        // Any failure leaves the connection fully closed before the exception goes on.
        Disconnect();
        throw;
    }
    TLog::Global().Debug("Access provider: opened " + params.Database + " (" + FDb->FormatName() + ", " +
                         std::to_string(FDb->TableNames().size()) + " tables, " +
                         std::to_string(FViews.size()) + " views)");
}

void TAccessProviderConnection::Disconnect() {
    // Safe to call when never connected: each step checks or resets an empty member, and clearing
    // the view lists lets a later Connect start afresh.
    if (FSqlite.IsOpen()) FSqlite.Close();
    FModule.reset();
    FDb.reset();
    FViews.clear();
    FViewNames.clear();
    FBrokenViews.clear();
}

void TAccessProviderConnection::DeclareTables() {
    // Names are quoted, so table names with blanks or SQL keywords still form valid statements.
    for (const auto& name : FDb->TableNames())
        FSqlite.Exec("CREATE VIRTUAL TABLE " + DacSql::QuoteIdentifier(name) + " USING access_table");
}

void TAccessProviderConnection::DeclareViews() {
    struct TPending {
        std::string Name, Sql, Error;
    };
    std::vector<TPending> pending;
    for (const auto& q : FDb->Queries()) {
        // A query named like a table is left out entirely, not even listed as a view.
        if (FDb->HasTable(q.Name)) continue;
        // FViews and FViewNames take every non-table query, readable or not; only FBrokenViews
        // tells them apart.
        FViews.push_back(q.Name);
        FViewNames[LowerCase(q.Name)] = q.Name;
        // Only select queries give rows; the others are listed with the reason.
        if (!q.IsSelect) {
            FBrokenViews[LowerCase(q.Name)] =
                "Query \"" + q.Name + "\" cannot be read: " +
                (q.Type == 0 ? std::string("its definition is missing from the file")
                             : "it is a " + q.KindName() + ", and only select queries give rows");
            continue;
        }
        if (q.Sql.empty()) {
            FBrokenViews[LowerCase(q.Name)] =
                "View \"" + q.Name + "\" cannot be read: its definition is incomplete";
            continue;
        }
        try {
            pending.push_back({q.Name, TranslateAccessSql(q.Sql), ""});
        } catch (const EAccessSqlError& e) {
            FBrokenViews[LowerCase(q.Name)] = "View \"" + q.Name + "\" cannot be read: " + e.what();
        }
    }
    // Views may use views declared later in the catalog: repeat while some
    // view becomes readable.
    bool progress = true;
    // Each pass creates what it can; a pass that creates nothing ends the loop. Example: A uses B
    // and comes first: pass one fails A and creates B, pass two creates A, and the loop stops with
    // nothing pending.
    while (progress && !pending.empty()) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            std::string view = DacSql::QuoteIdentifier(it->Name);
            try {
                FSqlite.Exec("CREATE VIEW " + view + " AS " + it->Sql);
                try {
                    // A view counts as readable only once a SELECT from it prepares; otherwise it
                    // is dropped so the name is free for the next pass.
                    FSqlite.Prepare("SELECT * FROM " + view);
                } catch (const Exception&) {
                    FSqlite.Exec("DROP VIEW " + view);
                    throw;
                }
                it = pending.erase(it);
                progress = true;
            } catch (const Exception& e) {
                // The latest error is kept and becomes the reason if the view never succeeds.
                it->Error = e.what();
                ++it;
            }
        }
    }
    for (const auto& p : pending)
        FBrokenViews[LowerCase(p.Name)] = "View \"" + p.Name + "\" cannot be read: " + p.Error;
}

std::string TAccessProviderConnection::TranslateSql(const std::string& sql) {
    std::vector<TSqlToken> tokens = TokenizeAccessSql(sql);
    // Writing statements are rejected first, with the read-only message naming the statement kind.
    std::string writing = WritingStatementKind(tokens);
    if (!writing.empty())
        throw EDacError("The Access database \"" + FConnectParams.Database + "\" is read-only: " + writing +
                        " statements are not supported");
    for (const auto& t : tokens) {
        std::string name;
        // A Word is compared by its text, a Name or a double-quoted string by its Value, each
        // lower-cased to match the keys of FBrokenViews.
        if (t.Kind == TSqlTokenKind::Name || t.Kind == TSqlTokenKind::Word ||
            (t.Kind == TSqlTokenKind::String && t.Text[0] == '"'))
            name = t.Kind == TSqlTokenKind::Word ? t.Text : t.Value;
        if (name.empty()) continue;
        auto it = FBrokenViews.find(LowerCase(name));
        // The stored reason is reported instead of whatever SQLite would say about the missing
        // view.
        if (it != FBrokenViews.end()) throw EDacError(it->second);
    }
    // Translation starts again from the original text; the tokens were only used for the checks.
    return TranslateAccessSql(sql);
}

std::string TAccessProviderConnection::ServerVersion() const {
    // Empty while no file is open.
    return FDb ? FDb->FormatName() : std::string();
}

std::string TAccessProviderConnection::ReadOnlyMessage() const {
    return "The Access database \"" + FConnectParams.Database + "\" is read-only: changes cannot be saved";
}

// Returns -1 for unknown, and answers from the catalog's RowCount without running the query only
// when PlainSelectTable finds a single known table; tokenizer errors also give -1 instead of
// throwing.
std::int64_t TAccessProviderConnection::KnownRecordCount(const std::string& sql) {
    if (!FDb) return -1;
    std::string table;
    try {
        table = PlainSelectTable(TokenizeAccessSql(sql));
    } catch (const EAccessSqlError&) {
        return -1;
    }
    if (table.empty() || !FDb->HasTable(table)) return -1;
    return FDb->Table(table).RowCount;
}

void TAccessProviderConnection::DescribeColumn(const TSqliteStatement& stmt, int col, TDacColumnDesc& desc) {
    TDacProviderConnection::DescribeColumn(stmt, col, desc);
    // Columns from views or expressions keep what the base class reported; only columns traced to
    // a stored table column take the Access type.
    if (!FDb || desc.TableName.empty() || !FDb->HasTable(desc.TableName)) return;
    const TMdbTableInfo& info = FDb->Table(desc.TableName);
    int c = info.ColumnIndex(desc.OriginName);
    if (c < 0) return;
    TAccessColumnType t = AccessColumnType(info.Columns[size_t(c)]);
    desc.DataType = t.DataType;
    desc.Size = t.Size;
    desc.Precision = t.Precision;
    desc.Scale = t.Scale;
}

TDacMetaTable TAccessProviderConnection::GetMetaData(const std::string& kind, const TDacOptions& r) {
    using namespace DacMeta;
    // The kinds this connection answers, shared by the kinds table and the restrictions table.
    static const std::vector<std::string> kinds = {MetaDataKinds, Restrictions, Tables,        Columns,
                                                   Indexes,       IndexColumns, SpecialColumns};
    if (SameText(kind, MetaDataKinds)) return MetaDataKindsTable(kinds);
    if (SameText(kind, Restrictions)) {
        TDacMetaTable t = RestrictionsTable(kinds);
        std::string want = r.Values("METADATA_NAME");
        // Keeps only restriction rows whose first column matches METADATA_NAME.
        std::erase_if(t.Rows(), [&](const auto& row) { return !MatchesRestriction(want, row[0].Bytes); });
        return t;
    }
    TDacMetaTable t = NewMetaTable(kind);
    if (!FDb) throw EDacError("Connection is not active");
    const std::string catalog = FConnectParams.Database;
    // Every row reports the file name as catalog and an empty schema, so a restriction that
    // rejects either gives an empty table.
    if (!MatchesRestriction(r.Values("TABLE_SCHEMA"), "") ||
        !MatchesRestriction(r.Values("TABLE_CATALOG"), catalog))
        return t;
    const std::string tableR = r.Values("TABLE_NAME");
    // The first three columns of every row: catalog, empty schema and table name.
    auto head = [&](const std::string& table) -> std::vector<TDacValue> {
        return {Text(catalog), Text(""), Text(table)};
    };

    if (SameText(kind, Tables)) {
        std::string typeR = r.Values("TABLE_TYPE");
        if (MatchesRestriction(typeR, "TABLE"))
            for (const auto& name : FDb->TableNames())
                if (MatchesRestriction(tableR, name)) {
                    auto row = head(name);
                    row.push_back(Text("TABLE"));
                    t.AddRow(std::move(row));
                }
        // FViews includes views that failed, so they are listed here even though their columns are
        // not.
        if (MatchesRestriction(typeR, "VIEW"))
            for (const auto& name : FViews)
                if (MatchesRestriction(tableR, name)) {
                    auto row = head(name);
                    row.push_back(Text("VIEW"));
                    t.AddRow(std::move(row));
                }
        return t;
    }

    if (SameText(kind, Columns)) {
        std::string columnR = r.Values("COLUMN_NAME");
        for (const auto& name : FDb->TableNames()) {
            if (!MatchesRestriction(tableR, name)) continue;
            const TMdbTableInfo& info = FDb->Table(name);
            for (size_t i = 0; i < info.Columns.size(); ++i) {
                const TMdbColumnInfo& c = info.Columns[i];
                if (!MatchesRestriction(columnR, c.Name)) continue;
                TAccessColumnType ct = AccessColumnType(c);
                auto row = head(name);
                TDacValue length, precision, scale;
                // Length is filled only for VARCHAR and BINARY, precision and scale only for
                // NUMERIC; the rest stay null.
                if (ct.TypeName == "VARCHAR" || ct.TypeName == "BINARY") length = Int(ct.Size);
                if (ct.TypeName == "NUMERIC") {
                    precision = Int(ct.Precision);
                    scale = Int(ct.Scale);
                }
                // The ordinal counts from 1; nullable is 1 or 0, and the default is null when the
                // column has none.
                row.insert(row.end(), {Text(c.Name), Int(std::int64_t(i) + 1), Text(ct.TypeName), length,
                                       precision, scale, Int(c.Nullable ? 1 : 0),
                                       c.HasDefault ? Text(c.DefaultValue) : TDacValue()});
                t.AddRow(std::move(row));
            }
        }
        // Columns of readable views, typed from the columns they show.
        for (const auto& name : FViews) {
            // Failed views are skipped, since preparing them would throw.
            if (!MatchesRestriction(tableR, name) || FBrokenViews.count(LowerCase(name))) continue;
            // Preparing without stepping is enough to learn the view's columns.
            TSqliteStatement st = FSqlite.Prepare("SELECT * FROM " + DacSql::QuoteIdentifier(name));
            for (int i = 0; i < st.ColumnCount(); ++i) {
                TDacColumnDesc d;
                DescribeColumn(st, i, d);
                if (!MatchesRestriction(columnR, d.Name)) continue;
                // Columns not traced to a table column are reported as VARCHAR of 255; every view
                // column is nullable with no precision, scale or default.
                std::string type = "VARCHAR";
                TDacValue length = Int(255);
                if (FDb->HasTable(d.TableName)) {
                    int k = FDb->Table(d.TableName).ColumnIndex(d.OriginName);
                    if (k >= 0) {
                        TAccessColumnType ct = AccessColumnType(FDb->Table(d.TableName).Columns[size_t(k)]);
                        type = ct.TypeName;
                        length =
                            ct.TypeName == "VARCHAR" || ct.TypeName == "BINARY" ? Int(ct.Size) : TDacValue();
                    }
                }
                auto row = head(name);
                row.insert(row.end(), {Text(d.Name), Int(i + 1), Text(type), length, TDacValue(), TDacValue(),
                                       Int(1), TDacValue()});
                t.AddRow(std::move(row));
            }
        }
        return t;
    }

    // Only Indexes, IndexColumns and SpecialColumns add rows below; any other kind returns the
    // empty table from NewMetaTable.
    std::string indexR = r.Values("INDEX_NAME");
    for (const auto& name : FDb->TableNames()) {
        if (!MatchesRestriction(tableR, name)) continue;
        const TMdbTableInfo& info = FDb->Table(name);
        for (const auto& ix : info.Indexes) {
            if (SameText(kind, SpecialColumns)) {
                // Special columns are those of the primary index, numbered from 1; INDEX_NAME is
                // not applied to them.
                if (!ix.Primary) continue;
                for (size_t k = 0; k < ix.Columns.size(); ++k) {
                    auto row = head(name);
                    row.insert(row.end(), {Text(ix.Columns[k]), Int(std::int64_t(k) + 1)});
                    t.AddRow(std::move(row));
                }
                continue;
            }
            if (!MatchesRestriction(indexR, ix.Name)) continue;
            if (SameText(kind, Indexes)) {
                auto row = head(name);
                // The index's catalog and empty schema come after the table; unique is 1 or 0.
                row.insert(row.end(), {Text(catalog), Text(""), Text(ix.Name), Int(ix.Unique ? 1 : 0)});
                t.AddRow(std::move(row));
            } else if (SameText(kind, IndexColumns)) {
                for (size_t k = 0; k < ix.Columns.size(); ++k) {
                    auto row = head(name);
                    row.insert(row.end(),
                               {Text(catalog), Text(""), Text(ix.Name), Text(ix.Columns[k]),
                                Int(std::int64_t(k) + 1), Text(ix.Descending[k] ? "DESC" : "ASC")});
                    t.AddRow(std::move(row));
                }
            }
        }
    }
    return t;
}

} // namespace velmora
