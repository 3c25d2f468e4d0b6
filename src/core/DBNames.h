#pragma once
#include <string>

namespace velmora {

// Database classes are found by a name built from the database type and a
// role; these are the naming rules.

// "postgres" -> "Postgres", "sql server" -> "MsSql", "mysql" -> "Mysql",
// "sqlite" -> "Sqlite", "dbf" -> "DBF", searched in that order in the
// lower-cased name; anything else is returned unchanged.
std::string CanonicalDBType(const std::string& name);
// Data-access provider name of a canonical type ("MsSql" -> "SQL Server", ...).
std::string ProviderNameOf(const std::string& canonicalType);
// "U" + X + role + ".T" + X + role with X = CanonicalDBType(type).
std::string DBClassName(const std::string& type, const std::string& role);
// "U" + name + ".T" + name.
std::string SessionClassName(const std::string& name);

} // namespace velmora
