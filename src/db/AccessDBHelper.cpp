#include "db/AccessDBHelper.h"

#include "core/TextUtils.h"

namespace velmora {

std::string TAccessDBHelper::QuoteName(const std::string& name) const {
    if (name.find('[') != std::string::npos) return name;
    return "[" + name + "]";
}

std::string TAccessDBHelper::LimitRows(const std::string& sql, int n) const {
    // The keyword is found in any letter case, so "SELECT a ... 'select'"
    // is limited at its keyword and not inside the literal; a statement
    // without one is left as it is.
    size_t pos = LowerCase(sql).find("select");
    if (pos == std::string::npos) return sql;
    return "select top " + std::to_string(n) + sql.substr(pos + 6);
}

} // namespace velmora
