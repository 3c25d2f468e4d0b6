// Type translation between families, the DBF destination types per flavour,
// field-kind types and default simplification.
#include "db/DBFTypeMap.h"
#include "db/DBFieldTypeMap.h"
#include "db/FieldKindTypeMap.h"
#include "db/TableInfoMapper.h"

#include <gtest/gtest.h>

using namespace velmora;

// Each case builds a fresh map, sets source and destination families, and converts one type; the
// failure message names the pair and the type.
TEST(DBFieldTypeMap, ConvertsThroughGenericTypes) {
    struct {
        const char* Source;
        const char* Dest;
        const char* Type;
        // The expected results show the rules the map keeps: an unknown type such as sometype(12)
        // becomes varchar with its own length, and a non-numeric length as in varchar(abc) becomes
        // varchar(255).
        const char* Expected;
    } cases[] = {
        {"Access", "SQL Server", "varchar(50)", "nvarchar(50)"},
        {"Access", "SQL Server", "varchar(300)", "nvarchar(300)"},
        {"Access", "SQL Server", "longchar", "nvarchar(MAX)"},
        {"SQL Server", "Access", "varchar(300)", "longchar"},
        {"SQL Server", "Access", "decimal(18,0)", "integer"},
        {"SQL Server", "Access", "decimal(10,2)", "numeric"},
        {"SQL Server", "Access", "sometype(12)", "varchar(12)"},
        {"SQL Server", "Access", "varchar(abc)", "varchar(255)"},
        {"SQLite", "Access", "float", "numeric"},
        {"SQLite", "Oracle", "varchar(300)", "clob"},
        {"Oracle", "PostgreSQL", "number(10,0)", "bigint"},
        {"PostgreSQL", "MySQL", "numeric(,)", "numeric"},
    };
    // Rows with decimal(18,0) versus decimal(10,2) show that a scale of zero maps to an Access
    // integer while a real scale maps to numeric.
    for (auto& c : cases) {
        TDBFieldTypeMap map;
        map.SetSourceDBType(c.Source);
        map.SetDestDBType(c.Dest);
        EXPECT_EQ(map.ConvertType(c.Type), c.Expected) << c.Source << " " << c.Type << " -> " << c.Dest;
    }

    // Without a selected family nothing is translated, and empty results leave the list.
    TDBFieldTypeMap none;
    none.SetSourceDBType("Access");
    none.SetDestDBType("Informix");
    EXPECT_TRUE(none.ConvertTypes(TStringList{"A=integer", "B=varchar(5)"}).Empty());

    // Within one family only the family's corrections apply.
    TDBFieldTypeMap same;
    // MySQL to MySQL goes through no generic type. Only the family's own corrections run, so
    // enum('a') is rewritten and int passes through unchanged.
    same.SetSourceDBType("MySQL");
    same.SetDestDBType("MySQL");
    EXPECT_EQ(same.ConvertTypes(TStringList{"A=enum('a')", "B=int"}),
              (TStringList{"A=varchar('a')", "B=int"}));
}

TEST(DBFTypeMap, AccessTypesPerFlavour) {
    // Columns: dBase III, IV, V, VII, FoxPro 2, Visual FoxPro, HiPer-Six.
    struct {
        const char* Access;
        // Each expectation is looked up by the flavour's Format value, so the seven columns line
        // up with the formats listed in the comment above.
        TPerFlavour<const char*> Expected;
    } cases[] = {
        {"varchar(40)", {"Char(40)", "Char(40)", "Char(40)", "Char(40)", "Char(40)", "Char(40)", "Char(40)"}},
        {"varchar(255)",
         {"Char(254)", "Char(254)", "Char(254)", "Char(254)", "Char(254)", "Char(254)", "Char(254)"}},
        {"longchar", {"Memo", "Memo", "Memo", "Memo", "Memo", "Memo", "Memo"}},
        {"guid", {"Char(38)", "Char(38)", "Char(38)", "Char(38)", "Char(38)", "Char(38)", "Char(38)"}},
        {"smallint",
         {"Numeric(6,0)", "Numeric(6,0)", "Numeric(6,0)", "Int", "Numeric(6,0)", "Int", "Numeric(6,0)"}},
        {"counter",
         {"Numeric(11,0)", "Numeric(11,0)", "Numeric(11,0)", "Int", "Numeric(11,0)", "Int", "Numeric(11,0)"}},
        {"bigint",
         {"Numeric(20,0)", "Numeric(20,0)", "Numeric(20,0)", "Numeric(20,0)", "Numeric(20,0)",
          "Numeric(20,0)", "Numeric(20,0)"}},
        {"double",
         {"Numeric(20,8)", "Numeric(20,8)", "Numeric(20,8)", "Double", "Numeric(20,8)", "Double",
          "Numeric(20,8)"}},
        {"currency",
         {"Numeric(20,4)", "Numeric(20,4)", "Numeric(20,4)", "Numeric(20,4)", "Numeric(20,4)", "Currency",
          "Numeric(20,4)"}},
        {"numeric(18,4)",
         {"Numeric(20,4)", "Numeric(20,4)", "Numeric(20,4)", "Numeric(20,4)", "Numeric(20,4)",
          "Numeric(20,4)", "Numeric(20,4)"}},
        {"numeric(5,2)",
         {"Numeric(7,2)", "Numeric(7,2)", "Numeric(7,2)", "Numeric(7,2)", "Numeric(7,2)", "Numeric(7,2)",
          "Numeric(7,2)"}},
        {"datetime", {"Date", "Date", "Date", "Timestamp", "Date", "DateTime", "Date"}},
        {"bit", {"Logical", "Logical", "Logical", "Logical", "Logical", "Logical", "Logical"}},
        {"longbinary", {"Memo", "General", "General", "General", "Memo", "General", "Memo"}},
        {"binary", {"Memo", "Binary", "Binary", "Binary", "Memo", "General", "Memo"}},
    };
    // Every Access type is checked against every flavour in kDBFFlavours; EnumName in the message
    // shows which flavour failed.
    for (auto& c : cases)
        for (const TDBFFlavourInfo& f : kDBFFlavours)
            EXPECT_EQ(TDBFTypeMap(f.Format).ForAccessType(c.Access), c.Expected[f.Format])
                << c.Access << " " << f.EnumName;

    // The same columns reached through the map, the flavour from the connection's text.
    TDBFieldTypeMap map;
    // Numeric widths are two above the source precision, so numeric(5,2) becomes Numeric(7,2) and
    // numeric(18,4) becomes Numeric(20,4). varchar(255) is cut to Char(254).
    map.SetSourceDBType("Access");
    map.SetDestDBType("DBF");
    // With no DBF format set, the map uses the dBase VII column, which gives Timestamp for
    // datetime.
    EXPECT_EQ(map.ConvertType("datetime"), "Timestamp"); // dBase VII when no flavour is given
    map.SetDestDBFFormat("VisualFoxPro");
    EXPECT_EQ(map.ConvertType("datetime"), "DateTime");
    // The format text must match a DBF flavour; a name outside the list throws instead of falling
    // back.
    EXPECT_THROW(map.SetDestDBFFormat("dfParadox"), std::exception);
    // Another family reaches DBF through the generic type.
    map.SetSourceDBType("SQL Server");
    // A SQL Server type reaches DBF in two steps, first to the generic type and then to the
    // flavour's type, so decimal(10,2) ends as Numeric(12,2) by the same plus-two width rule.
    EXPECT_EQ(map.ConvertType("nvarchar(30)"), "Char(30)");
    EXPECT_EQ(map.ConvertType("decimal(10,2)"), "Numeric(12,2)");
}

