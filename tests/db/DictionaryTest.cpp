// The dictionaries of both sides on real Access files and DBF folders, and
// the metadata rules on canned metadata rows.
#include "DBConnect.h"
#include "app/DBObjectFactory.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacMetaTable.h"
#include "dac/DacProvider.h"
#include "dac/DacQuery.h"
#include "dac/access/AccessClassInit.h"
#include "db/AccessDBDictionary.h"
#include "db/DBClassInit.h"
#include "db/DBFDBDictionary.h"
#include "db/DBFDBHelper.h"
#include "db/DacSqlExecutor.h"
#include "dbf/sql/DBFClassInit.h"
#include "parse/ParseClassInit.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace velmora;

// Registers the dictionary classes, the real Access and DBF providers and the parse classes these
// tests rely on.
extern "C" void VelmoraTestRegisterClasses() {
    UAccessDBClassInit();
    UDBFDBClassInit();
    RegisterAccessProvider();
    RegisterDBFProvider();
    RegisterParseClasses();
}

namespace {

// Linear search; the lists here are short.
bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Builds a path under the fixtures' access folder.
std::string Fixture(const std::string& relative) {
    return test::FixturesDir() + "/access/" + relative;
}

} // namespace

TEST(AccessDBDictionary, ListsUserTablesViewsAndDescribesNorthwind) {
    VELMORA_REQUIRE_FIXTURES();
    auto c = test::ConnectTo("Access", Fixture("real/nwind.mdb"));
    auto dict = TDBObjectFactory::NewDictionary(c.get());
    auto* d = dynamic_cast<TAccessDBDictionary*>(dict.get());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->HasSchemas());
    EXPECT_TRUE(d->GetSchemas().empty());
    EXPECT_EQ(d->GetDisplayName(), Fixture("real/nwind.mdb"));

    auto tables = d->GetTables("");
    // The nine tables are the user tables only; the next checks confirm that a non-ASCII name
    // appears and that MSys-prefixed system tables do not.
    EXPECT_EQ(tables.size(), 9u);
    EXPECT_TRUE(Contains(tables, "Order Details"));
    EXPECT_TRUE(Contains(tables, "Umsätze"));
    EXPECT_TRUE(std::none_of(tables.begin(), tables.end(), [](auto& t) { return t.rfind("MSys", 0) == 0; }));
    EXPECT_TRUE(Contains(d->GetViews(""), "Invoices"));

    // No "id" column: the key comes from the primary index.
    auto orders = d->GetTableInfo("", "Orders");
    EXPECT_EQ(orders->Fields[0], "OrderID");
    // Looking up "orderid" finds OrderID's type, so name lookups here ignore case.
    EXPECT_EQ(orders->FieldTypes.Values("orderid"), "counter");
    EXPECT_EQ(orders->FieldTypes.Values("ShipName"), "varchar(40)");
    EXPECT_EQ(orders->FieldTypes.Values("Freight"), "currency");
    EXPECT_EQ(orders->FieldTypes.Values("OrderDate"), "datetime");
    EXPECT_TRUE(orders->PrimaryKeyFields.BoolValue("OrderID"));
    EXPECT_FALSE(orders->PrimaryKeyFields.BoolValue("CustomerID"));
    EXPECT_EQ(orders->IndexKinds.Values("ShipName"), "No");
    EXPECT_EQ(orders->IndexKinds.Values("PrimaryKey"), "UNIQUE");
    // The primary index lists its column, which is how OrderID becomes the key without any column
    // called id.
    EXPECT_EQ(orders->IndexColumns.Values("PrimaryKey"), "OrderID");

    // A two-column primary index: unique but not a single-column one.
    auto details = d->GetTableInfo("", "Order Details");
    // Index columns are joined with commas in index order.
    EXPECT_EQ(details->IndexColumns.Values("PrimaryKey"), "OrderID,ProductID");
    // Only columns of single-column unique indexes count, so the two-column primary index gives
    // nothing while Orders gives OrderID.
    EXPECT_TRUE(d->GetUniqueIndexFields("", "Order Details").empty());
    EXPECT_TRUE(Contains(d->GetUniqueIndexFields("", "Orders"), "OrderID"));

    EXPECT_EQ(d->GetFieldNames("", "Order Details").size(), 5u);
    // An unknown table yields an empty list, not an error.
    EXPECT_TRUE(d->GetFieldNames("", "No Such Table").empty());
    EXPECT_EQ(d->GetDBFieldTypes("", "Order Details").Values("UnitPrice"), "currency");
    // Generated SQL brackets the table name, which keeps the space in "Order Details" valid.
    EXPECT_EQ(d->GetSelectAllSql("", "Order Details"), "select * from [Order Details]");
    EXPECT_EQ(d->GetCountSql("", "Orders"), "select count(1) from [Orders]");
}

