#pragma once
// The schema and the table of a table source:
//   TSourceSchemaOptions: "SourceSchema" (legacy "Schema") and "ShowViews"
//     ("1"/"0"), and the derived list of that schema's tables (views appended
//     when shown) from the source dictionary.
//   TSourceTableOptions: "SourceTable" (legacy "Table"), with copies of the
//     schema and the show-views flag that its owner sets.
#include "session/DataConvertModel.h"

#include <vector>

namespace velmora {

class TSourceSchemaOptions : public TDataConvertModel {
public:
    // The schema starts as the source dictionary's preset (or default) schema.
    TSourceSchemaOptions();
    explicit TSourceSchemaOptions(const TClassArgs&) : TSourceSchemaOptions() {}

    std::string Schema;
    bool ShowViews = false;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    // Rebuilds the table list (nothing without a connected source).
    void Refresh() override;

    const std::vector<std::string>& Tables() const { return FTables; }

private:
    std::vector<std::string> FTables;
};

class TSourceTableOptions : public TDataConvertModel {
public:
    TSourceTableOptions() = default;
    explicit TSourceTableOptions(const TClassArgs&) {}

    std::string TableName;
    std::string Schema;     // copy of the schema options'
    bool ShowViews = false; // copy of the schema options'

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

} // namespace velmora
