#pragma once
// The shared description of one table: what the dictionary reads, the type
// mapping transforms and table creation turns into CREATE TABLE text.
//
//   auto info = dictionary.GetTableInfo("", "Orders");
//   for (const auto& name : info->Fields)
//       use(name, info->FieldTypes.Values(name), info->PrimaryKeyFields.BoolValue(name));
//
// Every list but Fields is a name=value list keyed by column (or index) name,
// looked up without regard to case; booleans are "True"/"False" texts.
#include "core/Object.h"
#include "core/StringList.h"

#include <string>

namespace velmora {

class TTableInfo : public TObject {
public:
    TTableInfo() = default;
    TTableInfo(std::string schema, std::string tableName)
        : Schema(std::move(schema)), TableName(std::move(tableName)) {}

    std::string Schema; // empty for Access and DBF
    std::string TableName;
    TStringList Fields;              // column names in table order
    TStringList FieldTypes;          // column = type text ("varchar(50)", "numeric(18,2)")
    TStringList NotNullFields;       // column = boolean
    TStringList PrimaryKeyFields;    // column = boolean
    TStringList AutoIncrementFields; // column = boolean
    TStringList DefaultValues;       // column = default as the database reports it
    TStringList IndexColumns;        // index = columns joined by "," in key order
    TStringList IndexKinds;          // index = "UNIQUE" / "NON_UNIQUE"; column = "No" per column

    bool operator==(const TTableInfo& other) const = default;
};

// One column while CREATE TABLE text is built.
struct TFieldInfo {
    std::string Name;
    std::string DataType;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    std::string DefaultValue;
};

} // namespace velmora