TEST(AccessDBDictionary, TypesNullabilityAndIdGuess) {
    VELMORA_REQUIRE_FIXTURES();
    auto c = test::ConnectTo("Access", Fixture("generated/types.mdb"));
    TAccessDBDictionary d;
    d.SetConnection(c.get());
    auto info = d.GetTableInfo("", "AllTypes");
    // Types are spelled in lower case, with precision and scale or length in parentheses where the
    // column has them.
    EXPECT_EQ(info->FieldTypes.Values("C_NUMERIC"), "numeric(18,4)");
    EXPECT_EQ(info->FieldTypes.Values("C_TEXT_NC"), "varchar(100)");
    EXPECT_EQ(info->FieldTypes.Values("C_MEMO"), "longchar");
    EXPECT_EQ(info->FieldTypes.Values("C_BOOL"), "bit");
    // The boolean column is reported as not null, while the text column is not.
    EXPECT_TRUE(info->NotNullFields.BoolValue("C_BOOL"));
    EXPECT_FALSE(info->NotNullFields.BoolValue("C_TEXT"));
    EXPECT_TRUE(info->PrimaryKeyFields.BoolValue("ID"));
    // Exactly one key field, the ID column, is reported for this table.
    EXPECT_EQ(info->PrimaryKeyFields.Count(), 1u);
}

// Types as the DBF declares them; the keys are what the production index
// holds (a column named Id is no key without a tag over it).
TEST(DBFDBDictionary, DescribesFolderWithItsOwnTypesAndTags) {
    // Each run gets a new empty folder opened in dBASE IV format, so the two tables below are the
    // only ones in it.
    std::string dir = test::MakeTempDir();
    auto c = test::ConnectTo("DBF", dir, "dfdBaseIV");
    TDacSqlExecutor exec;
    exec.SetConnection(c.get());
    // The primary key constraint is what produces the index tag that makes Id a key.
    exec.Execute("create table ORDERS (Id numeric(10,0), NAME char(20), PRICE numeric(12,2), CONSTRAINT pk "
                 "PRIMARY KEY(Id))");
    exec.Execute("create table NOTES (ID numeric(5,0), TXT memo)");

    auto dict = TDBObjectFactory::NewDictionary(c.get());
    auto* d = dynamic_cast<TDBFDBDictionary*>(dict.get());
    ASSERT_NE(d, nullptr);
    auto tables = d->GetTables("");
    EXPECT_TRUE(Contains(tables, "ORDERS"));
    EXPECT_TRUE(Contains(tables, "NOTES"));
    EXPECT_TRUE(d->GetViews("").empty());
    EXPECT_TRUE(d->GetSchemas().empty());

    auto info = d->GetTableInfo("", "ORDERS");
    // Field names keep the case they were created with, while types come back capitalised as the
    // DBF declares them.
    EXPECT_EQ(info->Fields.Lines(), (std::vector<std::string>{"Id", "NAME", "PRICE"}));
    EXPECT_EQ(info->FieldTypes.Values("Id"), "Numeric(10,0)");
    EXPECT_EQ(info->FieldTypes.Values("NAME"), "Char(20)");
    EXPECT_EQ(info->FieldTypes.Values("PRICE"), "Numeric(12,2)");
    // The key is matched as "ID" though the field is "Id", so this lookup ignores case.
    EXPECT_TRUE(info->PrimaryKeyFields.BoolValue("ID"));
    ASSERT_EQ(info->IndexColumns.Count(), 1u);
    // Only the tag's prefix is checked, so the full tag name may differ from "pk".
    EXPECT_TRUE(StartsText("pk", info->IndexColumns.Names(0))) << info->IndexColumns.Names(0);
    EXPECT_EQ(info->IndexColumns.ValueFromIndex(0), "Id");
    auto notes = d->GetTableInfo("", "NOTES");
    EXPECT_EQ(notes->FieldTypes.Values("TXT"), "Memo");
    // NOTES has an ID column but no tag over it, so no key is reported.
    EXPECT_FALSE(notes->PrimaryKeyFields.BoolValue("ID"));
    EXPECT_TRUE(notes->IndexColumns.Empty());
    EXPECT_EQ(d->GetUniqueIndexFields("", "ORDERS"), (std::vector<std::string>{"Id"}));
    EXPECT_TRUE(d->GetUniqueIndexFields("", "NOTES").empty());
}

