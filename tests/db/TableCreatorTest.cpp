// CREATE TABLE and index text, name cleaning and checks, and DBF tables
// created through the gateway from real Access tables.
#include "DBConnect.h"
#include "dac/DacConnection.h"
#include "dac/DacMetaData.h"
#include "db/AccessDBDictionary.h"
#include "db/AccessTableCreator.h"
#include "db/CreateDestTableCommand.h"
#include "db/DBFDBDictionary.h"
#include "db/DBFTableCreator.h"
#include "db/DacSqlExecutor.h"
#include "db/DefaultFieldType.h"
#include "db/TableCreateHelper.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

TTableInfo Orders() {
    TTableInfo info("", "ORDERS");
    info.Fields = {"ID", "NAME"};
    info.FieldTypes = {"ID=Varchar(254)", "NAME=Varchar(254)"};
    info.PrimaryKeyFields.SetBool("ID", true);
    return info;
}

} // namespace

TEST(TableCreator, BuildsTheCreateStatementAndKeyRules) {
    TDBFTableCreator creator;
    creator.SetDBFFormat("dfdBaseIII"); // no index file: the key is kept whatever its type
    TTableInfo info = Orders();
    creator.SetTableInfo(&info);
    creator.Build();
    EXPECT_EQ(
        creator.CreateSql(),
        "create table ORDERS (\r\nID Varchar(254) not null ,\r\nNAME Varchar(254),\r\nCONSTRAINT pk_ORDERS "
        "PRIMARY KEY(ID)\r\n)");

    // No key, no unique index: no constraint and no "not null".
    info.PrimaryKeyFields.Clear();
    info.NotNullFields.SetBool("NAME", true); // the source's flags are not used
    creator.Build();
    EXPECT_EQ(creator.CreateSql(), "create table ORDERS (\r\nID Varchar(254),\r\nNAME Varchar(254)\r\n)");

    // Two key columns; a unique index on a key column is not emitted, one over
    // two columns is and does not make them not null.
    TAccessTableCreator access;
    TTableInfo two("", "Order Details");
    two.Fields = {"A", "B", "C"};
    two.FieldTypes = {"A=Integer", "B=Integer", "C=Date/Time"};
    two.PrimaryKeyFields = {"A=True", "B=-1"};
    two.IndexColumns = {"UA=A", "UBC=B,C", "IX C=C", "IX C2=C"};
    two.IndexKinds = {"UA=UNIQUE", "UBC=UNIQUE", "IX C=NON_UNIQUE", "IX C2=NON_UNIQUE"};
    access.SetTableInfo(&two);
    access.Build();
    EXPECT_EQ(access.CreateSql(),
              "create table [Order Details] (\r\n[A] Integer not null ,\r\n[B] Integer not null "
              ",\r\n[C] DateTime,\r\nCONSTRAINT pk_OrderDetails PRIMARY KEY([A],[B])\r\n)");
    ASSERT_EQ(access.IndexStatements().size(), 2u);
    EXPECT_EQ(access.IndexStatements()[0], "create index IXC on [Order Details] ([C])");
    // "IX C2" cleans to "IXC2", distinct already; two names cleaning alike get a number.
    two.IndexColumns = {"IX Code=C", "IXCode=C"};
    two.IndexKinds = {"IX Code=NON_UNIQUE", "IXCode=UNIQUE"};
    access.Build();
    ASSERT_EQ(access.IndexStatements().size(), 2u);
    EXPECT_EQ(access.IndexStatements()[0], "create index IXCode on [Order Details] ([C])");
    EXPECT_TRUE(access.IndexStatements()[1].rfind("create unique index IXC_", 0) == 0)
        << access.IndexStatements()[0] << " / " << access.IndexStatements()[1];
}

TEST(TableCreator, CleansAndChecksNames) {
    TDBFTableCreator creator;
    EXPECT_EQ(creator.CleanFieldName("Unit Price ($)"), "Unit_Price_");
    EXPECT_EQ(creator.CleanFieldName("a<br/>b"), "a_b");
    EXPECT_EQ(creator.CleanFieldName(std::string(70, 'x')).size(), 64u);
    EXPECT_EQ(creator.CleanTableName("[Order Details]"), "Order_Details");
    EXPECT_EQ(creator.CheckTableName("Order Details"), "Table Name can not contain char \"    \".");
    EXPECT_EQ(creator.CheckFieldName("a(b)-c"), "Field Name can not contain char \" ( ) -  \".");
    EXPECT_EQ(creator.CheckIndexName(std::string(65, 'i')), "Index Name length can not > 64.");
    EXPECT_EQ(creator.CheckFieldName("Price"), "");
    // The names tables are created under.
    EXPECT_EQ(creator.CreatedTableName("Order Details"), "Order_Details");
    EXPECT_EQ(creator.CreatedTableName("Table"), "Table_");
    EXPECT_EQ(creator.CreatedTableName("1997 Sales & Costs"), "F1997_Sales___Costs");
    EXPECT_EQ(creator.CreatedTableName("Umsätze"), "Umsätze");
}

