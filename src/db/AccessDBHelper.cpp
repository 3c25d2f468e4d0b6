#include "db/AccessDBHelper.h"

#include "app/core/TextUtils.h"

namespace velmora {

std::string TAccessDBHelper::QuoteName(const std::string& name) const {
    if (name.find('[') != std::string::npos) return name;
    return "[" + name + "]";
}

std::string TAccessDBHelper::LimitRows(const std::string& sql, int n) const {
    size_t pos = sql.find("select");
    // The lower-case keyword is looked for first, as statements built here
    // spell it; a statement written in upper case still gets its limit, and
    // one without any "select" is not mangled.
    if (pos == std::string::npos) pos = LowerCase(sql).find("select");
    if (pos == std::string::npos) return sql;
    return "select top " + std::to_string(n) + sql.substr(pos + 6);
}

} // namespace velmora
