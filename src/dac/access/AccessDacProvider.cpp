#include "dac/access/AccessDacProvider.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacSqlText.h"
#include "dac/access/AccessSqlFunctions.h"
#include "dac/access/AccessSqlTranslator.h"
#include "dac/access/AccessSqlValues.h"
#include "platform/CodePage.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace velmora {

namespace {

TDacValue Text(const std::string& s) {
    return TDacValue::FromText(s);
}
TDacValue Int(std::int64_t v) {
    return TDacValue::FromInt(v);
}

// The declared SQLite type of a column; SQLite only derives affinity from it.
// Text columns compare, sort and group without regard to case, as in Access.
std::string DeclaredType(const TAccessColumnType& t) {
    if (t.TypeName == "VARCHAR") return t.TypeName + "(" + std::to_string(t.Size) + ") COLLATE ACCESS";
    if (t.TypeName == "LONGCHAR") return t.TypeName + " COLLATE ACCESS";
    if (t.TypeName == "BINARY") return t.TypeName + "(" + std::to_string(t.Size) + ")";
    if (t.TypeName == "NUMERIC")
        return t.TypeName + "(" + std::to_string(t.Precision) + "," + std::to_string(t.Scale) + ")";
    return t.TypeName;
}

// Shortest fixed-point text that reads back as `d`.
std::string FixedText(double d) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// Decimal text without trailing fraction zeros ("1.5000" -> "1.5", "2.00" -> "2").
std::string Normalized(const std::string& s) {
    if (s.find('.') == std::string::npos) return s;
    std::string r = s;
    while (!r.empty() && r.back() == '0')
        r.pop_back();
    if (!r.empty() && r.back() == '.') r.pop_back();
    if (r == "-0") r = "0";
    return r;
}

// Equality keys: a value and a constraint argument that SQLite could find
// equal share a key ("n" numbers, "t" text, "b" bytes). Extra matches are
// harmless, SQLite checks every row it gets again.
std::string NumberKey(double d) {
    return "n" + mdbdecode::FormatDouble(d);
}

bool ValueKey(const TMdbValue& v, std::string& key) {
    switch (v.Kind) {
    case TMdbValueKind::Null:
        return false;
    case TMdbValueKind::Boolean:
        key = NumberKey(v.Int ? -1.0 : 0.0);
        return true;
    case TMdbValueKind::Integer:
        key = NumberKey(double(v.Int));
        return true;
    case TMdbValueKind::Single:
        key = NumberKey(mdbdecode::SingleValue(float(v.Dbl)));
        return true;
    case TMdbValueKind::Double:
        key = NumberKey(v.Dbl);
        return true;
    case TMdbValueKind::Money:
        key = NumberKey(double(v.Int) / 10000.0);
        return true;
    case TMdbValueKind::Decimal:
        key = NumberKey(v.Dbl);
        return true;
    case TMdbValueKind::DateTime:
        key = "t" + mdbdecode::FormatDateTime(v.Dbl);
        return true;
    case TMdbValueKind::Text:
    case TMdbValueKind::Guid:
        key = "t" + accsql::FoldCase(v.Str);
        return true;
    case TMdbValueKind::Blob:
        key = "b" + v.Str;
        return true;
    }
    return false;
}

std::vector<std::string> ArgumentKeys(sqlite3_value* a) {
    std::vector<std::string> keys;
    switch (sqlite3_value_type(a)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        double d = sqlite3_value_double(a);
        keys.push_back(NumberKey(d));
        // Text rendering on a copy: the argument keeps its type.
        sqlite3_value* copy = sqlite3_value_dup(a);
        if (copy) {
            const unsigned char* t = sqlite3_value_text(copy);
            if (t) keys.push_back("t" + std::string(reinterpret_cast<const char*>(t)));
            sqlite3_value_free(copy);
        }
        break;
    }
    case SQLITE_TEXT: {
        std::string t(reinterpret_cast<const char*>(sqlite3_value_text(a)), size_t(sqlite3_value_bytes(a)));
        keys.push_back("t" + accsql::FoldCase(t));
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        if (!t.empty() && end && *end == '\0') keys.push_back(NumberKey(d));
        break;
    }
    case SQLITE_BLOB:
        keys.push_back("b" + std::string(static_cast<const char*>(sqlite3_value_blob(a)),
                                         size_t(sqlite3_value_bytes(a))));
        break;
    default:
        break;
    }
    return keys;
}