TEST(DBFTableCreator, TypedTablesWithNamesTheFlavourHolds) {
    VELMORA_REQUIRE_FIXTURES();
    auto access = test::ConnectTo("Access", test::FixturesDir() + "/access/generated/types.mdb");
    TAccessDBDictionary source;
    source.SetConnection(access.get());

    for (const char* format : {"dfdBaseIV", "dfdBaseVII", "dfVisualFoxPro"}) {
        std::string dir = test::MakeTempDir();
        auto dbf = test::ConnectTo("DBF", dir, format);
        TDacSqlExecutor exec;
        exec.SetConnection(dbf.get());
        TCreateDestTableCommand cmd(&source, &exec, "DBF");
        std::string table =
            cmd.CreateFromSource("Access", "", "Order Details 2", "", "DBF", "Order Details 2");
        EXPECT_EQ(table, "Order_Details_2");
        EXPECT_TRUE(std::filesystem::exists(dir + "/Order_Details_2.DBF"));

        TDBFDBDictionary dest;
        dest.SetConnection(dbf.get());
        auto created = dest.GetTableInfo("", table);
        // The description the command kept names exactly what the file holds.
        EXPECT_EQ(created->Fields, cmd.CreatedTableInfo()->Fields) << format;
        TStringList names = cmd.FieldNameMap();
        bool dBase7 = std::string(format) == "dfdBaseVII";
        EXPECT_EQ(names.Values("Unit Price ($)"), dBase7 ? "Unit_Price_" : "Unit_Price");
        EXPECT_EQ(names.Values("CustomerName1"), dBase7 ? "CustomerName1" : "CustomerNa");
        EXPECT_EQ(names.Values("CustomerName2"), dBase7 ? "CustomerName2" : "Customer_1");
        EXPECT_EQ(names.Values("Order"), "Order_1"); // an SQL word is never a column name
        EXPECT_EQ(names.Values("Größe"), "Größe");
        EXPECT_EQ(names.Values("#Hash & Amp"), "Hash___Amp");
        EXPECT_EQ(created->FieldTypes.Values(names.Values("Unit Price ($)")),
                  std::string(format) == "dfVisualFoxPro" ? "Currency" : "Numeric(20,4)");

        // What some values lose: the time of day where only dates are held,
        // and text beyond 254 characters.
        cmd.CreateFromSource("Access", "", "AllTypes", "", "DBF", "AllTypes");
        EXPECT_EQ(cmd.NarrowedColumns().Values("C_DATE"),
                  std::string(format) == "dfdBaseIV" ? "the time of day is dropped" : "");
        EXPECT_EQ(cmd.NarrowedColumns().Values("C_TEXT"), "text longer than 254 characters is cut");
        EXPECT_EQ(cmd.NarrowedColumns().Values("C_TEXT_NC"), "");

        EXPECT_EQ(cmd.CreateFromSource("Access", "", "Übersicht-Daten", "", "DBF", "Übersicht-Daten"),
                  "Übersicht_Daten");
        EXPECT_EQ(cmd.FieldNameMap().Values("Preis €"), "Preis__");
        EXPECT_EQ(dest.GetTableInfo("", "Übersicht_Daten")->Fields,
                  TStringList(std::vector<std::string>{"Nr", "Bezeichnun" + std::string(dBase7 ? "g" : ""),
                                                       "Preis__"}));
    }
}

