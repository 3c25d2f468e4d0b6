#pragma once
// Translates column type texts from one database family to another through a
// generic type vocabulary ("nvarchar", "int", "money", ...).
//
//   TDBFieldTypeMap map;
//   map.SetSourceDBType("Access");
//   map.SetDestDBType("SQL Server");
//   map.ConvertType("varchar(50)");        // "nvarchar(50)"
//
// Families: access, mssql, oracle, mysql, db2, postgres, sqlite, and dbf as a
// destination, whose types depend on the DBF flavour (SetDestDBFFormat; see
// DBFTypeMap.h).
#include "core/StringList.h"
#include "db/DBFTypeMap.h"

#include <map>
#include <optional>
#include <string>

namespace velmora {

// CanonicalDBType of the name, lower-cased: "access", "mssql", "dbf", ...
std::string DBFamilyOf(const std::string& dbType);
// The families with type tables, in the column order of those tables.
inline constexpr const char* DBFamilies[] = {"access", "mssql",    "oracle", "mysql",
                                             "db2",    "postgres", "sqlite"};

class TDBFieldTypeMap {
public:
    TDBFieldTypeMap();

    // An unknown family leaves the selection as it was.
    void SetSourceDBType(const std::string& name);
    void SetDestDBType(const std::string& name);
    // The flavour of a DBF destination ("dfdBaseVII" when never set).
    void SetDestDBFFormat(const std::string& formatText);
    // Major version of a SQL Server destination (12 when unknown).
    void SetDestServerVersion(int major) { FServerVersion = major; }

    // A new list; between different type names every type is converted, an
    // entry whose result is empty is dropped; within one family only that
    // family's corrections apply.
    TStringList ConvertTypes(const TStringList& types) const;
    std::string ConvertType(const std::string& type) const;

    const std::string& SourceFamily() const { return FSourceFamily; }
    const std::string& DestFamily() const { return FDestFamily; }

private:
    using TTypeList = std::map<std::string, std::string>;
    std::string SameFamilyCorrection(const std::string& type) const;
    std::string AdjustLength(const std::string& type) const;
    std::string OldServerTypes(const std::string& type) const;

    std::map<std::string, TTypeList> FSourceLists; // family -> source type -> generic
    std::map<std::string, TTypeList> FDestLists;   // family -> generic -> destination type
    const TTypeList* FSource = nullptr;
    const TTypeList* FDest = nullptr;
    std::string FSourceName, FDestName;
    std::string FSourceFamily, FDestFamily;
    TDBFFormat FDBFFlavour = kDefaultDBFFormat;
    int FServerVersion = 12;
};

} // namespace velmora