// ---------------------------------------------------------------- canned metadata

namespace {

// A provider whose metadata requests answer the rows a test put in.
std::map<std::string, TDacMetaTable>& CannedMeta() {
    // One function-local map is shared by every connection of the Canned provider; SetUp clears it
    // so each test starts with no rows.
    static std::map<std::string, TDacMetaTable> meta;
    return meta;
}

class TCannedConnection : public TDacProviderConnection {
public:
    // A kind with no canned rows answers an empty metadata table of that kind.
    TDacMetaTable GetMetaData(const std::string& kind, const TDacOptions&) override {
        auto it = CannedMeta().find(kind);
        return it == CannedMeta().end() ? DacMeta::NewMetaTable(kind) : it->second;
    }
};

class TCannedProvider : public TDacProvider {
public:
    std::string GetProviderName() const override { return "Canned"; }
    std::unique_ptr<TDacProviderConnection> CreateConnection() override {
        return std::make_unique<TCannedConnection>();
    }
};

// Short builders that keep the canned rows readable.
TDacValue T(const std::string& s) {
    return TDacValue::FromText(s);
}
TDacValue I(int v) {
    return TDacValue::FromInt(v);
}

class CannedMetaData : public testing::Test {
protected:
    void SetUp() override {
        // Registers the DBF helper under the Canned helper class name, so a lookup by that name
        // resolves to it.
        TDacProviders::Register<TCannedProvider>("Canned");
        TRttiUtil::RegisterType<TDBFDBHelper>("UCannedDBHelper.TCannedDBHelper");
        CannedMeta().clear();
        Conn.SetProviderName("Canned");
        Conn.Connect();
        Dict.SetConnection(&Conn);
    }
    void Column(const std::string& name, const std::string& type, TDacValue length, int nullable = 1) {
        // Adds one row to the shared Columns table, creating that table on first use. The values
        // hold table T, the column name, position 1, the type, the length and the nullable flag.
        auto& t = CannedMeta().try_emplace("Columns", DacMeta::NewMetaTable("Columns")).first->second;
        t.AddRow({T(""), T(""), T("T"), T(name), I(1), T(type), length, TDacValue(), TDacValue(), I(nullable),
                  TDacValue()});
    }
    void Special(const std::string& name, int position) {
        auto& t =
            CannedMeta().try_emplace("SpecialColumns", DacMeta::NewMetaTable("SpecialColumns")).first->second;
        // A SpecialColumns row names a key column of T at the given position.
        t.AddRow({T(""), T(""), T("T"), T(name), I(position)});
    }
    // Writes one Indexes row with the unique flag and one IndexColumns row per column, in the
    // order given.
    void Index(const std::string& index, bool unique, const std::vector<std::string>& columns) {
        auto& ix = CannedMeta().try_emplace("Indexes", DacMeta::NewMetaTable("Indexes")).first->second;
        ix.AddRow({T(""), T(""), T("T"), T(""), T(""), T(index), I(unique ? 1 : 0)});
        auto& ic =
            CannedMeta().try_emplace("IndexColumns", DacMeta::NewMetaTable("IndexColumns")).first->second;
        for (const auto& c : columns)
            ic.AddRow({T(""), T(""), T("T"), T(""), T(""), T(index), T(c), I(1), T("ASC")});
    }

