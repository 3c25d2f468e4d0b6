#pragma once
// The destination side of a session:
//   T1ItemDestSetOptions: one destination table (1-to-1 and N-to-1 kinds).
//   TNItemDestSetOptions: a schema that receives one table per source table
//     (TSchemaContainOptions); the inner destination options are pointed at
//     each table in turn and never saved.
//
//   set->ConfigItem("Sales/2017");   // N-to-N: the destination table Sales_2017
//   set->DestOptions().PrepareConvert();
#include "session/DestOptions.h"
#include "session/DestSetContainOptions.h"

namespace velmora {

class TDestSetOptions : public TDataConvertModel {
public:
    // The item type comes as the arguments' ItemType.
    explicit TDestSetOptions(const TClassArgs& args);
    ~TDestSetOptions() override;

    // --- slots 6 and 7 ---
    virtual void ConfigItem(const std::string& itemName) = 0;
    virtual std::string GetDestName() const = 0;

    const std::string& ItemType() const { return FItemType; }
    TDestOptions& DestOptions() { return *FDestOptions; }
    const TDestOptions& DestOptions() const { return *FDestOptions; }

protected:
    std::string FItemType;
    std::unique_ptr<TDestOptions> FDestOptions;
};

class T1ItemDestSetOptions : public TDestSetOptions {
public:
    explicit T1ItemDestSetOptions(const TClassArgs& args) : TDestSetOptions(args) {}

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::string GetDescription() const override { return GetDestName(); }

    void ConfigItem(const std::string& /*itemName*/) override {}
    std::string GetDestName() const override { return FDestOptions->GetDestName(); }
};

class TNItemDestSetOptions : public TDestSetOptions {
public:
    explicit TNItemDestSetOptions(const TClassArgs& args);
    ~TNItemDestSetOptions() override;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::string GetDescription() const override { return GetDestName(); }

    // "\" and "/" in the name become "_"; the table gets the set's schema and
    // load type, no fields, and a refresh.
    void ConfigItem(const std::string& itemName) override;
    std::string GetDestName() const override { return FContain->GetDisplayName(); }

    // The destination table name of an item name.
    static std::string CleanItemName(const std::string& itemName);

    TDestSetContainOptions& Contain() { return *FContain; }
    const TDestSetContainOptions& Contain() const { return *FContain; }

private:
    std::unique_ptr<TDestSetContainOptions> FContain;
};

} // namespace velmora
