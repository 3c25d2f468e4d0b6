/*
 * Checks the name helpers. CanonicalDBType reduces a free-form database name to a canonical type,
 * and ProviderNameOf and the class-name builders map that type to provider names and
 * "U<name>.T<name>" class names. TConvertTypeInfo splits a conversion type into its parts or reads
 * one from a session file.
 */
#include "core/DBNames.h"
#include "app/ConvertTypeInfo.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace velmora;

// Matching ignores case, as the three DBF spellings show, and types are tried in a fixed order:
// "Postgres over dbf" gives Postgres although it also contains dbf. An empty name gives an empty
// type.
TEST(DBNames, CanonicalTypeIsAnOrderedSubstringTest) {
    struct {
        const char* Name;
        const char* Canonical;
    } cases[] = {
        {"Dbf", "DBF"},
        {"DBF", "DBF"},
        {"my dBase dbf files", "DBF"},
        {"PostgreSQL", "Postgres"},
        {"Postgres over dbf", "Postgres"},
        {"Microsoft SQL Server", "MsSql"},
        {"MySQL", "Mysql"},
        {"SQLite", "Sqlite"},
        {"Access", "Access"},
        {"DB2", "DB2"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanonicalDBType(c.Name), c.Canonical) << c.Name;
}

TEST(DBNames, ProviderAndClassNames) {
    EXPECT_EQ(ProviderNameOf("MsSql"), "SQL Server");
    EXPECT_EQ(ProviderNameOf("Mysql"), "MySQL");
    EXPECT_EQ(ProviderNameOf("Postgres"), "PostgreSQL");
    EXPECT_EQ(ProviderNameOf("Sqlite"), "SQLite");
    EXPECT_EQ(ProviderNameOf("DBF"), "DBF");
    EXPECT_EQ(ProviderNameOf("Access"), "Access");
    // The database part goes through the canonical type, so "Dbf" becomes "DBF" in the class name
    // while "Access" stays as written.
    EXPECT_EQ(DBClassName("Dbf", "DBDictionary"), "UDBFDBDictionary.TDBFDBDictionary");
    EXPECT_EQ(DBClassName("Access", "Writer"), "UAccessWriter.TAccessWriter");
    EXPECT_EQ(SessionClassName("TableDestOptions"), "UTableDestOptions.TTableDestOptions");
}

TEST(ConvertTypeInfo, KindsFromNamesAndFiles) {
    auto k = TConvertTypeInfo::FromConvertType("TableSetToTable");
    EXPECT_EQ(k.SourceType, "TableSet");
    EXPECT_EQ(k.DestType, "Table");
    EXPECT_TRUE(k.IsNTo1());
    EXPECT_FALSE(k.Is1To1());
    EXPECT_FALSE(k.IsNToN());
    // Table to TableSet fits none of the three shapes, so every shape test is false.
    auto odd = TConvertTypeInfo::FromConvertType("TableToTableSet");
    EXPECT_FALSE(odd.Is1To1() || odd.IsNTo1() || odd.IsNToN());
    EXPECT_EQ(ItemTypeOf("TableSet"), "Table");
    EXPECT_EQ(ItemTypeOf("Table"), "");

    std::string dir = test::MakeTempDir();
    // The file has both a [Convert] and a [Load] section, and the result comes from [Load].
    test::WriteFileBytes(dir + "/both.uld",
                         "[Convert]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                         "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                         "DestType=TableSet\nSourceStoreType=\n");
    auto fromFile = TConvertTypeInfo::FromSessionFile(dir + "/both.uld");
    ASSERT_TRUE(fromFile.has_value());
    EXPECT_EQ(fromFile->ConvertType, "TableSetToTableSet");
    EXPECT_EQ(fromFile->DescribeTypes(),
              "ConvertType: TableSetToTableSet, SourceType: TableSet, DestType: TableSet, SourceStoreType: ");
    // A file without a [Load] section, or whose [Load] section holds only SourceType, gives no
    // value.
    test::WriteFileBytes(dir + "/none.uld", "[Other]\nSourceType=Table\n");
    EXPECT_FALSE(TConvertTypeInfo::FromSessionFile(dir + "/none.uld").has_value());
    test::WriteFileBytes(dir + "/half.uld", "[Load]\nSourceType=Table\n");
    EXPECT_FALSE(TConvertTypeInfo::FromSessionFile(dir + "/half.uld").has_value());
}