// Row places by value of one column, built by one scan when a statement
// first asks for equality on it (joins); the file never changes under it.
using TRowIndex = std::unordered_map<std::string, std::vector<TMdbRowPos>>;

class TAccessTable;

class TAccessCursor : public TSqliteVirtualCursor {
public:
    TAccessCursor(TAccessTable& table, std::unique_ptr<TMdbTableReader> reader)
        : FTable(table), FReader(std::move(reader)) {
        FValues.resize(size_t(FReader->ColumnCount()));
    }
    void Filter(int idxNum, const char*, int argc, sqlite3_value** argv) override;
    void Next() override {
        if (!FIndexed) {
            FEof = !FReader->Next();
            return;
        }
        FEof = true;
        while (FNext < FMatches.size())
            if (FReader->Seek(FMatches[FNext++])) {
                FEof = false;
                break;
            }
    }
    bool Eof() const override { return FEof; }
    // The row's place in the file: the same row has the same id in every
    // scan (RIGHT and FULL joins find unmatched rows by it).
    std::int64_t RowId() override {
        TMdbRowPos p = FReader->Position();
        return std::int64_t(p.Page) << 16 | p.Row;
    }

    void Column(TSqliteResult& result, int col) override {
        TMdbValue& v = FValues[size_t(col)];
        FReader->Read(col, v);
        switch (v.Kind) {
        case TMdbValueKind::Null:
            result.SetNull();
            break;
        case TMdbValueKind::Boolean:
            result.SetInt64(v.Int ? -1 : 0); // Access's True is -1
            sqlite3_result_subtype(result.Handle(), accsql::kBooleanSubtype);
            break;
        case TMdbValueKind::Integer:
            result.SetInt64(v.Int);
            break;
        case TMdbValueKind::Single:
            result.SetDouble(mdbdecode::SingleValue(float(v.Dbl)));
            break;
        case TMdbValueKind::Double:
            result.SetDouble(v.Dbl);
            break;
        case TMdbValueKind::Money: {
            // A number when the double carries the exact amount, else exact text.
            // Up to 15 digits it always does (the nearest double of such a
            // decimal reads back as that decimal), so only longer amounts
            // are checked.
            const int64_t exact = int64_t(1) << 53, fifteenDigits = 1000000000000000;
            double d = double(v.Int) / 10000.0;
            if ((v.Int > -fifteenDigits && v.Int < fifteenDigits) ||
                (v.Int > -exact && v.Int < exact &&
                 FixedText(d) == Normalized(mdbdecode::FormatMoney(v.Int)))) {
                result.SetDouble(d);
            } else {
                v.Str = mdbdecode::FormatMoney(v.Int);
                result.SetTextStatic(v.Str);
            }
            break;
        }
        case TMdbValueKind::Decimal:
            if (FixedText(v.Dbl) == Normalized(v.Str))
                result.SetDouble(v.Dbl);
            else
                result.SetTextStatic(v.Str);
            break;
        case TMdbValueKind::DateTime:
            v.Str.clear();
            mdbdecode::AppendDateTime(v.Str, v.Dbl);
            result.SetTextStatic(v.Str);
            break;
        case TMdbValueKind::Text:
        case TMdbValueKind::Guid:
            result.SetTextStatic(v.Str);
            break;
        case TMdbValueKind::Blob:
            sqlite3_result_blob(result.Handle(), v.Str.data(), int(v.Str.size()), SQLITE_STATIC);
            break;
        }
    }

private:
    TAccessTable& FTable;
    std::unique_ptr<TMdbTableReader> FReader;
    std::vector<TMdbValue> FValues;
    bool FEof = true;
    bool FIndexed = false;
    std::vector<TMdbRowPos> FMatches;
    size_t FNext = 0;
};

