#pragma once
// Creates DBF tables through the DBF SQL gateway.
//
//   TDBFTableCreator creator;              // the flavour comes from the executor's
//   creator.SetSqlExecutor(&executor);     // connection ("DBFFormat"), or SetDBFFormat
//   creator.SetTableInfo(info.get());
//   creator.BuildAndCreateAll();
//   creator.FieldNameMap().Values("CompanyName");   // "CompanyNam": the created column
//
// Before building, the description is adapted to what the flavour can hold:
// the table name and the column names are cleaned (columns keep only letters,
// digits and "_", and start with a letter), column names are cut to
// the flavour's limit and made unique the way the DBF engine does it, SQL
// words get a "_" so statements need no quoting, and keys the flavour cannot
// index are dropped. The description then names what was actually created.
// Index statements use the one form the gateway takes; indexes the flavour
// cannot hold are left out with a log line each.
#include "core/StringList.h"
#include "db/DBFTypeMap.h"
#include "db/TableCreator.h"

#include <optional>

namespace velmora {

class TDBFTableCreator : public TTableCreator {
public:
    TDBFTableCreator();

    std::unique_ptr<TDBHelper> CreateDBHelper() const override;
    std::string GetDefaultClause() const override { return {}; }
    std::string GetAutoIncrementClause() const override { return {}; }
    int MaxFieldNameLength() const override { return 64; }
    // Index tags of MDX and CDX files hold 10 characters.
    int MaxIndexNameLength() const override { return 10; }
    void FillDataTypes() override;
    void FillLobTypes() override { FLobTypes = {"General", "Memo"}; }
    bool SupportsDefaultValue() const override { return false; }
    bool SupportsNotNull() const override { return false; }
    bool SupportsIndexes() const override { return false; }
    // The types the flavour holds, one name per type letter: "Char(254)",
    // "Memo", "Numeric", "Date", "Logical" for FoxPro 2, ...
    std::vector<std::string> DataTypes() const override { return FlavourTypes(Flavour()); }
    static std::vector<std::string> FlavourTypes(TDBFFormat flavour);
    // A key needs the flavour's production index and a type it indexes.
    bool SupportsPrimaryKey() const override { return DBFFlavour(Flavour()).IndexKind != itNDX; }
    bool CanBeKey(const std::string& type) const override;

    // The flavour to create for; without one it is read from the executor's
    // connection, and dBase VII when there is none.
    void SetDBFFormat(const std::string& formatText) { FFlavour = ParseDBFFormat(formatText); }
    TDBFFormat Flavour() const;
    // Source column = created column, for the columns of the last build.
    const TStringList& FieldNameMap() const { return FFieldNameMap; }
    // The code page tables are created in: the executor's connection's
    // (option "CodePage"), else the process setting.
    int CodePage() const;
    // The longest field name of the flavour, in bytes of the DBF code page.
    int DBFFieldNameLength() const { return DBFFlavour(Flavour()).MaxNameBytes; }
    // A cleaned table or tag name that the gateway and SQLite take unquoted.
    std::string DBFName(const std::string& cleaned, const std::string& fallback) const;
    // A cleaned column name of letters of the code page, digits and "_",
    // starting with a letter ("F_" put before it otherwise).
    std::string DBFFieldName(const std::string& cleaned, const std::string& fallback) const;
    // Cleaned, made a name the gateway takes unquoted, and never an SQL word.
    std::string CreatedTableName(const std::string& name) const override;

protected:
    void AdaptTableInfo(TTableInfo& info) override;
    std::string IndexStatement(const std::string& name, bool unique,
                               const std::vector<std::string>& columns) const override;

private:
    // The type letter a column gets, as far as indexes care ("" for unknown).
    char TypeLetter(const std::string& type) const { return TypeLetterIn(type, Flavour()); }
    static char TypeLetterIn(const std::string& type, TDBFFormat flavour);
    bool Indexable(const std::string& type, std::string& why) const;
    // Bytes a column of the type takes in a key joining several columns, or
    // -1 when the joined form has no text for it.
    int JoinedKeyLength(const std::string& type) const;

    std::optional<TDBFFormat> FFlavour;
    TStringList FFieldNameMap;
};

// The engine refuses a field type with "Feild type %s not allowed for table
// type %s", naming the flavour by its enumeration name. For showing that
// message to users: a line naming the flavour as they know it and the types
// it holds ("A FoxPro 2 table cannot hold this field type; it holds Char,
// Memo, Numeric, Date and Logical fields."), or "" for any other message.
std::string DBFFieldTypeNote(const std::string& message);

} // namespace velmora
