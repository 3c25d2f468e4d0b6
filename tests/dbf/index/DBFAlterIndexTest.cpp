// Altering a keyed table keeps its index: the tags of surviving columns are
// rebuilt for the new record layout, and the tag of a dropped column goes.
#include "IndexTestUtil.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

class AlterIndexTest : public DbfTest {};

} // namespace

TEST_F(AlterIndexTest, AlterKeepsTheTagsOfSurvivingColumns) {
    for (TDBFFormat f : {dfdBaseVII, dfdBaseIV, dfVisualFoxPro, dfFoxPro2}) {
        SCOPED_TRACE(DBFFormatName(f));
        std::string name = "A" + std::to_string(f);
        TTableMembers m = KeyedTable("ID", "CHAR", 10, "PK_T");
        m.Add("NAME", "CHAR", 8);
        auto t = Create(f, name, m);
        for (const char* id : {"b", "a", "c"})
            t->InsertRecord({Text(id), Text(std::string("n") + id)});
        t->Commit();

        TTableMembers add;
        add.Add("Z", "CHAR", 5);
        t->AlterTableAddField(add);
        ASSERT_NE(t->IndexFile(), nullptr);
        EXPECT_EQ(t->IndexFile()->GetIndexName(0), "PK_T");
        EXPECT_TRUE(t->GetFieldIsKey(0));
        t->InsertRecord({Text("d"), Text("nd"), Text("z")});
        t->Commit();
        auto walk = Walk(Tree(*t), 0);
        ASSERT_EQ(walk.size(), 4u);
        EXPECT_EQ(walk.front().second, 2u); // "a" is record 2
        EXPECT_EQ(walk.back().second, 4u);  // "d" was appended after the alter

        TTableMembers change;
        change.Add("NAME", "CHAR", 12);
        t->AlterTableAlterField(change);
        ASSERT_NE(t->IndexFile(), nullptr);
        EXPECT_EQ(Walk(Tree(*t), 0).size(), 4u);
        t->Close();

        auto r = OpenDBFTable(Dir, name);
        ASSERT_NE(r->IndexFile(), nullptr);
        EXPECT_EQ(Walk(Tree(*r), 0).size(), 4u);
        TTableMembers drop;
        drop.Add("ID", "CHAR", 10);
        r->AlterTableDropField(drop);
        EXPECT_EQ(r->IndexFile(), nullptr);
        EXPECT_FALSE(
            std::filesystem::exists(Path(name + (f == dfVisualFoxPro || f == dfFoxPro2 ? ".CDX" : ".MDX"))));
    }
}