class TAccessTable : public TSqliteVirtualTable {
public:
    TAccessTable(TMdbDatabase& db, std::string name) : FDb(db), FName(std::move(name)) {}
    std::unique_ptr<TSqliteVirtualCursor> OpenCursor() override {
        return std::make_unique<TAccessCursor>(*this, FDb.OpenReader(FName));
    }
    // An equality on a column is served from that column's row index; all
    // else is a full scan, costed by the row count.
    void BestIndex(sqlite3_index_info* info) override {
        double rows = std::max<double>(1.0, double(FDb.Table(FName).RowCount));
        info->idxNum = 0;
        info->estimatedCost = rows;
        info->estimatedRows = sqlite3_int64(rows);
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0) continue;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 0; // SQLite checks each row again
            info->idxNum = c.iColumn + 1;
            info->estimatedCost = std::log2(rows) + 1.0;
            info->estimatedRows = 10;
            break;
        }
    }
    const TRowIndex& Index(int col) {
        auto& slot = FIndexes[col];
        if (!slot) {
            auto index = std::make_unique<TRowIndex>();
            auto reader = FDb.OpenReader(FName);
            TMdbValue v;
            std::string key;
            while (reader->Next()) {
                reader->Read(col, v);
                if (ValueKey(v, key)) (*index)[key].push_back(reader->Position());
            }
            slot = std::move(index);
        }
        return *slot;
    }
    std::string ReadOnlyMessage() const override {
        return "Table \"" + FName + "\" is read-only: the Access provider does not change Access files";
    }

private:
    TMdbDatabase& FDb;
    std::string FName;
    std::map<int, std::unique_ptr<TRowIndex>> FIndexes;
};

void TAccessCursor::Filter(int idxNum, const char*, int argc, sqlite3_value** argv) {
    FIndexed = idxNum > 0 && argc >= 1;
    if (!FIndexed) {
        FReader->Rewind();
        Next();
        return;
    }
    const TRowIndex& index = FTable.Index(idxNum - 1);
    FMatches.clear();
    FNext = 0;
    for (const auto& key : ArgumentKeys(argv[0])) {
        auto it = index.find(key);
        if (it != index.end()) FMatches.insert(FMatches.end(), it->second.begin(), it->second.end());
    }
    Next();
}

} // namespace

class TAccessModule : public TSqliteModule {
public:
    explicit TAccessModule(TMdbDatabase& db) : FDb(db) {}
    std::unique_ptr<TSqliteVirtualTable> Connect(sqlite3*, int argc, const char* const* argv,
                                                 std::string& declaration) override {
        if (argc < 3) throw EDacError("Access table name missing");
        const TMdbTableInfo& info = FDb.Table(argv[2]);
        declaration = "CREATE TABLE x(";
        for (size_t i = 0; i < info.Columns.size(); ++i) {
            if (i) declaration += ", ";
            declaration += DacSql::QuoteIdentifier(info.Columns[i].Name) + " " +
                           DeclaredType(AccessColumnType(info.Columns[i]));
        }
        declaration += ")";
        return std::make_unique<TAccessTable>(FDb, info.Name);
    }

private:
    TMdbDatabase& FDb;
};