TEST(FieldKindTypeMap, KindsPerFamilyAndDBF) {
    TFieldKindTypeMap map;
    // Until SelectDBType is called, every kind maps to an empty string.
    EXPECT_EQ(map.MapKind("ftString"), ""); // nothing selected
    map.SelectDBType("Access");
    EXPECT_EQ(map.MapKind("ftString"), "text(255)");
    EXPECT_EQ(map.MapKind("ftSmallint"), "text(255)"); // not listed: the "unknown" entry
    EXPECT_EQ(map.MapKind("ftGuid"), "text(255)");
    map.SelectDBType("SQL Server");
    EXPECT_EQ(map.MapKind("ftGuid"), "uniqueidentifier");
    // For DBF the flavour is given as a second argument, and Visual FoxPro and dBase III differ
    // for currency and date-time kinds.
    map.SelectDBType("DBF", "dfVisualFoxPro");
    EXPECT_EQ(map.MapKind("ftDateTime"), "DateTime");
    EXPECT_EQ(map.MapKind("ftCurrency"), "Currency");
    EXPECT_EQ(map.MapKind("ftWideString"), "Char(254)");
    map.SelectDBType("DBF", "dfdBaseIII");
    EXPECT_EQ(map.MapKind("ftCurrency"), "Numeric(20,4)");
    EXPECT_EQ(map.MapKind("ftBlob"), "Memo");
}

TEST(TableInfoMapper, SimplifiesDefaultsAndAdjustsIndexes) {
    struct {
        const char* In;
        const char* Out;
    } defaults[] = {{"((0))", "0"},
                    {"'abc'::character varying", "abc"},
                    {"'O''Brien'", "O'Brien"},
                    {"now()", ")"},
                    {"42", "42"}};
    // SimplifyDefaultValue removes wrapping parentheses, type casts and quotes, and undoubles
    // embedded quotes, as in 'O''Brien' becoming O'Brien.
    for (auto& d : defaults)
        EXPECT_EQ(TTableInfoMapper::SimplifyDefaultValue(d.In), d.Out) << d.In;

    // Two timestamps going to MySQL lose their defaults; the default "null" goes anywhere.
    TTableInfo info;
    for (const char* c : {"A", "B", "C"})
        info.Fields.Add(c);
    info.FieldTypes = {"A=timestamp", "B=timestamp", "C=varchar(5)"};
    info.DefaultValues = {"A=now", "B=now", "C=NULL"};
    info.AutoIncrementFields.SetBool("C", true);
    TTableInfoMapper mapper;
    // After mapping from PostgreSQL to MySQL, every entry of DefaultValues is expected to be gone.
    mapper.MapInfo(info, "PostgreSQL", "MySQL");
    EXPECT_TRUE(info.DefaultValues.Empty());
    EXPECT_TRUE(info.PrimaryKeyFields.BoolValue("C")); // auto-increment columns become keys

    // A clob column's index is dropped for Oracle.
    TTableInfo lob;
    lob.Fields.Add("T");
    lob.FieldTypes = {"T=text"};
    lob.IndexColumns = {"IX_T=T"};
    // IndexKinds holds entries both for the column T and for the index IX_T. Once T becomes clob
    // for Oracle, the index must leave both IndexKinds and IndexColumns.
    lob.IndexKinds = {"T=No", "IX_T=NON_UNIQUE"};
    mapper.MapInfo(lob, "PostgreSQL", "Oracle");
    EXPECT_EQ(lob.FieldTypes.Values("T"), "clob");
    EXPECT_FALSE(lob.IndexKinds.HasName("IX_T"));
    EXPECT_FALSE(lob.IndexColumns.HasName("IX_T"));
}
