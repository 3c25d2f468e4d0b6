/*
 * Turns free-form database type names into canonical type names and builds class names from them.
 * CanonicalDBType feeds DBClassName; ProviderNameOf maps canonical names back to provider names.
 */
#include "core/DBNames.h"

#include "core/TextUtils.h"

namespace velmora {

std::string CanonicalDBType(const std::string& name) {
    static const struct {
        const char* Needle;
        const char* Type;
    } rules[] = {{"postgres", "Postgres"},
                 {"sql server", "MsSql"},
                 {"mysql", "Mysql"},
                 {"sqlite", "Sqlite"},
                 {"dbf", "DBF"}};
    // A substring search in the lower-cased name, where the first rule wins. "PostgreSQL 9"
    // becomes "Postgres"; a name containing both "postgres" and "mysql" also becomes "Postgres".
    std::string lower = LowerCase(name);
    for (const auto& r : rules)
        if (lower.find(r.Needle) != std::string::npos) return r.Type;
    // An unmatched name comes back as given, with its letter case kept.
    return name;
}

std::string ProviderNameOf(const std::string& canonicalType) {
    if (canonicalType == "MsSql") return "SQL Server";
    if (canonicalType == "Mysql") return "MySQL";
    if (canonicalType == "Postgres") return "PostgreSQL";
    if (canonicalType == "Sqlite") return "SQLite";
    return canonicalType;
}

std::string DBClassName(const std::string& type, const std::string& role) {
    std::string x = CanonicalDBType(type);
    // For type "sqlite" and role "Logon" this gives "USqliteLogon.TSqliteLogon".
    return "U" + x + role + ".T" + x + role;
}

std::string SessionClassName(const std::string& name) {
    return "U" + name + ".T" + name;
}

} // namespace velmora