TAccessColumnType AccessColumnType(const TMdbColumnInfo& col) {
    TAccessColumnType t;
    switch (col.Type) {
    case mdbText:
        t = {ftWideString, "VARCHAR", col.Length, 0, 0};
        break;
    case mdbMemo:
        t = {ftWideMemo, "LONGCHAR", 0, 0, 0};
        break;
    case mdbByte:
        t = {ftByte, "BYTE", 0, 3, 0};
        break;
    case mdbInteger:
        t = {ftSmallint, "SMALLINT", 0, 5, 0};
        break;
    case mdbLong:
        t = col.AutoIncrement ? TAccessColumnType{ftAutoInc, "COUNTER", 0, 10, 0}
                              : TAccessColumnType{ftInteger, "INTEGER", 0, 10, 0};
        break;
    case mdbComplex:
        t = {ftInteger, "INTEGER", 0, 10, 0};
        break;
    case mdbBigInt:
        t = {ftLargeint, "BIGINT", 0, 19, 0};
        break;
    case mdbSingle:
        t = {ftFloat, "REAL", 0, 7, 0};
        break;
    case mdbDouble:
        t = {ftFloat, "DOUBLE", 0, 15, 0};
        break;
    case mdbMoney:
        t = {ftCurrency, "CURRENCY", 0, 19, 4};
        break;
    case mdbNumeric:
        t = {ftFMTBcd, "NUMERIC", 0, col.Precision, col.Scale};
        break;
    case mdbDateTime:
        t = {ftDateTime, "DATETIME", 0, 0, 0};
        break;
    case mdbBoolean:
        t = {ftBoolean, "BIT", 0, 0, 0};
        break;
    case mdbBinary:
        t = {ftVarBytes, "BINARY", col.Length, 0, 0};
        break;
    case mdbOle:
        t = {ftBlob, "LONGBINARY", 0, 0, 0};
        break;
    case mdbGuid:
        t = {ftGuid, "GUID", 38, 0, 0};
        break;
    default:
        t = {ftBlob, "LONGBINARY", 0, 0, 0};
        break;
    }
    return t;
}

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

TAccessProviderConnection::~TAccessProviderConnection() {
    Disconnect();
}

void TAccessProviderConnection::Connect(const TDacConnectParams& params) {
    if (Trim(params.Database).empty()) throw EDacError("Access database file name is empty");
    int codePage = 0;
    std::string cp = Trim(params.SpecificOptions.Values("CodePage"));
    if (!cp.empty()) {
        codePage = ParseCodePage(cp);
        if (codePage == 0) throw EDacError("Unknown code page \"" + cp + "\" in option CodePage");
    }
    FDb = std::make_unique<TMdbDatabase>(params.Database, codePage, params.Password);
    try {
        FSqlite.Open(":memory:");
        FModule = std::make_unique<TAccessModule>(*FDb);
        FSqlite.CreateModule("access_table", FModule.get());
        RegisterAccessSqlFunctions(FSqlite.Handle());
        DeclareTables();
        DeclareViews();
        // From here on only the user's statements run: they read, and the
        // statement check in TranslateSql gives writes their clear message.
        FSqlite.SetGuard({"SQL on the Access database \"" + params.Database + "\"", ReadOnlyMessage()});
    } catch (...) {
        Disconnect();
        throw;
    }
    TLog::Global().Debug("Access provider: opened " + params.Database + " (" + FDb->FormatName() + ", " +
                         std::to_string(FDb->TableNames().size()) + " tables, " +
                         std::to_string(FViews.size()) + " views)");
}

void TAccessProviderConnection::Disconnect() {
    if (FSqlite.IsOpen()) FSqlite.Close();
    FModule.reset();
    FDb.reset();
    FViews.clear();
    FViewNames.clear();
    FBrokenViews.clear();
}

void TAccessProviderConnection::DeclareTables() {
    for (const auto& name : FDb->TableNames())
        FSqlite.Exec("CREATE VIRTUAL TABLE " + DacSql::QuoteIdentifier(name) + " USING access_table");
}

