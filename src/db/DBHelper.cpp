/*
 * Supplies the base dialect that concrete helpers override: QuoteName passes names through
 * unchanged, text quotes are doubled, placeholders are ":" plus the parameter name, and qualified
 * names and name lists are built on the overridable QuoteName.
 */
#include "db/DBHelper.h"

#include "core/TextUtils.h"
#include "platform/Exception.h"

namespace velmora {

std::string TDBHelper::QuoteText(const std::string& text) const {
    // Example: "it's" becomes "it''s"; the text is not wrapped in quotes here.
    return ReplaceAll(text, "'", "''");
}

std::string TDBHelper::GetUpsertSql(const std::string&, const std::vector<std::string>&,
                                    const std::vector<std::string>&) const {
    throw Exception("Class: " + ClassName() + " does not implement GetUpsertSql");
}

std::string TDBHelper::TypedPlaceholder(const std::string& paramName, const std::string&) const {
    // The column type is not used at this level; "id" gives ":id".
    return ":" + paramName;
}

std::string TDBHelper::LobPlaceholder(const std::string& paramName, const std::string&) const {
    return ":" + paramName;
}

std::string TDBHelper::GetStringToDateFunction() const {
    if (UsesStringToDate())
        throw Exception("Class: " + ClassName() + " Should implement GetStringToDateFunction");
    return {};
}

bool TDBHelper::CanCountRecords(TDacConnection*, const std::string&) const {
    return true;
}

std::string TDBHelper::QualifiedName(const std::string& schema, const std::string& table) const {
    std::string s = Trim(schema);
    std::string name = QuoteName(Trim(table));
    // With the base QuoteName, " dbo " and "t" give "dbo.t", and a blank schema gives just "t".
    return s.empty() ? name : QuoteName(s) + "." + name;
}

std::string TDBHelper::QuotedNameList(const std::vector<std::string>& names) const {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Names are joined by a bare comma, with no space.
        if (i) out += ",";
        out += QuoteName(names[i]);
    }
    return out;
}

} // namespace velmora
