// The dialog roads of table creation, with a dialog that accepts what it is
// given and creates the table through the creator, as the real one does on OK.
#include "db/CreateTableCommand.h"
#include "app/DBObjectFactory.h"
#include "dac/DacConnection.h"
#include "db/AccessDBDictionary.h"
#include "db/CreateTableDialog.h"
#include "db/TableCreator.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

class TAcceptingDialog : public TCreateTableDialog {
public:
    static inline TStringList LastFields;
    static inline std::string LastTableName;

    void SetCreator(TTableCreator* creator) override { FCreator = creator; }
    void SetDictionary(TDBDictionary*) override {}
    void SelectSchema(const std::string& schema) override { FInfo.Schema = schema; }
    void SetTableName(const std::string& name) override { FInfo.TableName = FCreator->CleanTableName(name); }
    std::string GetTableName() const override { return FInfo.TableName; }
    void SetFieldList(const TStringList& fields) override {
        LastFields = fields;
        for (size_t i = 0; i < fields.Count(); ++i) {
            FInfo.Fields.Add(fields.Names(i));
            FInfo.FieldTypes.SetValue(fields.Names(i), fields.ValueFromIndex(i));
        }
    }
    void LoadTableInfo(const TTableInfo& info) override { FInfo = info; }
    bool ShowModal() override {
        LastTableName = FInfo.TableName;
        if (FInfo.Fields.Empty()) return false; // the user cancels an empty form
        FCreator->SetTableInfo(&FInfo);
        FCreated = FCreator->BuildAndCreateAll();
        return FCreated;
    }
    bool Created() const override { return FCreated; }

private:
    TTableCreator* FCreator = nullptr;
    TTableInfo FInfo;
    bool FCreated = false;
};

} // namespace

TEST(DestTableCreator, TableQueryAndNewTableRoads) {
    VELMORA_REQUIRE_FIXTURES();
    TRttiUtil::RegisterType<TAcceptingDialog>(CreateTableDialogClass);
    TDacConnection access;
    access.SetProviderName("Access");
    access.SetDatabase(test::FixturesDir() + "/access/real/nwind.mdb");
    access.Connect();
    TAccessDBDictionary source;
    source.SetConnection(&access);

    std::string dir = test::MakeTempDir();
    TDBObjectFactory dest("Dbf");
    dest.GetConnection()->SetDatabase(dir);
    dest.GetConnection()->SpecificOptions().SetValue("DBFFormat", "dfVisualFoxPro");
    dest.GetConnection()->Connect();

    // A table source: the mapped description, typed for the flavour.
    TDestTableCreator table(&dest, "DBF", "");
    table.SetSource({TDestTableSource::skTable, "Access", "", "Order Details", &source, {}, {}});
    EXPECT_TRUE(table.Execute());
    EXPECT_EQ(table.GetCreatedTableName(), "Order_Details");
    EXPECT_TRUE(std::filesystem::exists(dir + "/Order_Details.DBF"));

    // A query source: its field kinds, typed for the flavour.
    TDestTableCreator query(&dest, "DBF", "");
    query.SetSource({TDestTableSource::skQuery,
                     "Access",
                     "",
                     "Sales Totals",
                     &source,
                     TStringList{"Total=ftFloat", "Day=ftDateTime", "Name=ftWideString"},
                     {}});
    EXPECT_TRUE(query.Execute());
    EXPECT_EQ(TAcceptingDialog::LastFields, (TStringList{"Total=Double", "Day=DateTime", "Name=Char(254)"}));
    EXPECT_EQ(query.GetCreatedTableName(), "Sales_Totals");

    // Another source: its column names with the default type.
    TDestTableCreator other(&dest, "DBF", "");
    other.SetSource(
        {TDestTableSource::skOther, "Access", "", "list", &source, {}, TStringList{"A", "", "A"}});
    EXPECT_TRUE(other.Execute());
    EXPECT_EQ(TAcceptingDialog::LastFields,
              (TStringList{"A=Char(254)", "Field_1=Char(254)", "A_2=Char(254)"}));

    // The browser's new table starts empty; cancelling creates nothing.
    TNewTableCreator fresh(&dest);
    EXPECT_FALSE(fresh.Execute());
    EXPECT_EQ(fresh.GetCreatedTableName(), "");
    EXPECT_EQ(TAcceptingDialog::LastTableName, "");
}
