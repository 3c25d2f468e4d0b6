#pragma once
// The source side of a session:
//   T1ItemSourceSetOptions: one source options object ("Table" or "Query").
//   TNItemSourceSetOptions: a choice of tables (TSchemaChoiceOptions) and one
//     table source reused for every chosen table; "SetTypeNTo1" also keeps the
//     column selection of that table source in the file.
// Both create their parts by item type through the session object factory.
//
//   set->ItemCount();       // 1, or the number of chosen tables
//   set->ConfigItem(i);     // the source options now read item i
//   set->SourceOptions();   // ... through this object
#include "session/SourceOptions.h"
#include "session/SourceSetChoiceOptions.h"

namespace velmora {

class TSourceSetOptions : public TDataConvertModel {
public:
    // The item type comes as the arguments' ItemType.
    explicit TSourceSetOptions(const TClassArgs& args);
    ~TSourceSetOptions() override;

    // --- slots 6 to 9 ---
    virtual void ConfigItem(int i) = 0;
    virtual int ItemCount() const = 0;
    virtual std::string GetSourceName() const = 0;
    virtual void PassValue(const std::string& /*value*/) {}
    // Raises, naming the session key, when the set chooses no source item.
    virtual void RequireSource() const = 0;

    const std::string& ItemType() const { return FItemType; }
    TSourceOptions& SourceOptions() { return *FSourceOptions; }
    const TSourceOptions& SourceOptions() const { return *FSourceOptions; }

protected:
    std::string FItemType;
    std::unique_ptr<TSourceOptions> FSourceOptions;
};

class T1ItemSourceSetOptions : public TSourceSetOptions {
public:
    explicit T1ItemSourceSetOptions(const TClassArgs& args) : TSourceSetOptions(args) {}

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::string GetDescription() const override;

    void ConfigItem(int /*i*/) override {}
    int ItemCount() const override { return 1; }
    std::string GetSourceName() const override { return FSourceOptions->GetSourceName(); }
    void RequireSource() const override { FSourceOptions->RequireSource(); }
};

class TNItemSourceSetOptions : public TSourceSetOptions {
public:
    // The set type ("SetTypeNTo1" or "SetTypeNToN") comes as the arguments' SetType.
    explicit TNItemSourceSetOptions(const TClassArgs& args);
    ~TNItemSourceSetOptions() override;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    // The choice, then (N-to-1) the source options; the first chosen table
    // becomes the current one.
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::string GetDescription() const override;

    // The i-th chosen table becomes current (a table the source does not
    // have fails the item, naming it); N-to-N clears the column selection
    // (each table has its own field map); then a refresh.
    void ConfigItem(int i) override;
    int ItemCount() const override { return FChoice->SelectedCount(); }
    // The choice's display name.
    std::string GetSourceName() const override { return FChoice->GetDisplayName(); }
    // An empty "SelectedItems" would convert nothing.
    void RequireSource() const override;

    const std::string& SetType() const { return FSetType; }
    bool IsNTo1() const { return FSetType == SetTypeName(csNTo1); }
    TSourceSetChoiceOptions& Choice() { return *FChoice; }
    const TSourceSetChoiceOptions& Choice() const { return *FChoice; }

private:
    // Raises, naming the table, when a connected source does not have it.
    void CheckItemExists(const std::string& name) const;

    std::string FSetType;
    std::unique_ptr<TSourceSetChoiceOptions> FChoice;
};

} // namespace velmora
