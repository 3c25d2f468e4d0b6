/*
 * Turns the tables= or query= arguments into the text of an ordinary session file.
 * BuildOneLineSession checks load= and key= first. For tables= it selects source names through
 * SelectSourceTables and writes a table-set session with one map per name. For query= it checks
 * that dest_table exists on the destination, opens the query for one row to learn its columns and
 * maps them onto that table's fields. Both kinds end with TailLines, and any wrong argument raises
 * before any text is returned.
 */
#include "cmdline/OneLineConversion.h"

#include "core/TextUtils.h"
#include "dac/DacQuery.h"
#include "db/DBDictionary.h"
#include "db/DBHelper.h"
#include "db/TableInfo.h"
#include "platform/Exception.h"
#include "session/SessionText.h"

#include <charconv>
#include <climits>
#include <fnmatch.h>

namespace velmora {

namespace {

// Any of "*", "?" or "[" makes the text a pattern for fnmatch; any other text is compared as a
// plain name.
bool IsPattern(const std::string& s) {
    return s.find_first_of("*?[") != std::string::npos;
}

// A whole non-negative number, or the argument is wrong.
long long CountArg(const TParamList& params, const std::string& name) {
    std::string v = ParamValue(params, name);
    long long n = -1;
    // The whole text must parse: "12x" stops at "x" and raises, and so do an empty value, "-3" and
    // numbers beyond long long.
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < 0)
        throw Exception(name + "=" + v + " is not a whole number of 0 or more; nothing was converted.");
    return n;
}

// "append" -> "Append"; raises for anything but the four load types.
std::string LoadTypeArg(const TParamList& params) {
    std::string v = ParamValue(params, "load");
    // No load= at all means Append.
    if (v.empty()) return "Append";
    // Case is ignored, so "UPSERT" gives back "Upsert", the spelling written into the session.
    for (const char* t : {"Append", "Replace", "Update", "Upsert"})
        if (SameText(v, t)) return t;
    throw Exception("load=" + v + " is not one of append, replace, update, upsert; nothing was converted.");
}

// Query sessions store the load type as a position (Append 0, Replace 1, Update 2, Upsert 3),
// while table-set sessions keep the name; unknown text falls to 0.
int LoadTypeNumber(const std::string& loadType) {
    static const char* const kTypes[] = {"Append", "Replace", "Update", "Upsert"};
    for (int i = 0; i < 4; ++i)
        if (loadType == kTypes[i]) return i;
    return 0;
}

// Row window and error allowance, shared by both kinds.
std::string TailLines(const TParamList& params) {
    // A skip= or take= with an empty value counts as not given, so "skip=" alone still writes
    // LoadRowsType=All.
    bool skip = HasParam(params, "skip") && !ParamValue(params, "skip").empty();
    bool take = HasParam(params, "take") && !ParamValue(params, "take").empty();
    std::string text;
    if (skip || take) {
        long long skipRows = skip ? CountArg(params, "skip") : 0;
        // Only a skip: every row after it.
        long long loadRows = take ? CountArg(params, "take") : LLONG_MAX;
        // Example: skip=5 take=100 writes LoadRows=100 and SkipRows=5, while skip=5 alone writes
        // LoadRows=9223372036854775807 and SkipRows=5.
        text += "LoadRowsType=Part\r\nLoadRows=" + std::to_string(loadRows) +
                "\r\nSkipRows=" + std::to_string(skipRows) + "\r\n";
    } else {
        text += "LoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\n";
    }
    // Without errors= the key stays out, which means the session default.
    if (!ParamValue(params, "errors").empty())
        text += "ErrorsToAllow=" + std::to_string(CountArg(params, "errors")) + "\r\n";
    text += "LogFile=\r\n";
    return text;
}

// Map strings split at ";" and "|": a name holding either cannot be stored.
void CheckMapName(const std::string& name) {
    if (name.find_first_of(";|") != std::string::npos)
        throw Exception("The table name \"" + name +
                        "\" holds \";\" or \"|\", which a table map cannot store; nothing was converted.");
}

// The query's column names, from opening it for one row.
std::vector<std::string> QueryColumns(TDBDictionary& source, const std::string& sql) {
    TDacQuery query(source.Connection());
    // With a DB helper the query is wrapped to return at most one row; without one it runs as
    // given, only to read its field names.
    query.SetSQL(source.DBHelper() ? source.DBHelper()->LimitRows(sql, 1) : sql);
    query.Open();
    std::vector<std::string> names;
    for (int i = 0; i < query.FieldCount(); ++i)
        names.push_back(query.Fields(i).FieldName());
    query.Close();
    return names;
}

// A field named after a column, the column's name cut to the ten characters
// a DBF field name holds included.
bool SameName(const std::string& field, const std::string& column) {
    // Example: field "CUSTOMER_N" matches column "customer_name", because the column is longer
    // than ten characters and its first ten match with case ignored.
    if (SameText(field, column)) return true;
    return field.size() == 10 && column.size() > 10 && SameText(field, column.substr(0, 10));
}

// "Columns" and "DestFields" of a query into an existing table: by name when
// every query column names a field (blanks read as "_"), else by position.
std::string QueryFieldLines(const std::vector<std::string>& columns, const TTableInfo& table) {
    // Each field as "name;type;date format;NULLIF text".
    auto typeOf = [&](const std::string& f) { return table.FieldTypes.Values(f); };
    std::vector<std::string> fields;
    for (const std::string& c : columns) {
        // Spaces become underscores, so column "Order Date" also finds field "Order_Date".
        std::string cleaned = c;
        for (char& ch : cleaned)
            if (ch == ' ') ch = '_';
        // The first matching field wins; a column with no match leaves fields shorter than
        // columns.
        for (size_t k = 0; k < table.Fields.Count(); ++k)
            if (SameName(table.Fields[k], c) || SameName(table.Fields[k], cleaned)) {
                fields.push_back(table.Fields[k]);
                break;
            }
    }
    std::vector<std::string> indexes;
    // One unmatched column drops every name match: with 5 columns and 3 fields, columns 1 to 3 go
    // to the first three fields and columns 4 and 5 are not mapped.
    if (fields.size() != columns.size()) {
        fields.clear();
        size_t n = std::min(columns.size(), table.Fields.Count());
        for (size_t k = 0; k < n; ++k)
            fields.push_back(table.Fields[k]);
    }
    std::vector<std::string> entries;
    for (size_t k = 0; k < fields.size(); ++k) {
        // Columns holds 1-based positions such as "1|2|3", and each DestFields entry leaves its
        // date format and NULLIF text empty.
        indexes.push_back(std::to_string(k + 1));
        entries.push_back(fields[k] + ";" + typeOf(fields[k]) + ";;");
    }
    return "Columns=" + JoinTexts(indexes, "|") + "\r\nDestFields=" + JoinTexts(entries, "|") + "\r\n";
}

} // namespace

