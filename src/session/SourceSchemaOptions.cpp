#include "session/SourceSchemaOptions.h"

namespace velmora {

TSourceSchemaOptions::TSourceSchemaOptions() { Refresh(); }

void TSourceSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    keys.Write("SourceSchema", Schema);
    keys.WriteBool("ShowViews", ShowViews);
}

void TSourceSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    Schema = keys.ReadFirst({"SourceSchema", "Schema"});
    ShowViews = keys.ReadBool("ShowViews", false);
    Refresh();
}

bool TSourceSchemaOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return Schema == o.Schema && ShowViews == o.ShowViews;
}

void TSourceSchemaOptions::Refresh() { FTables.clear(); }

void TSourceTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys(fileName, section).Write("SourceTable", TableName);
}

void TSourceTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TableName = TSessionKeys(fileName, section).ReadFirst({"SourceTable", "Table"});
}

bool TSourceTableOptions::SameAs(const TDataConvertModel& other) const {
    return TableName == SameClass(*this, other).TableName;
}

} // namespace velmora
