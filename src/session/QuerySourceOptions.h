#pragma once
// TQuerySourceOptions: the rows of one SQL query. Keys "Columns", then "Sql"
// (line breaks stored as "{<br>}"). The item name is "Data".
//
//   q->QueryOptions().Sql = "select * from Orders\r\nwhere Freight > 10;";
//   q->PrepareConvert();   // the reader runs the text without the trailing ";"
#include "session/SourceOptions.h"

namespace velmora {

class TSourceQueryOptions : public TDataConvertModel {
public:
    TSourceQueryOptions() = default;
    explicit TSourceQueryOptions(const TClassArgs&) {}

    std::string Sql;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

class TQuerySourceOptions : public TSourceOptions {
public:
    TQuerySourceOptions();
    explicit TQuerySourceOptions(const TClassArgs&) : TQuerySourceOptions() {}
    ~TQuerySourceOptions() override;

    static constexpr const char* ItemName = "Data";

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;

    std::unique_ptr<TDBReader> CreateReader() override;
    // Item kind "Query"; the trimmed text without one trailing ";".
    void ConfigReader() override;
    // Field kinds of the query's result, restricted to the selection.
    void BuildTableStructure() override;
    std::string GetDescription() const override;
    // The text when shorter than 85 characters, else its first 80 and " ...".
    std::string GetSourceName() const override;
    std::string GetItemName() const override { return ItemName; }
    // Query sources are never part of a set.
    void SetItemName(const std::string& name) override;
    // An empty "Sql" would read nothing.
    void RequireSource() const override;
    std::string FailureContext() const override;

    TSourceQueryOptions& QueryOptions() { return *FQueryOptions; }
    const TSourceQueryOptions& QueryOptions() const { return *FQueryOptions; }
    // The statement the reader runs.
    std::string ReaderSql() const;

private:
    std::unique_ptr<TSourceQueryOptions> FQueryOptions;
};

} // namespace velmora