    TDacConnection Conn;
    TAccessDBDictionary Dict;
};

} // namespace

// Every column of the primary index is a key column (a key marked in part
// would refuse rows once the table made from it keeps its keys unique); an
// "id" column is the key only of a table without a primary index.
TEST_F(CannedMetaData, KeyFromSpecialColumnsTakesEveryColumnOfThePrimaryIndex) {
    const char* names[] = {"A", "B", "C"};
    // Both runs give A and B special rows, at positions 3 and 1 and then at 1 and 2, so position
    // order does not decide which columns are keys; C has no special row.
    for (const std::vector<int>& positions : {std::vector<int>{3, 1, 2}, std::vector<int>{1, 2, 3}}) {
        CannedMeta().clear();
        for (size_t i = 0; i < 3; ++i) {
            Column(names[i], "INTEGER", TDacValue());
            if (i < 2) Special(names[i], positions[i]);
        }
        auto info = Dict.GetTableInfo("", "T");
        EXPECT_TRUE(info->PrimaryKeyFields.BoolValue("A"));
        EXPECT_TRUE(info->PrimaryKeyFields.BoolValue("B"));
        EXPECT_FALSE(info->PrimaryKeyFields.BoolValue("C"));
    }
    CannedMeta().clear();
    Column("ID", "INTEGER", TDacValue());
    Column("Name", "VARCHAR", I(20));
    // With a special column present, the ID column is not guessed as the key.
    Special("Name", 1);
    auto info = Dict.GetTableInfo("", "T");
    EXPECT_FALSE(info->PrimaryKeyFields.BoolValue("ID"));
    EXPECT_TRUE(info->PrimaryKeyFields.BoolValue("Name"));
    CannedMeta().clear();
    Column("ID", "INTEGER", TDacValue());
    Column("Name", "VARCHAR", I(20));
    // With no special columns, the column named ID is taken as the key.
    info = Dict.GetTableInfo("", "T");
    EXPECT_TRUE(info->PrimaryKeyFields.BoolValue("ID"));
    EXPECT_FALSE(info->PrimaryKeyFields.BoolValue("Name"));
}

TEST_F(CannedMetaData, TypeTextsNullabilityAndUniqueIndexColumns) {
    // A length of -1 becomes varchar(MAX) in the table info, while GetDBFieldTypes keeps the raw
    // varchar(-1).
    Column("V", "VARCHAR", I(-1));
    // A nullable flag of 0 makes N a not-null field.
    Column("N", "NVARCHAR2", I(30), 0);
    Column("C", "CHAR", I(5));
    auto info = Dict.GetTableInfo("", "T");
    EXPECT_EQ(info->FieldTypes.Values("V"), "varchar(MAX)");
    EXPECT_EQ(info->FieldTypes.Values("N"), "nvarchar2(30)");
    EXPECT_EQ(info->FieldTypes.Values("C"), "char(5)");
    EXPECT_FALSE(info->NotNullFields.BoolValue("V"));
    EXPECT_TRUE(info->NotNullFields.BoolValue("N"));
    auto types = Dict.GetDBFieldTypes("", "T");
    EXPECT_EQ(types.Values("V"), "varchar(-1)");
    EXPECT_EQ(types.Values("N"), "nvarchar2"); // the other rule knows no varchar2 lengths

    Index("AB", true, {"A", "B"});
    Index("UC", true, {"C"});
    Index("ND", false, {"D"});
    // AB is unique but spans two columns and ND is not unique, so only C qualifies.
    EXPECT_EQ(Dict.GetUniqueIndexFields("", "T"), (std::vector<std::string>{"C"}));
    info = Dict.GetTableInfo("", "T");
    EXPECT_EQ(info->IndexColumns.Values("AB"), "A,B");
    EXPECT_EQ(info->IndexKinds.Values("AB"), "UNIQUE");
    // A unique flag of 0 is reported as NON_UNIQUE.
    EXPECT_EQ(info->IndexKinds.Values("ND"), "NON_UNIQUE");
}
