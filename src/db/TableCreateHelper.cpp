/*
 * Builds the column list of a table to create. The list holds either types mapped from a query's
 * field kinds or every field name with one default type.
 */
#include "db/TableCreateHelper.h"

#include "core/Log.h"

namespace velmora {

void TTableCreateHelper::MapQueryFields(const TStringList& fieldKinds, const std::string& destType,
                                        const std::string& dbfFormat) {
    KindMap.SelectDBType(destType, dbfFormat);
    TLogger& log = TLog::Global();
    log.Debug("Source DB Type: Query");
    log.Debug(fieldKinds.Join("\r\n"));
    log.Debug("Dest DB Type: " + destType);
    MappedFields.Clear();
    for (size_t i = 0; i < fieldKinds.Count(); ++i)
        MappedFields.SetValue(fieldKinds.Names(i), KindMap.MapKind(fieldKinds.ValueFromIndex(i)));
    log.Debug(MappedFields.Join("\r\n"));
}

TStringList TTableCreateHelper::FieldList(const std::string& defaultType) const {
    // Mapped query fields, once present, take precedence over FieldNames and the default type.
    if (!MappedFields.Empty()) return MappedFields;
    TStringList list;
    for (size_t i = 0; i < FieldNames.Count(); ++i) {
        std::string name = FieldNames[i];
        // Blank names take their index and repeated names take the first free suffix: names "A",
        // "A", "" give "A", "A_2", "Field_2".
        if (name.empty()) name = "Field_" + std::to_string(i);
        if (list.HasName(name)) {
            int n = 2;
            while (list.HasName(name + "_" + std::to_string(n)))
                ++n;
            name += "_" + std::to_string(n);
        }
        list.Add(name + "=" + defaultType);
    }
    return list;
}

} // namespace velmora