// An argument given with an empty value counts as not given.
bool OneLineConversionAsked(const TParamList& params) {
    return !ParamValue(params, "tables").empty() || !ParamValue(params, "query").empty();
}

std::vector<std::string> SelectSourceTables(const std::string& value, const std::vector<std::string>& tables,
                                            const std::vector<std::string>& views) {
    // Views are appended after the tables, so positions below tables.size() are tables; the
    // pattern reach below depends on this order.
    std::vector<std::string> available = tables;
    available.insert(available.end(), views.begin(), views.end());
    std::vector<bool> chosen(available.size(), false);
    // Empty pieces are skipped, so "a,,b" and a trailing comma are accepted.
    for (const std::string& raw : SplitKeepEmpty(value, ',')) {
        std::string want = Trim(raw);
        if (want.empty()) continue;
        bool found = false;
        // Patterns reach tables only: a view may be a parameter query that
        // cannot run without its values.
        size_t reach = IsPattern(want) ? tables.size() : available.size();
        // Every entry that matches is marked, and a name listed twice selects its table once.
        for (size_t i = 0; i < reach; ++i) {
            bool match = IsPattern(want) ? ::fnmatch(want.c_str(), available[i].c_str(), FNM_CASEFOLD) == 0
                                         : SameText(want, available[i]);
            if (match) chosen[i] = found = true;
        }
        if (!found)
            throw Exception(IsPattern(want)
                                ? "No source table matches \"" + want + "\"; nothing was converted."
                                : "The source has no table \"" + want + "\"; nothing was converted.");
    }
    // The result follows the source's order, tables before views, not the order of the argument.
    std::vector<std::string> result;
    for (size_t i = 0; i < available.size(); ++i)
        if (chosen[i]) result.push_back(available[i]);
    // Reached when the value holds only commas and spaces.
    if (result.empty()) throw Exception("tables= names no table; nothing was converted.");
    return result;
}

