/*
 * Converts column type texts between database families in two steps: a per-family source table
 * turns the base type into a generic name, and a per-family destination table turns that name into
 * a concrete type, to which the original length suffix is added back. The constructor copies both
 * static tables into maps keyed by family, and SetSourceDBType and SetDestDBType point FSource and
 * FDest at one of them. Until the source names a known family, and the destination names one too
 * or is dbf, ConvertType returns "". Per-family overrides and length caps follow the lookup, and
 * DBF destinations go to TDBFTypeMap.
 */
#include "db/DBFieldTypeMap.h"

#include "core/DBNames.h"
#include "core/Log.h"
#include "core/TextUtils.h"
#include "db/DefaultFieldType.h"

#include <cctype>

namespace velmora {

namespace {

// Source type -> generic type, per family.
const std::map<std::string, std::map<std::string, std::string>>& SourceTables() {
    // Keys are lower case because ConvertType lower-cases the base before the lookup. Keys with
    // "(max)" match because such a base keeps its parentheses, so mssql "varchar(MAX)" maps to
    // "clob".
    static const std::map<std::string, std::map<std::string, std::string>> t = {
        {"access",
         {{"varchar", "nvarchar"},
          {"longchar", "nclob"},
          {"byte", "int"},
          {"integer", "bigint"},
          {"counter", "bigint"},
          {"real", "real"},
          {"double", "double"},
          {"numeric", "numeric"},
          {"currency", "money"},
          {"guid", "varchar"},
          {"datetime", "datetime"},
          {"date", "date"},
          {"time", "time"},
          {"timestamp", "timestamp"},
          {"bit", "bit"},
          {"longbinary", "blob"},
          {"binary", "raw"}}},
        {"mssql",
         {{"bigint", "bigint"},
          {"binary", "raw"},
          {"bit", "bit"},
          {"char", "char"},
          {"datetime", "datetime"},
          {"decimal", "decimal"},
          {"float", "float"},
          {"image", "blob"},
          {"int", "int"},
          {"money", "money"},
          {"nchar", "nchar"},
          {"ntext", "nclob"},
          {"numeric", "numeric"},
          {"nvarchar", "nvarchar"},
          {"nvarchar(max)", "nclob"},
          {"real", "real"},
          {"smalldatetime", "datetime"},
          {"smallint", "int"},
          {"smallmoney", "money"},
          {"sql_variant", "other"},
          {"text", "clob"},
          {"timestamp", "varchar"},
          {"tinyint", "int"},
          {"uniqueidentifier", "varchar"},
          {"varbinary", "blob"},
          {"varbinary(max)", "blob"},
          {"varchar", "varchar"},
          {"varchar(max)", "clob"},
          {"xml", "xml"}}},
        {"oracle",
         {{"binary_double", "double"},
          {"binary_float", "float"},
          {"long", "blob"},
          {"long raw", "clob"},
          {"blob", "blob"},
          {"clob", "clob"},
          {"nclob", "nclob"},
          {"char", "char"},
          {"nchar", "nchar"},
          {"varchar2", "varchar"},
          {"nvarchar2", "nvarchar"},
          {"date", "datetime"},
          {"timestamp", "timestamp"},
          {"number", "decimal"},
          {"raw", "raw"}}},
        {"mysql", {{"bigint", "bigint"},     {"binary", "raw"},
                   {"bit", "bit"},           {"blob", "blob"},
                   {"bool", "bit"},          {"boolean", "bit"},
                   {"char", "nchar"},        {"date", "date"},
                   {"datetime", "datetime"}, {"decimal", "decimal"},
                   {"double", "double"},     {"enum", "nvarchar"},
                   {"float", "float"},       {"int", "int"},
                   {"longblob", "blob"},     {"longtext", "nclob"},
                   {"mediumblob", "blob"},   {"mediumint", "int"},
                   {"mediumtext", "nclob"},  {"numeric", "numeric"},
                   {"real", "real"},         {"set", "int"},
                   {"smallint", "int"},      {"text", "nclob"},
                   {"time", "time"},         {"timestamp", "timestamp"},
                   {"tinyblob", "blob"},     {"tinyint", "int"},
                   {"tinytext", "nclob"},    {"varbinary", "raw"},
                   {"varchar", "nvarchar"},  {"year", "int"}}},
        {"db2",
         {{"smallint", "int"},
          {"integer", "int"},
          {"bigint", "bigint"},
          {"decimal", "decimal"},
          {"real", "real"},
          {"double", "double"},
          {"character", "char"},
          {"varchar", "varchar"},
          {"graphic", "nvarchar"},
          {"vargraphic", "nvarchar"},
          {"date", "date"},
          {"time", "time"},
          {"timestamp", "timestamp"},
          {"blob", "blob"},
          {"clob", "clob"},
          {"dbclob", "nclob"},
          {"long varchar", "nclob"},
          {"long vargraphic", "nclob"}}},
        {"postgres",
         {{"smallint", "int"},
          {"integer", "int"},
          {"bigint", "bigint"},
          {"serial", "int"},
          {"bigserial", "bigint"},
          {"decimal", "decimal"},
          {"numeric", "numeric"},
          {"real", "real"},
          {"double", "double"},
          {"char", "nchar"},
          {"varchar", "nvarchar"},
          {"character varying", "nvarchar"},
          {"interval", "varchar"},
          {"date", "date"},
          {"time", "time"},
          {"timestamp", "timestamp"},
          {"timestamp without time zone", "timestamp"},
          {"timestamp with time zone", "timestamp"},
          {"boolean", "bit"},
          {"bit", "raw"},
          {"bit varying", "raw"},
          {"xml", "xml"},
          {"text", "clob"},
          {"bytea", "blob"},
          {"cidr", "varchar"},
          {"inet", "varchar"},
          {"macaddr", "varchar"}}},
        {"sqlite",
         {{"integer", "bigint"},
          {"int", "bigint"},
          {"tinyint", "int"},
          {"numeric", "numeric"},
          {"real", "real"},
          {"float", "float"},
          {"decimal", "decimal"},
          {"nvarchar", "nvarchar"},
          {"nchar", "nchar"},
          {"varchar", "varchar"},
          {"char", "char"},
          {"date", "date"},
          {"datetime", "datetime"},
          {"text", "clob"},
          {"ntext", "nclob"},
          {"clob", "clob"},
          {"blob", "blob"},
          {"boolean", "bit"},
          {"bit", "bit"}}},
    };
    return t;
}

// Generic type -> destination type; columns in the order of DBFamilies.
const std::vector<std::pair<const char*, std::vector<const char*>>>& DestTable() {
    // Each row needs one entry per DBFamilies name, in that order, because the constructor reads
    // dests[f] by column; "nvarchar" in column 2 (oracle) is "nvarchar2". ConvertType falls back
    // to the "other" row with at(), which throws if that row is missing.
    static const std::vector<std::pair<const char*, std::vector<const char*>>> t = {
        {"char", {"varchar", "char", "char", "char", "character", "char", "char"}},
        {"nchar", {"varchar", "nchar", "nchar", "char", "character", "char", "nchar"}},
        {"varchar", {"varchar", "varchar", "varchar2", "varchar", "varchar", "varchar", "varchar"}},
        {"nvarchar", {"varchar", "nvarchar", "nvarchar2", "nvarchar", "nvarchar", "varchar", "nvarchar"}},
        {"blob", {"longbinary", "varbinary(MAX)", "blob", "longblob", "blob", "bytea", "blob"}},
        {"clob", {"longchar", "varchar(MAX)", "clob", "longtext", "clob", "text", "clob"}},
        {"nclob", {"longchar", "nvarchar(MAX)", "nclob", "longtext", "dbclob", "text", "ntext"}},
        {"raw", {"binary", "binary", "raw", "binary", "blob", "bit varying", "bit varying"}},
        {"bigint", {"integer", "bigint", "number", "bigint", "bigint", "bigint", "integer"}},
        {"int", {"integer", "int", "number", "int", "integer", "bigint", "integer"}},
        {"bit", {"bit", "bit", "number(1)", "boolean", "smallint", "boolean", "boolean"}},
        {"xml", {"longchar", "xml", "nclob", "longtext", "clob", "xml", "xml"}},
        {"date", {"date", "datetime", "date", "date", "date", "date", "date"}},
        {"time", {"time", "datetime", "date", "time", "time", "time", "datetime"}},
        {"datetime", {"datetime", "datetime", "date", "datetime", "timestamp", "timestamp", "datetime"}},
        {"timestamp",
         {"timestamp", "datetime", "timestamp", "timestamp", "timestamp", "timestamp", "datetime"}},
        {"real", {"real", "real", "number", "real", "real", "real", "real"}},
        {"double", {"double", "real", "number", "double", "double", "decimal", "real"}},
        {"decimal", {"numeric", "decimal", "number", "decimal", "decimal", "decimal", "numeric"}},
        {"float", {"numeric", "float", "number", "float", "real", "real", "real"}},
        {"numeric", {"numeric", "numeric", "number", "numeric", "decimal", "numeric", "numeric"}},
        {"money", {"currency", "money", "number", "decimal", "decimal", "decimal", "numeric"}},
        {"other", {"varchar", "varchar", "varchar2", "varchar", "varchar", "varchar", "varchar"}},
    };
    return t;
}

bool IsNumberText(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

int NumberOr0(const std::string& s) {
    // Limiting the text to nine digits keeps std::stoi within int range (999999999 at most);
    // longer or non-digit text gives 0.
    return IsNumberText(s) && s.size() < 10 ? std::stoi(s) : 0;
}

// The number between the parentheses of a varchar-like type with a length; 0 otherwise.
int VarcharLength(const std::string& type) {
    // Matching "varchar" case-insensitively also covers nvarchar and varchar2, so
    // "NVARCHAR2(3000)" gives 3000, while "varchar(MAX)" gives 0 because MAX is not digits.
    if (LowerCase(type).find("varchar") == std::string::npos) return 0;
    return NumberOr0(Trim(TextBetween(type, "(", ")")));
}

} // namespace

std::string DBFamilyOf(const std::string& dbType) {
    return LowerCase(CanonicalDBType(dbType));
}

TDBFieldTypeMap::TDBFieldTypeMap() {
    for (const auto& [family, list] : SourceTables())
        FSourceLists[family] = TTypeList(list.begin(), list.end());
    for (size_t f = 0; f < std::size(DBFamilies); ++f)
        for (const auto& [generic, dests] : DestTable())
            FDestLists[DBFamilies[f]][generic] = dests[f];
}

void TDBFieldTypeMap::SetSourceDBType(const std::string& name) {
    FSourceName = name;
    // Name and family always change, but FSource is repointed only when the family has a table, so
    // an unknown family keeps the earlier table, or none.
    FSourceFamily = DBFamilyOf(name);
    auto it = FSourceLists.find(FSourceFamily);
    if (it != FSourceLists.end()) FSource = &it->second;
}

void TDBFieldTypeMap::SetDestDBType(const std::string& name) {
    FDestName = name;
    FDestFamily = DBFamilyOf(name);
    auto it = FDestLists.find(FDestFamily);
    // dbf has no destination table, so choosing it leaves FDest as it was; ConvertType checks
    // FDestFamily for dbf and then does not use FDest.
    if (it != FDestLists.end()) FDest = &it->second;
}

void TDBFieldTypeMap::SetDestDBFFormat(const std::string& formatText) {
    FDBFFlavour = ParseDBFFormat(formatText);
}

TStringList TDBFieldTypeMap::ConvertTypes(const TStringList& types) const {
    TStringList result;
    // Compares the full names as given, not their families, so only identical names take the
    // same-family path.
    bool same = FSourceName == FDestName;
    for (size_t i = 0; i < types.Count(); ++i) {
        std::string type = types.ValueFromIndex(i);
        result.SetValue(types.Names(i), same ? SameFamilyCorrection(type) : ConvertType(type));
    }
    return result;
}

// Within one family only these rewrites happen: each "enum" in a mysql type becomes "varchar", SQL
// Server destinations of major version 8 or below go through OldServerTypes, "number(,)" and
// "numeric(,)" lose their empty parentheses, and "character varying()" gets 255. Any other text
// comes back unchanged.
std::string TDBFieldTypeMap::SameFamilyCorrection(const std::string& type) const {
    std::string t = type;
    if (FDestFamily == "mysql") {
        if (t.find("enum") != std::string::npos) t = ReplaceAll(t, "enum", "varchar");
    } else if (FDestFamily == "mssql") {
        if (FServerVersion <= 8) t = OldServerTypes(t);
    } else if (FDestFamily == "oracle") {
        if (t == "number(,)") t = "number";
    } else if (FDestFamily == "postgres") {
        if (t == "numeric(,)") t = "numeric";
        if (t == "character varying()") t = "character varying(255)";
    }
    return t;
}

std::string TDBFieldTypeMap::OldServerTypes(const std::string& type) const {
    // Upper-casing first means both "varchar(max)" and "VARCHAR(MAX)" become "TEXT". Any text not
    // listed comes back unchanged.
    std::string upper = UpperCase(type);
    if (upper == "VARCHAR(MAX)") return "TEXT";
    if (upper == "NVARCHAR(MAX)") return "NTEXT";
    if (type == "VARBINARY(MAX)") return "IMAGE";
    return type;
}

std::string TDBFieldTypeMap::ConvertType(const std::string& type) const {
    bool dbfDest = FDestFamily == "dbf";
    if (!FSource || (!FDest && !dbfDest)) return {};
    // With a configured default type every DBF column takes that type.
    if (dbfDest && !ConfiguredDefaultFieldType().empty()) return {};

    // The base is the trimmed, lower-cased type cut before "(", so "varchar(50)" gives "varchar".
    // A "(max)" type stays whole, so "nvarchar(max)" matches its own mssql key.
    std::string base = LowerCase(Trim(type));
    if (base.find('(') != std::string::npos && base.find("(max)") == std::string::npos)
        base = base.substr(0, base.find('('));
    // The suffix is whatever follows the first match of base in the original text, such as "(50)"
    // for "varchar(50)". If base is not found as written, the suffix is empty.
    size_t at = type.find(base);
    std::string suffix = at == std::string::npos ? "" : type.substr(at + base.size());

    // Access to DBF skips the generic tables: TDBFTypeMap gets the whole original text, and its
    // answer is logged and returned.
    if (dbfDest && FSourceFamily == "access") {
        std::string r = TDBFTypeMap(FDBFFlavour).ForAccessType(type);
        TLog::Global().Info("TDBFieldTypeMap.ConvertType: " + FSourceName + " " + type + " => " + FDestName +
                            " " + r);
        return r;
    }

    // A base that is not in the source table stays "other", skips the overrides below and ends as
    // the destination's "other" type.
    std::string generic = "other";
    auto found = FSource->find(base);
    if (found != FSource->end()) {
        generic = found->second;
        // The postgres and mssql cases compare the whole original text. A numeric with empty
        // precision and scale, "numeric(,)", becomes plain numeric without a suffix.
        if (FSourceFamily == "postgres" && type == "numeric(,)") {
            generic = "numeric";
            suffix.clear();
        } else if (FSourceFamily == "mssql" && type == "decimal(18,0)") {
            generic = "bigint";
            suffix.clear();
        } else if (FSourceFamily == "oracle" && base == "number" &&
                   (suffix.find(",0") != std::string::npos || suffix == "(,)")) {
            generic = "bigint";
            suffix.clear();
        } else if (FSourceFamily == "oracle" && base == "timestamp") {
            suffix.clear();
        } else if (FSourceFamily == "sqlite" && type.find("varchar") != std::string::npos) {
            // Short varchars take the destination's "other" type with their length.
            if (NumberOr0(Trim(TextBetween(suffix, "(", ")"))) >= 256) {
                generic = "clob";
                suffix.clear();
            } else {
                // The empty generic matches no destination row, so the "other" column gives the
                // type: "varchar(100)" into oracle becomes "varchar2(100)".
                generic.clear();
            }
        }
    }

    std::string r;
    if (dbfDest) {
        r = TDBFTypeMap(FDBFFlavour).ForGenericType(generic, suffix);
    } else {
        auto d = FDest->find(generic);
        std::string dest = d != FDest->end() ? d->second : FDest->at("other");
        // An empty precision "(,)" is dropped, and a zero length "(0)" becomes "(255)", before
        // AdjustLength sees the text.
        if (suffix == "(,)") suffix.clear();
        if (suffix == "(0)") suffix = "(255)";
        // Example: mysql "varchar(3000)" into oracle maps to generic "nvarchar", then to
        // "nvarchar2(3000)", which AdjustLength turns into "nclob" because 3000 is over 2000.
        r = AdjustLength(Trim(dest) + suffix);
    }
    // Empty early results are not logged. The old-server rewrite below logs a second line.
    TLog::Global().Info("TDBFieldTypeMap.ConvertType: " + FSourceName + " " + type + " => " + FDestName +
                        " " + r);
    // This runs after AdjustLength, so "nvarchar(8000)", first capped to "nvarchar(MAX)", ends as
    // "NTEXT" on a version 8 server.
    if (FDestFamily == "mssql" && FServerVersion <= 8) {
        r = OldServerTypes(r);
        TLog::Global().Info("For SQL Server version : " + std::to_string(FServerVersion) + " => " + r);
    }
    return r;
}

std::string TDBFieldTypeMap::AdjustLength(const std::string& r) const {
    // A bare varchar-family name gets a length of 255, so oracle "varchar2" becomes
    // "varchar2(255)".
    if (r == "varchar" || r == "varchar2" || r == "nvarchar" || r == "nvarchar2") return r + "(255)";
    // A varchar type whose parentheses hold neither digits nor MAX, such as "varchar()", gets
    // "(255)" and returns at once, without the family caps below.
    if (r.find("varchar") != std::string::npos && r.find('(') != std::string::npos &&
        r.find(')') != std::string::npos) {
        std::string inner = Trim(TextBetween(r, "(", ")"));
        if (!IsNumberText(inner) && !SameText(inner, "MAX")) return r.substr(0, r.find('(')) + "(255)";
    }
    int n = VarcharLength(r);
    // Only access, db2, mssql and oracle cap lengths (access over 255, db2 and mssql over 4000,
    // oracle over 2000); mysql, postgres and sqlite keep any length.
    if (FDestFamily == "access") {
        // Access numeric loses its precision, so "numeric(10,2)" becomes "numeric".
        if (r.find("numeric") != std::string::npos) return "numeric";
        if (n >= 256) return "longchar";
    } else if (FDestFamily == "db2") {
        if (n > 4000) return "clob";
    } else if (FDestFamily == "mssql") {
        // "varchar(5000)" becomes "varchar(MAX)"; the part before "(" is lower-cased before
        // "(MAX)" is added.
        if (n > 4000) return LowerCase(r.substr(0, r.find('('))) + "(MAX)";
    } else if (FDestFamily == "oracle") {
        // "nvarchar2(3000)" becomes "nclob", and any other varchar over 2000 becomes "clob".
        if (n > 2000) return r.find("nvarchar2") != std::string::npos ? "nclob" : "clob";
    }
    return r;
}

} // namespace velmora