void TAccessProviderConnection::DeclareViews() {
    struct TPending {
        std::string Name, Sql, Error;
    };
    std::vector<TPending> pending;
    for (const auto& q : FDb->Queries()) {
        if (FDb->HasTable(q.Name)) continue;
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
    while (progress && !pending.empty()) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            std::string view = DacSql::QuoteIdentifier(it->Name);
            try {
                FSqlite.Exec("CREATE VIEW " + view + " AS " + it->Sql);
                try {
                    FSqlite.Prepare("SELECT * FROM " + view);
                } catch (const Exception&) {
                    FSqlite.Exec("DROP VIEW " + view);
                    throw;
                }
                it = pending.erase(it);
                progress = true;
            } catch (const Exception& e) {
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
    std::string writing = WritingStatementKind(tokens);
    if (!writing.empty())
        throw EDacError("The Access database \"" + FConnectParams.Database + "\" is read-only: " + writing +
                        " statements are not supported");
    for (const auto& t : tokens) {
        std::string name;
        if (t.Kind == TSqlTokenKind::Name || t.Kind == TSqlTokenKind::Word ||
            (t.Kind == TSqlTokenKind::String && t.Text[0] == '"'))
            name = t.Kind == TSqlTokenKind::Word ? t.Text : t.Value;
        if (name.empty()) continue;
        auto it = FBrokenViews.find(LowerCase(name));
        if (it != FBrokenViews.end()) throw EDacError(it->second);
    }
    return TranslateAccessSql(sql);
}

std::string TAccessProviderConnection::ServerVersion() const {
    return FDb ? FDb->FormatName() : std::string();
}

std::string TAccessProviderConnection::ReadOnlyMessage() const {
    return "The Access database \"" + FConnectParams.Database + "\" is read-only: changes cannot be saved";
}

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
    static const std::vector<std::string> kinds = {MetaDataKinds, Restrictions, Tables,        Columns,
                                                   Indexes,       IndexColumns, SpecialColumns};
    if (SameText(kind, MetaDataKinds)) return MetaDataKindsTable(kinds);
    if (SameText(kind, Restrictions)) {
        TDacMetaTable t = RestrictionsTable(kinds);
        std::string want = r.Values("METADATA_NAME");
        std::erase_if(t.Rows(), [&](const auto& row) { return !MatchesRestriction(want, row[0].Bytes); });
        return t;
    }
    TDacMetaTable t = NewMetaTable(kind);
    if (!FDb) throw EDacError("Connection is not active");
    const std::string catalog = FConnectParams.Database;
    if (!MatchesRestriction(r.Values("TABLE_SCHEMA"), "") ||
        !MatchesRestriction(r.Values("TABLE_CATALOG"), catalog))
        return t;
    const std::string tableR = r.Values("TABLE_NAME");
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
                if (ct.TypeName == "VARCHAR" || ct.TypeName == "BINARY") length = Int(ct.Size);
                if (ct.TypeName == "NUMERIC") {
                    precision = Int(ct.Precision);
                    scale = Int(ct.Scale);
                }
                row.insert(row.end(), {Text(c.Name), Int(std::int64_t(i) + 1), Text(ct.TypeName), length,
                                       precision, scale, Int(c.Nullable ? 1 : 0),
                                       c.HasDefault ? Text(c.DefaultValue) : TDacValue()});
                t.AddRow(std::move(row));
            }
        }
        // Columns of readable views, typed from the columns they show.
        for (const auto& name : FViews) {
            if (!MatchesRestriction(tableR, name) || FBrokenViews.count(LowerCase(name))) continue;
            TSqliteStatement st = FSqlite.Prepare("SELECT * FROM " + DacSql::QuoteIdentifier(name));
            for (int i = 0; i < st.ColumnCount(); ++i) {
                TDacColumnDesc d;
                DescribeColumn(st, i, d);
                if (!MatchesRestriction(columnR, d.Name)) continue;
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

    std::string indexR = r.Values("INDEX_NAME");
    for (const auto& name : FDb->TableNames()) {
        if (!MatchesRestriction(tableR, name)) continue;
        const TMdbTableInfo& info = FDb->Table(name);
        for (const auto& ix : info.Indexes) {
            if (SameText(kind, SpecialColumns)) {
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
