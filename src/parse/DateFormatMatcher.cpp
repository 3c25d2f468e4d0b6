/*
 * Implements the two date format matchers. The plain matcher reports itself disabled, knows no
 * date fields and offers no formats. The table matcher hands every question to its bound table
 * structure and that structure's parser. Suggest checks enablement, the field and the binding
 * before it calls SuggestFormat, so the plain matcher's Suggest always returns an empty string.
 */
#include "parse/DateFormatMatcher.h"

#include "parse/DateFormatParser.h"

namespace velmora {

std::string TDateFormatMatcher::SuggestFormat(size_t position, const TSampleRows& rows) {
    return FTableStruct ? FTableStruct->DetectColumn(position, rows) : std::string();
}

bool TDateFormatMatcher::IsEnabled() const {
    return false;
}

bool TDateFormatMatcher::IsDateField(const std::string&) const {
    return false;
}

std::vector<std::string> TDateFormatMatcher::GetFormats() const {
    return {};
}

std::string TDateFormatMatcher::Suggest(const std::string& name, size_t position, const TSampleRows& rows) {
    // The virtual IsEnabled and IsDateField decide here, so a subclass that overrides them changes
    // what Suggest lets through.
    if (!IsEnabled() || !IsDateField(name) || !FTableStruct) return std::string();
    return SuggestFormat(position, rows);
}

bool TTableDateFormatMatcher::IsEnabled() const {
    return true;
}

bool TTableDateFormatMatcher::IsDateField(const std::string& name) const {
    return FTableStruct && FTableStruct->IsDateColumn(name);
}

std::vector<std::string> TTableDateFormatMatcher::GetFormats() const {
    TDateFormatParser* parser = FTableStruct ? FTableStruct->DateParser() : nullptr;
    return parser ? parser->GetOfferedFormats() : std::vector<std::string>();
}

} // namespace velmora
