#pragma once
// The choice of items of a source set:
//   TSourceItemsOptions: the selected item names, key "SelectedItems" (a
//     comma-delimited quoted list; legacy "Tables", "Collections", and the
//     included rows of "TableMaps").
//   TSchemaChoiceOptions: a source schema (TSourceSchemaOptions) and the
//     selected tables of it; configures the one source options object of the
//     set for its i-th selected table.
#include "session/SourceSchemaOptions.h"

#include <memory>
#include <vector>

namespace velmora {

class TSourceOptions;

class TSourceItemsOptions : public TDataConvertModel {
public:
    TSourceItemsOptions() = default;
    explicit TSourceItemsOptions(const TClassArgs&) {}

    std::vector<std::string> Items;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;

    // The included source names of a "TableMaps" value ("-1;Orders;ORDERS|0;...").
    static std::vector<std::string> IncludedOfTableMaps(const std::string& value);
};

class TSourceSetChoiceOptions : public TDataConvertModel {
public:
    // --- slots 6 to 15 ---
    virtual std::string MapSourceName(const std::string& name) const { return name; }
    virtual std::string UnmapSourceName(const std::string& name) const { return name; }
    virtual std::string FirstSelectedItem() const = 0;
    virtual int SelectedCount() const = 0;
    // Makes the i-th selected item the current item of `options`.
    virtual void ConfigSourceOptions(TSourceOptions& options, int i) const = 0;
    virtual int IndexOfSelected(const std::string& name) const = 0;
    virtual const std::vector<std::string>& SelectedItems() const = 0;
    virtual std::string GetDisplayName() const = 0;
    virtual std::string MapItemName(const std::string& name) const { return name; }
    virtual void PassValue(const std::string& /*value*/) {}
};

class TSchemaChoiceOptions : public TSourceSetChoiceOptions {
public:
    TSchemaChoiceOptions();
    explicit TSchemaChoiceOptions(const TClassArgs&) : TSchemaChoiceOptions() {}
    ~TSchemaChoiceOptions() override;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void Refresh() override;

    std::string FirstSelectedItem() const override;
    int SelectedCount() const override { return static_cast<int>(FItemsOptions->Items.size()); }
    void ConfigSourceOptions(TSourceOptions& options, int i) const override;
    int IndexOfSelected(const std::string& name) const override;
    const std::vector<std::string>& SelectedItems() const override { return FItemsOptions->Items; }
    // The schema, or the source database when the schema is empty.
    std::string GetDisplayName() const override;

    TSourceSchemaOptions& SchemaOptions() { return *FSchemaOptions; }
    TSourceItemsOptions& ItemsOptions() { return *FItemsOptions; }
    const TSourceSchemaOptions& SchemaOptions() const { return *FSchemaOptions; }
    const TSourceItemsOptions& ItemsOptions() const { return *FItemsOptions; }

private:
    std::unique_ptr<TSourceSchemaOptions> FSchemaOptions;
    std::unique_ptr<TSourceItemsOptions> FItemsOptions;
};

} // namespace velmora
