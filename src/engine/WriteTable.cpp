/*
 * Builds a writer's table description from a destination table structure, with one entry per field
 * in the order of the structure's column lines.
 */
#include "engine/WriteTable.h"

#include "app/core/TextUtils.h"
#include "db/TableStruct.h"

namespace velmora {

TWriteTable WriteTableOf(const TTableStruct& s) {
    TWriteTable t;
    t.DBType = s.DBType;
    t.SchemaName = s.Schema;
    t.TableName = s.TableName;
    t.FieldNames = s.Columns.Lines();
    // Without a type map, FieldTypes stays empty instead of being filled with ftUnknown; a field
    // the map lacks gets ftUnknown.
    bool typed = !s.FieldKinds.empty();
    for (const std::string& f : t.FieldNames) {
        if (typed) {
            auto it = s.FieldKinds.find(f);
            t.FieldTypes.push_back(it == s.FieldKinds.end() ? ftUnknown : it->second);
        }
        t.DateFormats.push_back(s.DateFormats.Values(f));
        t.NullTexts.push_back(s.NullIfTexts.Values(f));
        t.NumberColumns.push_back(s.NumericColumns.IndexOf(f) >= 0);
    }
    t.LoadType = s.LoadType;
    t.UpdateKey = s.UpdateKey;
    t.DateParser = s.DateParser();
    return t;
}

} // namespace velmora
