/*
 * Runs metadata requests ("Columns", "Indexes", "IndexColumns", "Tables") through ForEachMetaRow
 * and turns their rows into type texts, TTableInfo descriptions and name lists. SetConnection must
 * come first: it stores the connection that every request uses and creates the provider's helper,
 * which GetQualifiedName, and so the select and count SQL, rely on. GetTableInfo reads columns,
 * then indexes if the subclass allows, then lets the subclass add constraints. TDacDBDictionary
 * adds table and view listing and a display name.
 */
#include "db/DBDictionary.h"

#include "core/DBNames.h"
#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacMetaData.h"
#include "dac/DacQuery.h"
#include "db/DBHelper.h"
#include "db/DBLogonOption.h"

#include <algorithm>

namespace velmora {

namespace {

// Gives empty text when the result has no such column, so a provider that omits, say, DATA_SCALE
// still yields a type string such as "decimal(10,)".
std::string FieldText(TDacMetaData& md, const char* name) {
    TDacField* f = md.FindField(name);
    return f ? f->AsString() : std::string();
}

// The comparison is exact and case-sensitive; callers lower-case the type first.
bool IsOneOf(const std::string& type, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (type == n) return true;
    return false;
}

} // namespace

TDBDictionary::TDBDictionary() = default;
TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::GetConstraints(const std::string&, const std::string&, TTableInfo&) {}

// The old helper is dropped before a new one is made. Passing nullptr therefore leaves no helper,
// and GetQualifiedName falls back to plain dotted names.
void TDBDictionary::SetConnection(TDacConnection* connection) {
    FConnection = connection;
    FDBHelper.reset();
    if (connection)
        FDBHelper = TRttiUtil::CreateAs<TDBHelper>(DBClassName(connection->ProviderName(), "DBHelper"));
}

std::string TDBDictionary::GetProviderName() const {
    return FConnection ? FConnection->ProviderName() : "";
}

std::string TDBDictionary::GetDatabase() const {
    return FConnection ? FConnection->Database() : "";
}

// The provider name is compared lower-cased, so "Access" or "DBF" count as schema-less. With no
// connection, the empty provider name counts as having schemas.
bool TDBDictionary::HasSchemas() const {
    std::string p = LowerCase(GetProviderName());
    return p != "access" && p != "sqlite" && p != "dbf";
}

std::string TDBDictionary::GetQualifiedName(const std::string& schema, const std::string& table) const {
    // The helper decides quoting. Without one, the trimmed parts are joined: (" dbo ", "Orders")
    // gives "dbo.Orders", and ("", "Orders") gives "Orders".
    if (FDBHelper) return FDBHelper->QualifiedName(schema, table);
    std::string s = Trim(schema);
    return s.empty() ? Trim(table) : s + "." + Trim(table);
}

std::string TDBDictionary::GetSelectAllSql(const std::string& schema, const std::string& table) const {
    return "select * from " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetCountSql(const std::string& schema, const std::string& table) const {
    return "select count(1) from " + GetQualifiedName(schema, table);
}

void TDBDictionary::ForEachMetaRow(const std::string& kind, const TRestrictions& restrictions,
                                   const std::function<void(TDacMetaData&)>& row) {
    // The metadata object is local to this call, so the reference passed to the callback is only
    // valid during that call.
    TDacMetaData md(FConnection);
    md.SetMetaDataKind(kind);
    for (const auto& [name, value] : restrictions)
        md.Restrictions().SetValue(name, value);
    md.Open();
    for (; !md.Eof(); md.Next())
        row(md);
    md.Close();
}

std::vector<std::string> TDBDictionary::GetFieldNames(const std::string& schema, const std::string& table) {
    // "where 1=0" returns no rows, so only the column layout arrives. Fetching one row,
    // forward-only, with no record count keeps the open cheap.
    std::string sql = GetSelectAllSql(schema, table) + " where 1=0";
    std::vector<std::string> names;
    try {
        TDacQuery q(FConnection);
        q.SetFetchRows(1);
        q.SetUnidirectional(true);
        q.SetQueryRecCount(false);
        q.SetSQL(sql);
        q.Open();
        names = q.FieldNames();
        q.Close();
    } catch (const std::exception&) {
        // A table that cannot be read simply has no columns to offer.
    }
    // The SQL is logged whether or not the query failed.
    TLog::Global().Info("TDBDictionary.GetFieldNames: " + sql);
    return names;
}

TStringList TDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
    TLog::Global().Info("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
    TStringList result;
    ForEachMetaRow(
        "Columns", {{"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_NAME", FormatName(table)}},
        [&](TDacMetaData& md) {
            // Types that carry a size get it appended; all other types stay bare and lower-cased.
            // For example, "NUMERIC" with precision 10 and scale 2 becomes "numeric(10,2)", and
            // "VARCHAR" with length 50 becomes "varchar(50)".
            std::string type = LowerCase(FieldText(md, "DATA_TYPE"));
            if (type == "decimal" || type == "numeric")
                type += "(" + FieldText(md, "DATA_PRECISION") + "," + FieldText(md, "DATA_SCALE") + ")";
            else if (IsOneOf(type, {"varchar", "nvarchar", "char", "nchar", "vargraphic", "varbinary"}))
                type += "(" + FieldText(md, "DATA_LENGTH") + ")";
            result.SetValue(FieldText(md, "COLUMN_NAME"), type);
        });
    return result;
}

void TDBDictionary::ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info) {
    ForEachMetaRow("Columns", {{"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_NAME", FormatName(table)}},
                   [&](TDacMetaData& md) {
                       // Unlike GetDBFieldTypes, this also sizes varchar2 and nvarchar2 and turns
                       // a DATA_LENGTH of -1 into MAX. For example, nvarchar with length -1
                       // becomes "nvarchar(MAX)".
                       std::string type = LowerCase(FieldText(md, "DATA_TYPE"));
                       if (type == "decimal" || type == "numeric") {
                           type += "(" + FieldText(md, "DATA_PRECISION") + "," + FieldText(md, "DATA_SCALE") +
                                   ")";
                       } else if (IsOneOf(type, {"varchar", "nvarchar", "varchar2", "nvarchar2", "vargraphic",
                                                 "varbinary"})) {
                           std::string length = FieldText(md, "DATA_LENGTH");
                           type += "(" + (length == "-1" ? std::string("MAX") : length) + ")";
                       } else if (type == "char" || type == "nchar") {
                           type += "(" + FieldText(md, "DATA_LENGTH") + ")";
                       }
                       std::string name = FieldText(md, "COLUMN_NAME");
                       // Fields keeps the column order; the other lists are keyed by column name.
                       info.Fields.Add(name);
                       info.FieldTypes.SetValue(name, type);
                       // A column is NOT NULL only when NULLABLE reads exactly "0"; an empty or
                       // missing NULLABLE counts as nullable.
                       info.NotNullFields.SetBool(name, FieldText(md, "NULLABLE") == "0");
                       // Every column starts with index kind "No". ReadIndexes later adds entries
                       // to the same list, keyed by index name rather than column name.
                       info.IndexKinds.SetValue(name, "No");
                       info.DefaultValues.SetValue(name, FieldText(md, "DEFAULT_VALUE"));
                   });
}

void TDBDictionary::ReadIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
    TRestrictions r = {{"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_NAME", FormatName(table)}};
    ForEachMetaRow("Indexes", r, [&](TDacMetaData& md) {
        bool unique = md.FieldByName("UNIQUE").AsBoolean();
        info.IndexKinds.SetValue(FieldText(md, "INDEX_NAME"), unique ? "UNIQUE" : "NON_UNIQUE");
    });
    ForEachMetaRow("IndexColumns", {{"TABLE_SCHEMA", schema}, {"TABLE_NAME", table}}, [&](TDacMetaData& md) {
        std::string index = FieldText(md, "INDEX_NAME");
        // The rows of one index are joined in arrival order: rows (IX1, A) then (IX1, B) give
        // IndexColumns IX1=A,B.
        std::string columns = info.IndexColumns.Values(index);
        std::string column = FieldText(md, "COLUMN_NAME");
        info.IndexColumns.SetValue(index, columns.empty() ? column : columns + "," + column);
    });
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
    TLog::Global().Info(LogName() + ".GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>(schema, table);
    ReadColumns(schema, table, *info);
    // Order matters here: subclasses' GetConstraints read IndexColumns and IndexKinds, so indexes
    // must be read before constraints. When ReadsIndexes is false, those lists hold only the
    // per-column "No" kinds.
    if (ReadsIndexes()) ReadIndexes(schema, table, *info);
    GetConstraints(schema, table, *info);
    return info;
}

std::vector<std::string> TDBDictionary::GetUniqueIndexFields(const std::string& schema,
                                                             const std::string& table) {
    std::vector<std::string> uniqueIndexes;
    TRestrictions r = {{"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_NAME", FormatName(table)}};
    ForEachMetaRow("Indexes", r, [&](TDacMetaData& md) {
        if (md.FieldByName("UNIQUE").AsBoolean()) uniqueIndexes.push_back(FieldText(md, "INDEX_NAME"));
    });
    // The first row of an index adds its column; a second row of the same
    // index takes it out again, so only single-column indexes remain.
    TStringList result;
    std::vector<std::pair<std::string, std::string>> firstColumnOf; // index, its first column
    // Index names are compared case-insensitively. Example: unique UX1 over (A) and UX2 over (B,
    // C). The row UX1/A adds A, UX2/B adds B, and UX2/C removes B, leaving [A]. A third row of UX2
    // finds nothing left to remove.
    ForEachMetaRow("IndexColumns", {{"TABLE_SCHEMA", schema}, {"TABLE_NAME", table}}, [&](TDacMetaData& md) {
        std::string index = FieldText(md, "INDEX_NAME");
        bool isUnique = false;
        for (const auto& u : uniqueIndexes)
            isUnique |= SameText(u, index);
        if (!isUnique) return;
        auto seen = std::find_if(firstColumnOf.begin(), firstColumnOf.end(),
                                 [&](const auto& p) { return SameText(p.first, index); });
        if (seen == firstColumnOf.end()) {
            std::string column = FieldText(md, "COLUMN_NAME");
            result.Add(column);
            firstColumnOf.emplace_back(index, column);
        } else {
            int at = result.IndexOf(seen->second);
            if (at >= 0) result.Delete(static_cast<size_t>(at));
        }
    });
    return result.Lines();
}

bool TDBDictionary::GuessIdKey(TTableInfo& info, const std::string& logPrefix) const {
    // The key is stored under the column's own spelling from Fields, not the literal "id".
    int at = info.Fields.IndexOf("id");
    if (at < 0) return false;
    info.PrimaryKeyFields.SetBool(info.Fields[static_cast<size_t>(at)], true);
    TLog::Global().Info(logPrefix + ": guess pk is id column.");
    return true;
}

// ---------------------------------------------------------------- TDacDBDictionary

TDacDBDictionary::TDacDBDictionary(const TClassArgs& args) {
    // Without a Subject, the dictionary has no connection and no helper until SetConnection is
    // called.
    if (args.Subject) SetConnection(TRttiUtil::Cast<TDacConnection>(args.Subject));
}

std::string TDacDBDictionary::GetDisplayName() const {
    const TDacConnection* c = Connection();
    // With no connection the name is empty; ConnectionName is not called.
    if (!c) return {};
    return TDBLogonOption::ConnectionName(c->Username(), c->Server(), c->Port(), c->Database());
}

std::vector<std::string> TDacDBDictionary::TableNamesOfType(const std::string& schema,
                                                            const std::string& type) {
    std::vector<std::string> names;
    // TABLE_CATALOG limits the rows to the connection's database, and TABLE_TYPE is passed as
    // given ("TABLE" or "VIEW").
    ForEachMetaRow(
        "Tables",
        {{"TABLE_CATALOG", GetDatabase()}, {"TABLE_SCHEMA", FormatName(schema)}, {"TABLE_TYPE", type}},
        [&](TDacMetaData& md) { names.push_back(FieldText(md, "TABLE_NAME")); });
    return names;
}

std::vector<std::string> TDacDBDictionary::GetTables(const std::string& schema) {
    return TableNamesOfType(schema, "TABLE");
}

std::vector<std::string> TDacDBDictionary::GetViews(const std::string& schema) {
    return TableNamesOfType(schema, "VIEW");
}

} // namespace velmora
