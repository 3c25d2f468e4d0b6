#pragma once
#include "core/Object.h"

#include <string>
#include <vector>

namespace velmora {

class TDacConnection;

// SQL dialect details of one database type, consulted by readers, writers,
// table creation and the dictionary. Holds no data.
class TDBHelper : public TObject {
public:
    virtual std::string QuoteName(const std::string& name) const { return name; }
    // Every "'" doubled.
    virtual std::string QuoteText(const std::string& text) const;
    virtual bool UseTransactions() const { return true; }
    virtual int CommitInterval() const { return 1000; }
    // No helper here builds an upsert (the DBF writer makes its own); a call is
    // a programming error and raises.
    virtual std::string GetUpsertSql(const std::string& table, const std::vector<std::string>& fields,
                                     const std::vector<std::string>& keys) const;
    virtual std::string TypedPlaceholder(const std::string& paramName, const std::string& columnType) const;
    virtual std::string LobPlaceholder(const std::string& paramName, const std::string& columnType) const;
    // A source value equal to this keyword goes into statements unquoted.
    virtual std::string GetNowKeyword() const { return {}; }
    virtual bool UsesStringToDate() const = 0;
    // "" unless UsesStringToDate, in which case a helper must override it.
    virtual std::string GetStringToDateFunction() const;
    // A statement that proves a connection alive; "" when the open state is enough.
    virtual std::string GetTestSql() const { return {}; }
    // The statement rewritten to return its first `n` rows.
    virtual std::string LimitRows(const std::string& sql, int n) const {
        (void)n;
        return sql;
    }
    virtual std::string QuoteSchemaName(const std::string& name) const { return QuoteName(name); }
    virtual std::string QuoteTableName(const std::string& name) const { return QuoteName(name); }
    virtual std::string GetBlobTypeName() const { return "BLOB"; }
    virtual std::string GetClobTypeName() const { return "CLOB"; }
    // A statement that removes deleted rows and the space they hold from a
    // table for good (after a Replace); empty when the database needs none.
    virtual std::string GetPackSql(const std::string& qualifiedTable) const {
        (void)qualifiedTable;
        return {};
    }
    virtual bool CanCountRecords(TDacConnection* connection, const std::string& sql) const;

    // QuoteName of the trimmed table, after QuoteName of the trimmed schema
    // and "." when the schema is not blank.
    std::string QualifiedName(const std::string& schema, const std::string& table) const;
    // QuoteName of each, joined by ",".
    std::string QuotedNameList(const std::vector<std::string>& names) const;
};

} // namespace velmora
