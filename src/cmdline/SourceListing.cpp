/*
 * Writes one tab-separated line per table and then per view of the default schema: name, "table"
 * or "view", row count and column count. A count that cannot be read shows "?" instead of stopping
 * the listing.
 */
#include "cmdline/SourceListing.h"

#include "dac/DacQuery.h"
#include "db/DBDictionary.h"

namespace velmora {

namespace {

std::string RowCount(TDBDictionary& dictionary, TDacConnection* connection, const std::string& schema,
                     const std::string& table) {
    // Without a connection no count query is tried.
    if (!connection) return "?";
    try {
        TDacQuery query(connection);
        query.SetSQL(dictionary.GetCountSql(schema, table));
        query.Open();
        // A count query that returns no row also gives "?".
        std::string n = query.Eof() ? "?" : std::to_string(query.Fields(0).AsLargeInt());
        query.Close();
        return n;
    } catch (const std::exception&) {
        return "?";
    }
}

std::string ColumnCount(TDBDictionary& dictionary, const std::string& schema, const std::string& table) {
    try {
        return std::to_string(dictionary.GetFieldNames(schema, table).size());
    } catch (const std::exception&) {
        return "?";
    }
}

} // namespace

std::string ListTables(TDBDictionary& dictionary, TDacConnection* connection) {
    std::string schema = dictionary.GetDefaultSchema();
    std::string out;
    auto add = [&](const std::vector<std::string>& names, const char* kind) {
        for (const std::string& name : names)
            out += name + "\t" + kind + "\t" + RowCount(dictionary, connection, schema, name) + "\t" +
                   ColumnCount(dictionary, schema, name) + "\n";
    };
    add(dictionary.GetTables(schema), "table");
    add(dictionary.GetViews(schema), "view");
    return out;
}

} // namespace velmora
