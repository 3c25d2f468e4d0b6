#pragma once
// TTableSourceOptions: a table or view of the source database with a choice
// of its columns. Keys, in order: "Columns", "SourceSchema", "ShowViews",
// "SourceTable", "SelectedFields" (the selected column names as a
// comma-delimited quoted list; legacy "UnloadFields").
//
//   auto src = std::make_unique<TTableSourceOptions>();
//   src->TableOptions().TableName = "Customers";
//   src->PrepareConvert();   // reader runs "select <selected columns> from Customers"
#include "session/SourceOptions.h"
#include "session/SourceSchemaOptions.h"

namespace velmora {

class TDBHelper;

class TTableSourceOptions : public TSourceOptions {
public:
    TTableSourceOptions();
    explicit TTableSourceOptions(const TClassArgs&) : TTableSourceOptions() {}
    ~TTableSourceOptions() override;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;

    TDataReader* GetDataReader() override;
    std::unique_ptr<TDBReader> CreateReader() override;
    // Reads the selected columns: "select " + quoted names + " from " + qualified table.
    void ConfigReader() override;
    // "select * from " + qualified table.
    void ConfigReaderForAllColumns() override;
    // The table's metadata from the source, restricted to the selection.
    void BuildTableStructure() override;
    std::string GetDescription() const override;
    // "DB: " + database + ", Table: " + [schema + "."] + table.
    std::string GetSourceName() const override;
    std::string GetItemName() const override;
    void SetItemName(const std::string& name) override;
    // An empty "SourceTable" would read nothing.
    void RequireSource() const override;
    std::string FailureContext() const override;
    virtual std::string GetSelectSql();

    TSourceSchemaOptions& SchemaOptions() { return *FSchemaOptions; }
    TSourceTableOptions& TableOptions() { return *FTableOptions; }
    const TSourceSchemaOptions& SchemaOptions() const { return *FSchemaOptions; }
    const TSourceTableOptions& TableOptions() const { return *FTableOptions; }
    // The trimmed schema and table.
    std::string Schema() const;
    std::string TableName() const;

private:
    TDBHelper& Helper();
    std::string QualifiedName();

    std::unique_ptr<TSourceSchemaOptions> FSchemaOptions;
    std::unique_ptr<TSourceTableOptions> FTableOptions;
    std::unique_ptr<TDBHelper> FHelper;
    bool FReaderSelectsColumns = false; // the reader's SQL lists exactly the selection
};

} // namespace velmora
