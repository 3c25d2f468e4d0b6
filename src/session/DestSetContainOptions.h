#pragma once
// Where the tables of an N-to-N set go:
//   TDestBatchDBOptions: the load type of every table, "LoadType" as the text
//     "Replace", "Append", "Update" or "Upsert"; read as those names in any
//     case or the legacy numbers "0" (Replace) and "1" (Append), anything
//     else refused; "UpdateKey" names the key field that Update and Upsert
//     find each table's rows by.
//   TSchemaContainOptions: a destination schema and the batch load type; knows
//     the tables the schema holds, so it can tell which must be created.
#include "session/DestSchemaOptions.h"

#include <memory>
#include <vector>

namespace velmora {

class TDestOptions;

class TDestBatchDBOptions : public TDataConvertModel {
public:
    TDestBatchDBOptions() = default;
    explicit TDestBatchDBOptions(const TClassArgs&) {}

    std::string LoadType;
    std::string UpdateKey;
    bool UsesUpdateKey() const;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

class TDestSetContainOptions : public TDataConvertModel {
public:
    // --- slots 6 to 8 ---
    // Points `options` at the named table of the set, with the set's load type.
    virtual void ConfigDestOptions(TDestOptions& options, const std::string& itemName) = 0;
    virtual bool IsToBeCreated(const std::string& /*itemName*/) const { return false; }
    virtual std::string GetDisplayName() const = 0;
};

class TSchemaContainOptions : public TDestSetContainOptions {
public:
    TSchemaContainOptions();
    explicit TSchemaContainOptions(const TClassArgs&) : TSchemaContainOptions() {}
    ~TSchemaContainOptions() override;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    // Re-reads the tables of the schema (none without a connected destination).
    void Refresh() override;

    void ConfigDestOptions(TDestOptions& options, const std::string& itemName) override;
    // True when the schema has no table of that name (case ignored).
    bool IsToBeCreated(const std::string& itemName) const override;
    // The schema, or the destination database when the schema is empty.
    std::string GetDisplayName() const override;

    TDestSchemaOptions& SchemaOptions() { return *FSchemaOptions; }
    TDestBatchDBOptions& BatchOptions() { return *FBatchOptions; }
    const TDestSchemaOptions& SchemaOptions() const { return *FSchemaOptions; }
    const TDestBatchDBOptions& BatchOptions() const { return *FBatchOptions; }
    const std::vector<std::string>& Tables() const { return FTables; }

private:
    std::unique_ptr<TDestSchemaOptions> FSchemaOptions;
    std::unique_ptr<TDestBatchDBOptions> FBatchOptions;
    std::vector<std::string> FTables;
};

} // namespace velmora
