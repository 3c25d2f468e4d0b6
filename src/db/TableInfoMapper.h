#pragma once
// Turns the description of a source table into the description of the
// destination table to create: types translated, defaults simplified, indexes
// the destination cannot hold dropped.
//
//   TTableInfoMapper mapper(&accessDictionary);
//   mapper.SetDestDBFFormat("dfVisualFoxPro");
//   auto info = mapper.Map("Access", "", "Orders", "DBF", "", "Orders");
#include "db/DBFieldTypeMap.h"
#include "db/TableInfo.h"

#include <memory>
#include <string>

namespace velmora {

class TDBDictionary;

class TTableInfoMapper {
public:
    // The source table is read through `sourceDictionary` (not owned).
    explicit TTableInfoMapper(TDBDictionary* sourceDictionary = nullptr);

    void SetSourceDictionary(TDBDictionary* dictionary) { FSourceDictionary = dictionary; }
    void SetDestDBFFormat(const std::string& formatText) { FTypeMap.SetDestDBFFormat(formatText); }
    void SetDestServerVersion(int major) { FTypeMap.SetDestServerVersion(major); }

    // A new description owned by the caller.
    std::unique_ptr<TTableInfo> Map(const std::string& sourceType, const std::string& sourceSchema,
                                    const std::string& sourceTable, const std::string& destType,
                                    const std::string& destSchema, const std::string& destTable);
    // The mapping steps on a description already read.
    void MapInfo(TTableInfo& info, const std::string& sourceType, const std::string& destType);

    static std::string SimplifyDefaultValue(const std::string& value);

private:
    void ConvertDefaultValuesBySourceDBType(TTableInfo& info) const;
    void MapTypes(TTableInfo& info);
    void ConvertDefaultValuesByDestDBType(TTableInfo& info) const;
    void AdjustIndexes(TTableInfo& info) const;

    TDBDictionary* FSourceDictionary; // not owned
    TDBFieldTypeMap FTypeMap;
    std::string FSourceType, FDestType;
    std::string FSourceFamily, FDestFamily;
};

} // namespace velmora
