/*
 * Holds the four texts of a conversion kind, saves and loads them as four keys, and converts them
 * to and from TConvertTypeInfo, which splits a ConvertType into side types and reads a kind from a
 * session file.
 */
#include "session/ConvertTypeOptions.h"

namespace velmora {

TConvertTypeOptions::TConvertTypeOptions(const TClassArgs& args)
    : ConvertType(args.Value("ConvertType")), SourceType(args.Value("SourceType")),
      DestType(args.Value("DestType")), SourceStoreType(args.Value("SourceStoreType")) {}

TConvertTypeOptions::TConvertTypeOptions(const TConvertTypeInfo& info)
    : ConvertType(info.ConvertType), SourceType(info.SourceType), DestType(info.DestType),
      SourceStoreType(info.SourceStoreType) {}

void TConvertTypeOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    keys.Write("ConvertType", ConvertType);
    keys.Write("SourceType", SourceType);
    keys.Write("DestType", DestType);
    keys.Write("SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSessionKeys keys(fileName, section);
    ConvertType = keys.Read("ConvertType");
    SourceType = keys.Read("SourceType");
    DestType = keys.Read("DestType");
    SourceStoreType = keys.Read("SourceStoreType");
}

bool TConvertTypeOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return ConvertType == o.ConvertType && SourceType == o.SourceType && DestType == o.DestType &&
           SourceStoreType == o.SourceStoreType;
}

// The side types come only from the name, so "TableSetToTable" gives SourceType "TableSet" and
// DestType "Table".
std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromConvertType(const std::string& name) {
    return std::make_unique<TConvertTypeOptions>(TConvertTypeInfo::FromConvertType(name));
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromSessionFile(const std::string& fileName) {
    auto info = TConvertTypeInfo::FromSessionFile(fileName);
    // Null when TConvertTypeInfo finds no kind in the file.
    if (!info) return nullptr;
    return std::make_unique<TConvertTypeOptions>(*info);
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Copy() const {
    auto c = std::make_unique<TConvertTypeOptions>(Info());
    // Only empty sides are filled: with ConvertType "TableSetToTable" and SourceType "Query",
    // SourceType stays "Query" and an empty DestType becomes "Table".
    TConvertTypeInfo split = TConvertTypeInfo::FromConvertType(ConvertType);
    if (c->SourceType.empty()) c->SourceType = split.SourceType;
    if (c->DestType.empty()) c->DestType = split.DestType;
    return c;
}

TConvertTypeInfo TConvertTypeOptions::Info() const {
    return {ConvertType, SourceType, DestType, SourceStoreType};
}

std::string TConvertTypeOptions::ItemsWordOf(const std::string& sourceType) {
    // The match is exact and case-sensitive; "tableset" gives "files".
    return sourceType == "TableSet" ? "tables" : "files";
}

} // namespace velmora
