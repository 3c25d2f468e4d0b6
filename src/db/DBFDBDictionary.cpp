/*
 * Refines the dictionary for DBF tables. Table descriptions get each column's declared DBF type,
 * and keys come from the index tags read into TTableInfo rather than from a guess. GetConstraints
 * and GetUniqueIndexFields both use IsKeyTag to decide whether a tag is a key.
 */
#include "db/DBFDBDictionary.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacMetaData.h"

namespace velmora {

namespace {

// A key is held by a unique tag or by the tag a primary key made ("PK...").
bool IsKeyTag(const TTableInfo& info, const std::string& tag) {
    // A tag such as "PK_ORD" counts as a key whatever its recorded kind.
    return info.IndexKinds.Values(tag) == "UNIQUE" || StartsText("PK", tag);
}

} // namespace

std::unique_ptr<TTableInfo> TDBFDBDictionary::GetTableInfo(const std::string& schema,
                                                           const std::string& table) {
    // The base fills in generic types first. A second "Columns" request then overwrites the type
    // of each column that reports a non-empty DBF_TYPE, so columns without one keep the generic
    // text.
    std::unique_ptr<TTableInfo> info = TDacDBDictionary::GetTableInfo(schema, table);
    ForEachMetaRow("Columns", {{"TABLE_NAME", FormatName(table)}}, [&](TDacMetaData& md) {
        TDacField* declared = md.FindField("DBF_TYPE");
        if (declared && !declared->AsString().empty())
            info->FieldTypes.SetValue(md.FieldByName("COLUMN_NAME").AsString(), declared->AsString());
    });
    return info;
}

void TDBFDBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
    TLog::Global().Info("TDBFDBDictionary.GetConstraints: " + schema + "." + table);
    for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
        std::string tag = info.IndexColumns.Names(i);
        if (!IsKeyTag(info, tag)) continue;
        std::vector<std::string> columns;
        // A multi-column tag such as "A,B" marks both A and B; names that are not among the
        // table's fields are skipped.
        SplitText(info.IndexColumns.ValueFromIndex(i), ',', columns);
        for (const std::string& column : columns)
            if (info.Fields.IndexOf(column) >= 0) info.PrimaryKeyFields.SetBool(column, true);
    }
}

std::vector<std::string> TDBFDBDictionary::GetUniqueIndexFields(const std::string& schema,
                                                                const std::string& table) {
    TLog::Global().Info("TDBFDBDictionary.GetUniqueIndexFields: " + schema + "." + table);
    TTableInfo info(schema, table);
    // Columns and indexes are read directly instead of through GetTableInfo, which skips the DBF
    // type pass and the constraints this test does not use.
    ReadColumns(schema, table, info);
    ReadIndexes(schema, table, info);
    std::vector<std::string> result;
    for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
        std::string columns = info.IndexColumns.ValueFromIndex(i);
        // Only tags over a single column qualify: "A" is returned, but "A,B" is not.
        if (IsKeyTag(info, info.IndexColumns.Names(i)) && columns.find(',') == std::string::npos)
            result.push_back(columns);
    }
    return result;
}

} // namespace velmora