TOneLineSession BuildOneLineSession(const TParamList& params, TDBDictionary& source, TDBDictionary& dest) {
    std::string loadType = LoadTypeArg(params);
    std::string key = ParamValue(params, "key");
    bool keyed = loadType == "Update" || loadType == "Upsert";
    if (keyed && key.empty())
        throw Exception("load=" + LowerCase(loadType) +
                        " needs key=FIELD, the field that finds each row; "
                        "nothing was converted.");
    if (!keyed && !key.empty())
        throw Exception("key= serves load=update and load=upsert only; nothing was converted.");

    TOneLineSession s;
    std::string tables = ParamValue(params, "tables");
    std::string query = ParamValue(params, "query");
    // The check comes after the load and key checks, so those errors are reported first.
    if (!tables.empty() && !query.empty())
        throw Exception("Give tables= or query=, not both; nothing was converted.");
    if (!tables.empty()) {
        std::string schema = source.GetDefaultSchema();
        std::vector<std::string> views = source.GetViews(schema);
        // Tables and views come from the source's default schema only.
        std::vector<std::string> chosen = SelectSourceTables(tables, source.GetTables(schema), views);
        bool anyView = false;
        std::vector<std::string> maps;
        for (const std::string& t : chosen) {
            CheckMapName(t);
            // ShowViews=1 is written as soon as any chosen name is a view.
            for (const std::string& v : views)
                anyView = anyView || v == t;
            // The maps are joined with "|" and their parts with ";", which is why CheckMapName
            // rejects both characters.
            maps.push_back("-1;" + t + ";To Be Created");
        }
        s.Extension = ".ula";
        s.Text = "[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\nDestType=TableSet\r\n"
                 "SourceStoreType=\r\nSourceSchema=\r\nShowViews=" +
                 std::string(anyView ? "1" : "0") + "\r\nSelectedItems=" + FormatDelimitedList(chosen) +
                 "\r\nDestSchema=\r\nLoadType=" + loadType + "\r\n" +
                 (keyed ? "UpdateKey=" + key + "\r\n" : std::string()) + "TableMaps=" + JoinTexts(maps, "|") +
                 "\r\nFieldsMaps=\r\n" + TailLines(params);
        return s;
    }
    std::string table = ParamValue(params, "dest_table");
    if (table.empty()) throw Exception("query= needs dest_table=TABLE; nothing was converted.");
    std::string destSchema = dest.GetDefaultSchema();
    bool exists = false;
    // Case is ignored and the destination's own spelling replaces the argument; if several tables
    // differ only by case, the last one listed wins.
    for (const std::string& t : dest.GetTables(destSchema))
        if (SameText(t, table)) {
            exists = true;
            table = t;
        }
    if (!exists)
        throw Exception(
            "The destination has no table \"" + table +
            "\": create it first (dest_sql=) or convert tables with tables=; nothing was converted.");
    // The table's field list and types drive the Columns and DestFields lines.
    std::unique_ptr<TTableInfo> info = dest.GetTableInfo(destSchema, table);
    std::string fieldLines = QueryFieldLines(QueryColumns(source, query), *info);
    s.Extension = ".ulq";
    // EncodeLineBreaks keeps a multi-line query on the single Sql= line.
    s.Text =
        "[Load]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\nSourceStoreType=\r\n"
        "Sql=" +
        EncodeLineBreaks(query) + "\r\nDestSchema=\r\nDestTable=" + table +
        "\r\nLoadType=" + std::to_string(LoadTypeNumber(loadType)) + "\r\n" +
        (keyed ? "UpdateKey=" + key + "\r\n" : std::string()) + "SaveToSqlFile=\r\nSqlToSqlEncoding=\r\n" +
        fieldLines + TailLines(params);
    return s;
}

} // namespace velmora
