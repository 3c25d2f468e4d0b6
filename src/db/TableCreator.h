#pragma once
// Turns a table description into one CREATE TABLE statement and a list of
// CREATE INDEX statements, and runs them through the side's SQL executor.
//
//   auto creator = TRttiUtil::CreateAs<TTableCreator>("UDBFTableCreator.TDBFTableCreator");
//   creator->SetSqlExecutor(&executor);
//   creator->SetTableInfo(info.get());
//   creator->BuildAndCreateAll();          // table first, indexes only when it was created
//   creator->GetScript();                  // the statements, for display
//
// Concrete creators call Initialize() from their constructor, where their own
// list and helper choices are in force.
#include "core/Object.h"
#include "db/TableInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDBHelper;
class TSqlExecutor;

class TTableCreator : public TObject {
public:
    TTableCreator();
    ~TTableCreator() override;

    // Slots.
    virtual std::unique_ptr<TDBHelper> CreateDBHelper() const = 0;
    virtual std::string FormatType(const std::string& type) const { return type; }
    virtual std::string GetDefaultClause() const = 0;
    virtual std::string GetAutoIncrementClause() const = 0;
    virtual std::string GetTableSuffix() const { return {}; }
    virtual int MaxTableNameLength() const { return 255; }
    virtual int MaxFieldNameLength() const { return 255; }
    virtual bool IndexNamesAreGlobal() const { return true; }
    virtual void FillDataTypes() = 0;
    virtual void FillLobTypes() = 0;
    virtual std::string FormatName(const std::string& name) const { return name; }
    virtual bool SupportsAutoIncrement() const { return false; }
    virtual bool SupportsDefaultValue() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }
    // The longest index name; the field-name limit unless a database says otherwise.
    virtual int MaxIndexNameLength() const { return MaxFieldNameLength(); }
    // The type names the create-table dialog offers.
    virtual std::vector<std::string> DataTypes() const { return FDataTypes; }
    // Whether the dialog offers a primary key at all, and whether a column of
    // the type may be one (not a LobTypes type unless a database says otherwise).
    virtual bool SupportsPrimaryKey() const { return true; }
    virtual bool CanBeKey(const std::string& type) const;

    void SetSqlExecutor(TSqlExecutor* executor) { FSqlExecutor = executor; }
    TSqlExecutor* SqlExecutor() const { return FSqlExecutor; }
    // The description to build from (not owned). A creator may rename its
    // table and columns to names the destination can hold (see Build).
    void SetTableInfo(TTableInfo* info) { FTableInfo = info; }
    TTableInfo* TableInfo() const { return FTableInfo; }

    std::string CleanTableName(const std::string& name) const;
    std::string CleanFieldName(const std::string& name) const;
    // The name a table asked for as `name` is created under (CleanTableName,
    // unless the database needs more).
    virtual std::string CreatedTableName(const std::string& name) const { return CleanTableName(name); }
    // "" when the name is acceptable, else the message for the user.
    std::string CheckTableName(const std::string& name) const;
    std::string CheckFieldName(const std::string& name) const;
    std::string CheckIndexName(const std::string& name) const;

    // Builds CreateSql and IndexStatements from the description.
    void Build();
    // Build, then run CreateSql only.
    void BuildAndCreate();
    void RunIndexStatements();
    // Build, run CreateSql, and when that succeeded every index statement.
    bool BuildAndCreateAll();
    // CreateSql + CR LF + the index statements, one per line.
    std::string GetScript() const;

    const std::string& CreateSql() const { return FCreateSql; }
    const std::vector<std::string>& IndexStatements() const { return FIndexStatements; }
    const std::string& DefaultType() const { return FDefaultType; }
    const std::vector<std::string>& LobTypes() const { return FLobTypes; }
    TDBHelper* DBHelper() const { return FDBHelper.get(); }
    const TFieldInfo& CurrentField() const { return FCurrentField; }

protected:
    // Construction order: data types and default type, lob types, the
    // character lists, the configured default type, the helper.
    void Initialize();
    // Called first by Build: a creator adapts the description to what its
    // database can hold. The base leaves it alone.
    virtual void AdaptTableInfo(TTableInfo& /*info*/) {}
    // The statement of one index, or "" to leave the index out.
    virtual std::string IndexStatement(const std::string& name, bool unique,
                                       const std::vector<std::string>& columns) const;
    std::string QualifiedTableName() const;

    std::string FDefaultType;
    std::vector<std::string> FDataTypes;
    std::vector<std::string> FLobTypes;
    std::vector<std::string> FQuoteChars;
    std::vector<std::string> FRemovedChars;
    std::vector<std::string> FReplacedChars;
    std::vector<std::string> FWideReplacedChars;

private:
    std::string CleanName(const std::string& name, int maxLength) const;
    std::string CheckName(const std::string& name, const char* what, int maxLength) const;
    void BuildIndexStatements();

    std::string FCreateSql;
    std::vector<std::string> FIndexStatements;
    TTableInfo* FTableInfo = nullptr;     // not owned
    TSqlExecutor* FSqlExecutor = nullptr; // not owned
    TFieldInfo FCurrentField;
    std::unique_ptr<TDBHelper> FDBHelper;
};

} // namespace velmora
