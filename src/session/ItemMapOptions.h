#pragma once
// The item map of a session: which source item goes into which destination.
//   T1To1ItemMapOptions: one item, nothing to map.
//   TNTo1ItemMapOptions: every chosen source table into the one destination,
//     in turn; tells the destination which item is first and which is last.
//   TNToNItemMapOptions: a row per source table (include flag, source table,
//     destination table or "To Be Created") and a field map per source table,
//     kept by its two column objects ("TableMaps", "FieldsMaps").
//
//   map->SetSourceSet(&sources); map->SetDestSet(&dests);
//   for (int i = 0; i < map->ItemCount(); ++i) { map->ConfigItem(i); ... map->AfterConvertItem(i); }
#include "session/DataConvertModel.h"

#include <memory>
#include <vector>

namespace velmora {

class TSourceSetOptions;
class TDestSetOptions;
class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;

struct TItemMapItem {
    bool Include = false;
    std::string SourceName;
    std::string DestName;
    bool operator==(const TItemMapItem&) const = default;
};

using TItemMapRows = std::vector<TItemMapItem>;

class TItemMapOptions : public TDataConvertModel {
public:
    // --- slots 6 to 10 ---
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { FSourceSet = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { FDestSet = destSet; }
    // The source set's item count.
    virtual int ItemCount() const;
    virtual void ConfigItem(int i) = 0;
    virtual void AfterConvertItem(int /*i*/) {}
    // The source and destination tables item i joins, without configuring it:
    // the current ones here.
    virtual void ItemTables(int i, std::string& source, std::string& dest) const;

    TSourceSetOptions* SourceSet() const { return FSourceSet; }
    TDestSetOptions* DestSet() const { return FDestSet; }

protected:
    TSourceSetOptions* FSourceSet = nullptr; // not owned
    TDestSetOptions* FDestSet = nullptr;     // not owned
};

// Maps without keys of their own.
class TKeylessItemMapOptions : public TItemMapOptions {
public:
    void SaveToFile(const std::string&, const std::string&) override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool SameAs(const TDataConvertModel& other) const override;
};

class T1To1ItemMapOptions : public TKeylessItemMapOptions {
public:
    T1To1ItemMapOptions() = default;
    explicit T1To1ItemMapOptions(const TClassArgs&) {}
    int ItemCount() const override { return 1; }
    void ConfigItem(int /*i*/) override {}
};

class TNTo1ItemMapOptions : public TKeylessItemMapOptions {
public:
    TNTo1ItemMapOptions() = default;
    explicit TNTo1ItemMapOptions(const TClassArgs&) {}
    // The source set takes item i; the destination learns whether it is the
    // first and whether it is the last of the set.
    void ConfigItem(int i) override;
    // The i-th chosen table and the one destination.
    void ItemTables(int i, std::string& source, std::string& dest) const override;
};

class TNToNItemMapOptions : public TItemMapOptions {
public:
    // The column objects are made for the arguments' "SourceType" and "DestType".
    explicit TNToNItemMapOptions(const TClassArgs& args);
    ~TNToNItemMapOptions() override;

    static constexpr const char* ToBeCreated = "To Be Created";

    // Through the destination column: "TableMaps", then "FieldsMaps".
    void SaveToFile(const std::string& fileName, const std::string& section) override;
    // The source column (the chosen tables), then the destination column.
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;

    void SetSourceSet(TSourceSetOptions* sourceSet) override;
    void SetDestSet(TDestSetOptions* destSet) override;
    // The number of included rows.
    int ItemCount() const override;
    void ConfigItem(int i) override;
    // The tables of the i-th included row.
    void ItemTables(int i, std::string& source, std::string& dest) const override;
    // Runs the statements that creating item i's table deferred.
    void AfterConvertItem(int i) override;

    TItemMapRows& Rows() { return FRows; }
    const TItemMapRows& Rows() const { return FRows; }
    // Index in Rows of the i-th included row; raises
    // "TNToNItemMapOptions.GetOriginIndex(i)" when there is none.
    size_t GetOriginIndex(int i) const;
    TItemMapSourceColumnOptions& SourceColumn() { return *FSourceColumn; }
    TItemMapDestColumnOptions& DestColumn() { return *FDestColumn; }

private:
    TItemMapRows FRows;
    std::unique_ptr<TItemMapSourceColumnOptions> FSourceColumn;
    std::unique_ptr<TItemMapDestColumnOptions> FDestColumn;
};

} // namespace velmora
