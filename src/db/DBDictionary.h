#pragma once
// The dictionary of one connected database: its schemas, tables and views,
// the columns of a table with their types, nullability and defaults, its
// indexes and primary key. Answers come from data-access metadata requests
// and "where 1=0" queries.
//
//   auto dict = TRttiUtil::CreateAs<TDBDictionary>("UAccessDBDictionary.TAccessDBDictionary", args);
//   for (auto& t : dict->GetTables("")) ...
//   std::unique_ptr<TTableInfo> info = dict->GetTableInfo("", "Orders");
//
// Lists and table descriptions returned are new objects the caller owns.
#include "core/RttiUtil.h"
#include "core/StringList.h"
#include "db/TableInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class TDacConnection;
class TDacMetaData;
class TDBHelper;

class TDBDictionary : public TObject {
public:
    TDBDictionary();
    ~TDBDictionary() override;

    // Guesses or reads the primary key into `info`; the base does nothing.
    virtual void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info);
    // Applied to schema and table names before they become restrictions.
    virtual std::string FormatName(const std::string& name) const { return name; }
    virtual std::string GetDisplayName() const = 0;
    virtual std::vector<std::string> GetSchemas() = 0;
    virtual std::string GetDefaultSchema() = 0;
    virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
    virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
    // Column = database type text, from the "Columns" metadata.
    virtual TStringList GetDBFieldTypes(const std::string& schema, const std::string& table);
    // Columns, indexes and constraints.
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table);
    // The columns of single-column unique indexes.
    virtual std::vector<std::string> GetUniqueIndexFields(const std::string& schema,
                                                          const std::string& table);

    // Stores the connection and creates the database helper of its provider.
    void SetConnection(TDacConnection* connection);
    TDacConnection* Connection() const { return FConnection; }
    TDBHelper* DBHelper() const { return FDBHelper.get(); }
    std::string GetProviderName() const;
    std::string GetDatabase() const;
    // False for the file databases ("access", "sqlite", "dbf").
    bool HasSchemas() const;
    std::string GetQualifiedName(const std::string& schema, const std::string& table) const;
    std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;
    std::string GetCountSql(const std::string& schema, const std::string& table) const;
    // The column names of "select * ... where 1=0"; an error yields the names
    // gathered so far (usually none).
    std::vector<std::string> GetFieldNames(const std::string& schema, const std::string& table);
    void ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info);
    void ReadIndexes(const std::string& schema, const std::string& table, TTableInfo& info);

    // Schema picked in the object browser; a new source schema option starts from it.
    const std::string& SelectedSchema() const { return FSelectedSchema; }
    void SetSelectedSchema(const std::string& schema) { FSelectedSchema = schema; }

protected:
    using TRestrictions = std::vector<std::pair<std::string, std::string>>;
    // Runs one metadata request and calls `row` for each row of the result.
    void ForEachMetaRow(const std::string& kind, const TRestrictions& restrictions,
                        const std::function<void(TDacMetaData&)>& row);
    // The class name used in log lines ("TDBDictionary", "TDBFDBDictionary").
    virtual std::string LogName() const { return "TDBDictionary"; }
    // Whether GetTableInfo reads the indexes.
    virtual bool ReadsIndexes() const { return true; }
    // Marks the column named "id" (any case) as the key; false when there is none.
    bool GuessIdKey(TTableInfo& info, const std::string& logPrefix) const;

private:
    TDacConnection* FConnection = nullptr; // not owned
    std::unique_ptr<TDBHelper> FDBHelper;
    std::string FSelectedSchema;
};

// A dictionary over any data-access connection.
class TDacDBDictionary : public TDBDictionary {
public:
    TDacDBDictionary() = default;
    // The connection comes as the Subject (the factories create dictionaries by name).
    explicit TDacDBDictionary(const TClassArgs& args);

    std::string GetDisplayName() const override;
    std::vector<std::string> GetTables(const std::string& schema) override;
    std::vector<std::string> GetViews(const std::string& schema) override;

protected:
    // TABLE_NAME of every "Tables" row of the type.
    std::vector<std::string> TableNamesOfType(const std::string& schema, const std::string& type);
};

} // namespace velmora
