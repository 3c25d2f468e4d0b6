#pragma once
// The two columns of an N-to-N item map, sharing its rows:
//   TTableItemMapSourceColumnOptions: writes nothing; on load, one included
//     row with an empty destination per chosen table ("SelectedItems", legacy
//     "SelectedTables", "Tables").
//   TTableItemMapDestColumnOptions: "TableMaps" (rows "include;source;dest"
//     joined by "|") and "FieldsMaps" (source table = field map string, as a
//     comma-delimited quoted list); resolves each row's destination table,
//     creating missing ones, and applies its field map to the options.
#include "session/FieldsMapStringTranslator.h"
#include "session/ItemMapOptions.h"

#include "core/StringList.h"

#include <memory>

namespace velmora {

class TCreateDestTableCommand;

class TItemMapSourceColumnOptions : public TDataConvertModel {
public:
    void SetRows(TItemMapRows* rows) { FRows = rows; }
    void SetSets(TSourceSetOptions* sourceSet, TDestSetOptions* destSet) {
        FSourceSet = sourceSet;
        FDestSet = destSet;
    }

protected:
    TItemMapRows* FRows = nullptr;           // not owned
    TSourceSetOptions* FSourceSet = nullptr; // not owned
    TDestSetOptions* FDestSet = nullptr;     // not owned
};

class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
public:
    TTableItemMapSourceColumnOptions() = default;
    explicit TTableItemMapSourceColumnOptions(const TClassArgs&) {}

    void SaveToFile(const std::string&, const std::string&) override {}
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

class TItemMapDestColumnOptions : public TItemMapSourceColumnOptions {
public:
    // --- slots 6 to 9 ---
    virtual void ApplyFieldMap(const std::string& sourceName) = 0;
    virtual std::string ResolveDestName(const std::string& destName) { return destName; }
    virtual void AfterConvertItem() {}
    virtual std::string DestNameOf(size_t row) const = 0;
};

class TTableItemMapDestColumnOptions : public TItemMapDestColumnOptions {
public:
    TTableItemMapDestColumnOptions();
    explicit TTableItemMapDestColumnOptions(const TClassArgs&) : TTableItemMapDestColumnOptions() {}
    ~TTableItemMapDestColumnOptions() override;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    // Equal rows and equal field maps.
    bool SameAs(const TDataConvertModel& other) const override;

    // A new table, or an existing one without a field map: every source
    // column into the table's fields, and the map kept for this source table.
    // Otherwise the source table's field map is parsed into the options.
    void ApplyFieldMap(const std::string& sourceName) override;
    // Creates the table when the destination schema lacks it and returns the
    // name it was created under.
    // A table made under its cleaned name on an earlier run counts as there.
    // A failed creation is logged and the name stays as it was.
    std::string ResolveDestName(const std::string& destName) override;
    // The index statements of a table just created.
    void AfterConvertItem() override;
    std::string DestNameOf(size_t row) const override;

    TStringList& FieldMaps() { return FFieldMaps; }
    const TStringList& FieldMaps() const { return FFieldMaps; }
    bool ToBeCreated() const { return FToBeCreated; }

    static std::string FormatTableMaps(const TItemMapRows& rows);
    // The included rows of a "TableMaps" value.
    static TItemMapRows ParseTableMaps(const std::string& value);
    static std::string FormatFieldMaps(const TStringList& maps);
    static TStringList ParseFieldMaps(const std::string& value);

private:
    TStringList FFieldMaps;
    TFieldsMapStringTranslator FTranslator;
    bool FToBeCreated = false;
    std::unique_ptr<TCreateDestTableCommand> FCreateCommand; // of the current item's new table
};

} // namespace velmora
