#pragma once
// What the create-table dialog starts from when the source is not a table:
// a schema and table name, and either mapped name=type fields (a query's
// columns, typed from their field kinds) or plain column names.
//
//   TTableCreateHelper helper;
//   helper.TableName = "Sales";
//   helper.MapQueryFields(querySource.GetFieldKindNames(), "DBF", "dfdBaseIV");
//   helper.FieldList("Char(254)");   // name=type lines for the dialog
#include "core/StringList.h"
#include "db/FieldKindTypeMap.h"

#include <memory>
#include <string>

namespace velmora {

class TTableCreateHelper {
public:
    std::string Schema;
    std::string TableName;
    TStringList MappedFields; // name=type
    TStringList FieldNames;   // plain names
    TFieldKindTypeMap KindMap;

    // MappedFields := each name with the destination type of its field kind.
    void MapQueryFields(const TStringList& fieldKinds, const std::string& destType,
                        const std::string& dbfFormat = "");
    // MappedFields when there are any; else each of FieldNames with
    // `defaultType`, an empty name becoming "Field_" + its position (from 0)
    // and a repeated name getting "_2", "_3", ...
    TStringList FieldList(const std::string& defaultType) const;
};

} // namespace velmora