// Column names of DBF tables hold letters of the code page, digits and "_"
// only, start with a letter, and stay distinct.
TEST(DBFTableCreator, ColumnNamesOfLettersDigitsAndUnderscores) {
    std::string dir = test::MakeTempDir();
    auto dbf = test::ConnectTo("DBF", dir, "dfdBaseVII");
    TDacSqlExecutor exec;
    exec.SetConnection(dbf.get());
    TDBFTableCreator creator;
    creator.SetSqlExecutor(&exec);
    const struct {
        const char* Source;
        const char* Created;
    } cases[] = {
        {"Preis €", "Preis__"},           // the euro sign is in code page 1252, but no letter
        {"Größe", "Größe"},               // letters of the code page stay
        {"Мир", "F____"},                 // letters code page 1252 cannot hold
        {"1st Quarter", "F_1st_Quarter"}, // not starting with a letter
        {"_id", "F__id"},
        {"Temp°C", "Temp_C"},
        {"Preis £", "Preis___1"}, // the same as the first one once cleaned
        {"Preis__", "Preis___2"},
    };
    TTableInfo info("", "NAMES");
    for (const auto& c : cases)
        info.Fields.Add(c.Source);
    creator.SetTableInfo(&info);
    ASSERT_TRUE(creator.BuildAndCreateAll()) << creator.CreateSql();
    TDBFDBDictionary dest;
    dest.SetConnection(dbf.get());
    auto created = dest.GetTableInfo("", "NAMES");
    ASSERT_EQ(created->Fields.Count(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(creator.FieldNameMap().Values(cases[i].Source), cases[i].Created) << cases[i].Source;
        EXPECT_EQ(created->Fields[i], cases[i].Created);
    }
}

TEST(DBFTableCreator, IndexStatementsTheGatewayTakes) {
    std::string dir = test::MakeTempDir();
    auto dbf = test::ConnectTo("DBF", dir, "dfFoxPro2");
    TDacSqlExecutor exec;
    exec.SetConnection(dbf.get());
    TDBFTableCreator creator;
    creator.SetSqlExecutor(&exec);
    TTableInfo info("", "T");
    info.Fields = {"CODE", "NOTE", "LONGTEXT", "A", "B"};
    info.FieldTypes = {"CODE=Char(10)", "NOTE=Memo", "LONGTEXT=Char(250)", "A=Numeric(5,0)",
                       "B=Numeric(5,0)"};
    info.IndexColumns = {"ByCode=CODE", "ByNote=NOTE", "ByLong=LONGTEXT", "ByAB=A,B", "CustomerCode=B"};
    info.IndexKinds = {"ByCode=UNIQUE", "ByNote=NON_UNIQUE", "ByLong=NON_UNIQUE", "ByAB=NON_UNIQUE",
                       "CustomerCode=NON_UNIQUE"};
    info.PrimaryKeyFields = {"A=True"};
    creator.SetTableInfo(&info);
    EXPECT_TRUE(creator.BuildAndCreateAll());
    EXPECT_NE(creator.CreateSql().find("PRIMARY KEY(A)"), std::string::npos) << creator.CreateSql();
    // Memo, over-long and multi-column indexes are left out; tags hold 10 characters.
    EXPECT_EQ(creator.IndexStatements(),
              (std::vector<std::string>{"CREATE INDEX ByCode ON T CODE", "CREATE INDEX CustomerCo ON T B"}));
    EXPECT_TRUE(std::filesystem::exists(dir + "/T.CDX"));
}

// A key over several columns is one tag joining them when the flavour can
// join them within its key length; otherwise its first column is the key.
TEST(DBFTableCreator, KeysOfSeveralColumns) {
    struct Case {
        const char* Format;
        std::vector<std::string> Types; // of A and B, both key columns
        const char* Key;
    } cases[] = {
        {"dfFoxPro2", {"A=Numeric(5,0)", "B=Char(10)"}, "PRIMARY KEY(A,B)"},
        {"dfdBaseVII", {"A=Integer", "B=Date"}, "PRIMARY KEY(A,B)"},
        {"dfdBaseIV", {"A=Char(60)", "B=Char(60)"}, "PRIMARY KEY(A)"},     // 120 bytes, MDX keys hold 100
        {"dfVisualFoxPro", {"A=Char(8)", "B=DateTime"}, "PRIMARY KEY(A)"}, // no joined text for a date-time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        std::string dir = test::MakeTempDir();
        auto dbf = test::ConnectTo("DBF", dir, c.Format);
        TDacSqlExecutor exec;
        exec.SetConnection(dbf.get());
        TDBFTableCreator creator;
        creator.SetSqlExecutor(&exec);
        TTableInfo info("", "T");
        info.Fields = {"A", "B"};
        info.FieldTypes = TStringList(c.Types);
        info.PrimaryKeyFields = {"A=True", "B=True"};
        creator.SetTableInfo(&info);
        ASSERT_TRUE(creator.BuildAndCreateAll());
        EXPECT_NE(creator.CreateSql().find(c.Key), std::string::npos) << creator.CreateSql();
        // The gateway made that key: one tag over the key's columns.
        TDacMetaData md(dbf.get());
        md.SetMetaDataKind("IndexColumns");
        md.Open();
        std::string columns;
        for (; !md.Eof(); md.Next())
            columns += md.FieldByName("COLUMN_NAME").AsString();
        md.Close();
        EXPECT_EQ("PRIMARY KEY(" + std::string(columns == "AB" ? "A,B" : columns) + ")", c.Key);
    }
}

TEST(DBFTableCreator, ConfiguredDefaultTypeAppliesToEveryColumn) {
    VELMORA_REQUIRE_FIXTURES();
    std::string folder = AppDataFolder("Velmora");
    std::filesystem::create_directories(folder);
    test::WriteFileBytes(folder + "config.ini", "[DBImport]\nDefaultFieldType=Memo\n");
    ReloadConfiguredDefaultFieldType();
    auto access = test::ConnectTo("Access", test::FixturesDir() + "/access/real/nwind.mdb");
    TAccessDBDictionary source;
    source.SetConnection(access.get());
    std::string dir = test::MakeTempDir();
    auto dbf = test::ConnectTo("DBF", dir, "dfdBaseIII");
    TDacSqlExecutor exec;
    exec.SetConnection(dbf.get());
    TCreateDestTableCommand cmd(&source, &exec, "DBF");
    std::string table = cmd.CreateFromSource("Access", "", "Shippers", "", "DBF", "Shippers");
    std::filesystem::remove(folder + "config.ini");
    ReloadConfiguredDefaultFieldType();

    TDBFDBDictionary dest;
    dest.SetConnection(dbf.get());
    auto created = dest.GetTableInfo("", table);
    ASSERT_EQ(created->Fields.Count(), 3u);
    for (const auto& f : created->Fields)
        EXPECT_EQ(created->FieldTypes.Values(f), "Memo") << f;
}

TEST(TableCreateHelper, FieldListsForTheDialog) {
    TTableCreateHelper helper;
    helper.FieldNames = {"A", "", "A", "A"};
    EXPECT_EQ(helper.FieldList("Char(254)"),
              (TStringList{"A=Char(254)", "Field_1=Char(254)", "A_2=Char(254)", "A_3=Char(254)"}));
    helper.MapQueryFields(TStringList{"N=ftInteger", "D=ftDateTime"}, "DBF", "dfdBaseVII");
    EXPECT_EQ(helper.FieldList("Char(254)"), (TStringList{"N=Int", "D=Timestamp"}));
}

TEST(CreateDestTableCommand, FieldListTablesAndReadOnlyAccess) {
    VELMORA_REQUIRE_FIXTURES();
    auto access = test::ConnectTo("Access", test::FixturesDir() + "/access/real/nwind.mdb");
    TAccessDBDictionary source;
    source.SetConnection(access.get());
    std::string dir = test::MakeTempDir();
    auto dbf = test::ConnectTo("DBF", dir, "dfdBaseVII");
    TDacSqlExecutor exec;
    exec.SetConnection(dbf.get());

    // A query's columns: every column of the default type, names the flavour holds.
    TCreateDestTableCommand cmd(&source, &exec, "DBF");
    EXPECT_EQ(cmd.CreateFromFieldList("", "Sales by Year", TStringList{"Unit Price ($)=x", "Order", "Year"}),
              "Sales_by_Year");
    TStringList names = cmd.FieldNameMap();
    EXPECT_EQ(names, (TStringList{"Unit Price ($)=Unit_Price_", "Order=Order_1", "Year=Year"}));
    TDBFDBDictionary dest;
    dest.SetConnection(dbf.get());
    EXPECT_EQ(dest.GetTableInfo("", "Sales_by_Year")->FieldTypes.Values("Year"), "Char(254)");

    // A saved query (a view) describes its columns as well.
    EXPECT_EQ(cmd.CreateFromSource("Access", "", "Quarterly Orders", "", "DBF", "Quarterly Orders"),
              "Quarterly_Orders");
    EXPECT_EQ(
        dest.GetTableInfo("", "Quarterly_Orders")->FieldTypes,
        (TStringList{"CustomerID=Char(5)", "CompanyName=Char(40)", "City=Char(15)", "Country=Char(15)"}));

    // A source table that is not there.
    try {
        cmd.CreateFromSource("Access", "", "No Such Table", "", "DBF", "No Such Table");
        ADD_FAILURE() << "created a table from nothing";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Source table No Such Table has no columns or does not exist");
    }

    // The Access side reads files only: creating there fails with the provider's message.
    TDacSqlExecutor accessExec;
    accessExec.SetConnection(access.get());
    TCreateDestTableCommand toAccess(&source, &accessExec, "Access");
    try {
        toAccess.CreateFromFieldList("", "New Table", TStringList{"A"});
        ADD_FAILURE() << "created a table in an Access file";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
}
