#include "session/ItemMapColumnOptions.h"

#include "app/core/Log.h"
#include "platform/Exception.h"
#include "session/DestSetOptions.h"
#include "session/SessionText.h"
#include "session/SourceSetOptions.h"

namespace velmora {

void TTableItemMapSourceColumnOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    std::vector<std::string> names = keys.ReadList("SelectedItems");
    if (names.empty()) names = keys.ReadList("SelectedTables");
    if (names.empty()) names = keys.ReadList("Tables");
    FRows->clear();
    for (const std::string& n : names)
        FRows->push_back({true, n, ""});
}

bool TTableItemMapSourceColumnOptions::SameAs(const TDataConvertModel& other) const {
    SameClass(*this, other);
    return true;
}

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions() = default;
TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

void TTableItemMapDestColumnOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    keys.Write("TableMaps", FormatTableMaps(*FRows));
    keys.WriteRaw("FieldsMaps", FormatFieldMaps(FFieldMaps));
}

void TTableItemMapDestColumnOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    std::string maps = keys.Read("TableMaps");
    if (!maps.empty()) *FRows = ParseTableMaps(maps);
    FFieldMaps = ParseFieldMaps(keys.ReadRaw("FieldsMaps"));
}

bool TTableItemMapDestColumnOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return *FRows == *o.FRows && FFieldMaps == o.FFieldMaps;
}

std::string TTableItemMapDestColumnOptions::FormatTableMaps(const TItemMapRows& rows) {
    std::vector<std::string> parts;
    for (const TItemMapItem& r : rows)
        parts.push_back(FormatMapBool(r.Include) + ";" + r.SourceName + ";" + r.DestName);
    return JoinTexts(parts, "|");
}

TItemMapRows TTableItemMapDestColumnOptions::ParseTableMaps(const std::string& value) {
    TItemMapRows rows;
    for (const std::string& row : SplitKeepEmpty(NormalizeMapSeparators(value), '|')) {
        std::vector<std::string> parts = SplitKeepEmpty(row, ';');
        if (parts.size() < 3)
            throw Exception("List index out of bounds (" + std::to_string(parts.size()) + ")");
        if (ParseMapBool(parts[0])) rows.push_back({true, parts[1], parts[2]});
    }
    return rows;
}

std::string TTableItemMapDestColumnOptions::FormatFieldMaps(const TStringList& maps) {
    return FormatDelimitedList(maps.Lines());
}

TStringList TTableItemMapDestColumnOptions::ParseFieldMaps(const std::string& value) {
    TStringList maps;
    for (const std::string& entry : ParseDelimitedList(NormalizeMapSeparators(value), false))
        if (!entry.empty()) maps.Add(entry);
    return maps;
}

std::string TTableItemMapDestColumnOptions::DestNameOf(size_t row) const {
    if (row >= FRows->size()) throw Exception("List index out of bounds (" + std::to_string(row) + ")");
    return (*FRows)[row].DestName;
}

std::string TTableItemMapDestColumnOptions::ResolveDestName(const std::string& destName) {
    FToBeCreated = false;
    TDestSetContainOptions& contain = dynamic_cast<TNItemDestSetOptions&>(*FDestSet).Contain();
    contain.Refresh();
    std::string name = TNItemDestSetOptions::CleanItemName(destName);
    if (!contain.IsToBeCreated(name)) return destName;
    FToBeCreated = true;
    return destName;
}

void TTableItemMapDestColumnOptions::ApplyFieldMap(const std::string& sourceName) {
    TSourceOptions& source = FSourceSet->SourceOptions();
    TDestOptions& dest = FDestSet->DestOptions();
    FTranslator.SetOptions(&source, &dest);
    std::string map = FFieldMaps.Values(sourceName);
    if (FToBeCreated || map.empty()) {
        // A table made on an earlier run has no field map in the file: it is
        // filled the way it was when it was created.
        source.SelectAll();
        dest.ClearFields();
        dest.FillFieldsFromStructure();
        FFieldMaps.SetValue(sourceName, FTranslator.Format());
        return;
    }
    FTranslator.Parse(map);
}

} // namespace velmora
