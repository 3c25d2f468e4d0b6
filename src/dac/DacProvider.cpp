#include "dac/DacProvider.h"

#include "core/TextUtils.h"
#include "dac/DacSqlText.h"

#include <algorithm>
#include <mutex>

namespace velmora {

namespace {

struct TRegistry {
    std::mutex Lock;
    std::vector<std::pair<std::string, TDacProviders::TFactory>> Items;
};

TRegistry& Registry() {
    static TRegistry r;
    return r;
}

TDacValue Text(const std::string& s) {
    return TDacValue::FromText(s);
}
TDacValue Int(std::int64_t v) {
    return TDacValue::FromInt(v);
}

// These are the kinds the base connection answers, in the order that MetaDataKinds and
// Restrictions report them.
const std::vector<std::string>& DefaultKinds() {
    static const std::vector<std::string> kinds = {
        DacMeta::MetaDataKinds, DacMeta::Restrictions, DacMeta::Tables,        DacMeta::Columns,
        DacMeta::Indexes,       DacMeta::IndexColumns, DacMeta::SpecialColumns};
    return kinds;
}

} // namespace

void TDacProviderConnection::Connect(const TDacConnectParams& params) {
    FSqlite.Open(params.Database.empty() ? ":memory:" : params.Database);
}

void TDacProviderConnection::Disconnect() {
    FSqlite.Close();
}

// By default, no statement is handled outside SQLite.
bool TDacProviderConnection::IsOwnStatement(const std::string&) {
    return false;
}

void TDacProviderConnection::ExecuteOwnStatement(const std::string&, std::int64_t& rowsAffected) {
    rowsAffected = 0;
}

std::string TDacProviderConnection::TranslateSql(const std::string& sql) {
    return sql;
}

void TDacProviderConnection::StartTransaction() {
    FSqlite.Exec("BEGIN");
}
void TDacProviderConnection::Commit() {
    FSqlite.Exec("COMMIT");
}
void TDacProviderConnection::Rollback() {
    // ROLLBACK is issued only when SQLite reports an open transaction, so outside a transaction
    // this call does nothing.
    if (FSqlite.InTransaction()) FSqlite.Exec("ROLLBACK");
}

std::string TDacProviderConnection::ServerVersion() const {
    return sqlite3_libversion();
}
std::string TDacProviderConnection::ClientVersion() const {
    return sqlite3_libversion();
}

std::int64_t TDacProviderConnection::KnownRecordCount(const std::string&) {
    return -1;
}

void TDacProviderConnection::DescribeColumn(const TSqliteStatement& stmt, int col, TDacColumnDesc& desc) {
    desc.Name = stmt.ColumnName(col);
    desc.DeclType = stmt.ColumnDeclType(col);
    desc.TableName = stmt.ColumnTableName(col);
    desc.OriginName = stmt.ColumnOriginName(col);
    // Type, size, precision and scale all come from the declared type text alone.
    TDacTypeDesc t = FieldTypeFromDeclType(desc.DeclType);
    desc.DataType = t.DataType;
    desc.Size = t.Size;
    desc.Precision = t.Precision;
    desc.Scale = t.Scale;
}

TDacMetaTable TDacProviderConnection::GetMetaData(const std::string& kind, const TDacOptions& r) {
    using namespace DacMeta;
    if (SameText(kind, MetaDataKinds)) return MetaDataKindsTable(DefaultKinds());
    if (SameText(kind, Restrictions)) {
        TDacMetaTable t = RestrictionsTable(DefaultKinds());
        std::string want = r.Values("METADATA_NAME");
        auto& rows = t.Rows();
        // row[0] holds the METADATA_NAME text that is compared with the restriction.
        std::erase_if(rows, [&](const auto& row) { return !MatchesRestriction(want, row[0].Bytes); });
        return t;
    }
    TDacMetaTable t = NewMetaTable(kind); // raises for unknown kinds
    const std::string tableR = r.Values("TABLE_NAME");

    // Tables and views of the main schema, in name order.
    struct TTab {
        std::string Name, Type;
    };
    std::vector<TTab> tabs;
    {
        // Internal sqlite_ tables are excluded, and the list is in name order, so the rows of
        // every kind below are grouped by table in that order.
        TSqliteStatement st = FSqlite.Prepare("select name, type from sqlite_master where type in "
                                              "('table','view') and name not like 'sqlite_%' "
                                              "order by name");
        while (st.Step()) {
            TTab tab{std::string(st.ColumnText(0)), std::string(st.ColumnText(1))};
            if (MatchesRestriction(tableR, tab.Name)) tabs.push_back(tab);
        }
    }
    // The catalog column carries the database name from the connect parameters, and the schema
    // column is empty text.
    const std::string catalog = FConnectParams.Database;
    if (SameText(kind, Tables)) {
        for (const auto& tab : tabs) {
            // The sqlite_master type is mapped first, so a TABLE_TYPE restriction of "view" keeps
            // only views.
            std::string type = tab.Type == "view" ? "VIEW" : "TABLE";
            if (!MatchesRestriction(r.Values("TABLE_TYPE"), type)) continue;
            t.AddRow({Text(catalog), Text(""), Text(tab.Name), Text(type)});
        }
        return t;
    }
    for (const auto& tab : tabs) {
        if (SameText(kind, Columns) || SameText(kind, SpecialColumns)) {
            TSqliteStatement st = FSqlite.Prepare(
                "select cid, name, type, \"notnull\", dflt_value, pk from pragma_table_info(" +
                DacSql::QuoteIdentifier(tab.Name) + ")");
            // Primary-key columns are collected with their key position and sorted after the scan,
            // so a composite key is listed in key order rather than column order.
            std::vector<std::pair<std::int64_t, std::vector<TDacValue>>> pk;
            while (st.Step()) {
                std::string name(st.ColumnText(1));
                // cid is 0-based, while POSITION is 1-based.
                std::int64_t pos = st.ColumnInt64(0) + 1;
                if (SameText(kind, SpecialColumns)) {
                    if (st.ColumnInt64(5) > 0)
                        pk.push_back({st.ColumnInt64(5),
                                      {Text(catalog), Text(""), Text(tab.Name), Text(name), Int(pos)}});
                    // SpecialColumns ignores the COLUMN_NAME restriction.
                    continue;
                }
                if (!MatchesRestriction(r.Values("COLUMN_NAME"), name)) continue;
                std::string decl(st.ColumnText(2));
                TDacTypeDesc d = FieldTypeFromDeclType(decl);
                // The type name is the declared type up to any parenthesis; for example
                // "decimal(10,2)" gives DECIMAL.
                std::string typeName = Trim(decl.substr(0, decl.find('(')));
                TDacValue length, precision, scale;
                // A positive scale, or a float type with a precision, fills DATA_PRECISION and
                // DATA_SCALE; otherwise a positive size fills DATA_LENGTH, and the unused ones
                // stay null.
                if (d.Scale > 0 || (IsFloatFieldType(d.DataType) && d.Precision > 0)) {
                    precision = Int(d.Precision);
                    scale = Int(d.Scale);
                } else if (d.Size > 0) {
                    length = Int(d.Size);
                }
                TDacValue def =
                    st.ColumnType(4) == SQLITE_NULL ? TDacValue() : Text(std::string(st.ColumnText(4)));
                t.AddRow({Text(catalog), Text(""), Text(tab.Name), Text(name), Int(pos),
                          Text(UpperCase(typeName)), length, precision, scale, Int(st.ColumnInt64(3) ? 0 : 1),
                          def});
            }
            std::sort(pk.begin(), pk.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& p : pk)
                t.AddRow(std::move(p.second));
            continue;
        }
        // Indexes and their columns.
        TSqliteStatement il = FSqlite.Prepare("select name, \"unique\" from pragma_index_list(" +
                                              DacSql::QuoteIdentifier(tab.Name) + ") order by seq desc");
        while (il.Step()) {
            std::string index(il.ColumnText(0));
            // The INDEX_NAME restriction filters both Indexes and IndexColumns.
            if (!MatchesRestriction(r.Values("INDEX_NAME"), index)) continue;
            if (SameText(kind, Indexes)) {
                t.AddRow({Text(catalog), Text(""), Text(tab.Name), Text(catalog), Text(""), Text(index),
                          Int(il.ColumnInt64(1) ? 1 : 0)});
                continue;
            }
            // key = 1 keeps only the indexed key columns; COLUMN_POSITION is then the table column
            // id (cid), not the position within the index.
            TSqliteStatement ic =
                FSqlite.Prepare("select seqno, cid, name, \"desc\" from pragma_index_xinfo(" +
                                DacSql::QuoteIdentifier(index) + ") where key = 1 order by seqno");
            while (ic.Step())
                t.AddRow({Text(catalog), Text(""), Text(tab.Name), Text(catalog), Text(""), Text(index),
                          Text(std::string(ic.ColumnText(2))), Int(ic.ColumnInt64(1)),
                          Text(ic.ColumnInt64(3) ? "DESC" : "ASC")});
        }
    }
    return t;
}

void TDacProviders::Register(const std::string& name, TFactory factory) {
    auto& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    // Registering an existing name, in any case, replaces its factory but keeps the first spelling
    // and its place in the list.
    for (auto& item : r.Items)
        if (SameText(item.first, name)) {
            item.second = std::move(factory);
            return;
        }
    r.Items.emplace_back(name, std::move(factory));
}

void TDacProviders::Unregister(const std::string& name) {
    auto& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    std::erase_if(r.Items, [&](const auto& item) { return SameText(item.first, name); });
}

bool TDacProviders::IsRegistered(const std::string& name) {
    auto& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    for (const auto& item : r.Items)
        if (SameText(item.first, name)) return true;
    return false;
}

std::vector<std::string> TDacProviders::Names() {
    auto& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    std::vector<std::string> names;
    for (const auto& item : r.Items)
        names.push_back(item.first);
    return names;
}

std::unique_ptr<TDacProvider> TDacProviders::Create(const std::string& name) {
    TFactory factory;
    {
        auto& r = Registry();
        std::lock_guard<std::mutex> g(r.Lock);
        for (const auto& item : r.Items)
            if (SameText(item.first, name)) factory = item.second;
    }
    // An empty factory, whether registered that way or not found, raises here.
    if (!factory) throw EDacError("Provider \"" + name + "\" is not registered");
    return factory();
}

} // namespace velmora
