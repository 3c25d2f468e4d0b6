/*
 * These tests check editing through TDacQuery against the test SQLite provider. With cached
 * updates on, Edit/Post, Append and Delete change only the query's buffer until ApplyUpdates
 * writes them and clears the pending state; without caching, each Post or Delete writes at once. A
 * failed apply leaves the changes pending until CancelUpdates brings back the fetched values.
 * Results that are not plain rows of one table are read-only, and so are forward-only queries and
 * read-only connections.
 */
#include "DacTestSupport.h"

namespace velmora::test {
namespace {

class DacCachedUpdates : public DacTest {
protected:
    void SetUp() override {
        DacTest::SetUp();
        // The default on name matters later: an appended row that sets only id is stored with
        // "none".
        Exec("create table t (id integer, name varchar(10) default 'none')");
        Exec("insert into t values (1, 'a'), (2, 'b'), (3, 'c')");
    }
};

TEST_F(DacCachedUpdates, ChangesWaitForApplyUpdates) {
    TDacQuery q(&Conn);
    q.SetCachedUpdates(true);
    q.SetSQL("select id, name from t order by id");
    q.Open();
    ASSERT_TRUE(q.CanModify());
    EXPECT_EQ(q.FieldNames(), (std::vector<std::string>{"id", "name"})); // the row id stays hidden

    // SetRecNo counts from 1, so this edits the row with id 2.
    q.SetRecNo(2);
    q.Edit();
    q.FieldByName("name").SetAsString("B");
    q.Post();
    q.First();
    q.Delete();
    q.Append();
    q.FieldByName("id").SetAsString("4"); // typed by the column: stored as integer
    q.Post();
    EXPECT_TRUE(q.UpdatesPending());
    // Nothing has reached the table before ApplyUpdates.
    EXPECT_EQ(Rows("select id, name from t order by id"), (std::vector<std::string>{"1|a", "2|b", "3|c"}));

    q.ApplyUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(Rows("select id, name, typeof(id) from t order by id"),
              (std::vector<std::string>{"2|B|integer", "3|c|integer", "4|none|integer"}));

    // The inserted row learnt its row id: editing it again updates that row.
    q.Last();
    q.Edit();
    q.FieldByName("name").SetAsString("d");
    q.Post();
    q.ApplyUpdates();
    EXPECT_EQ(Rows("select name from t where id = 4"), std::vector<std::string>{"d"});
}

TEST_F(DacCachedUpdates, WithoutCachedUpdatesPostWritesAtOnce) {
    TDacQuery q(&Conn);
    q.SetSQL("select * from t where id = 1");
    q.Open();
    q.Edit();
    q.FieldByName("name").SetAsString("now");
    q.Post();
    EXPECT_EQ(Rows("select name from t where id = 1"), std::vector<std::string>{"now"});
    // Delete removes the current row, id 1, straight away, leaving 2 rows.
    q.Delete();
    EXPECT_EQ(Count("t"), 2);
}

TEST_F(DacCachedUpdates, FailedApplyKeepsThePendingChange) {
    Exec("create table u (id integer not null)");
    Exec("insert into u values (1), (2)");
    TDacQuery q(&Conn);
    q.SetCachedUpdates(true);
    q.SetSQL("select id from u order by id");
    q.Open();
    q.Edit();
    q.Fields(0).SetNull(); // refused by NOT NULL
    // Both changes are cached. When the apply fails, the valid second change is not written
    // either, and the table keeps 1 and 2.
    q.Post();
    q.Next();
    q.Edit();
    q.Fields(0).SetAsInteger(20);
    q.Post();
    EXPECT_THROW(q.ApplyUpdates(), EDacError);
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(Rows("select id from u order by id"), (std::vector<std::string>{"1", "2"}));
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    q.First();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

TEST_F(DacCachedUpdates, ResultsNotFromOneTableAreReadOnly) {
    Exec("create table v (id integer, x integer)");
    Exec("insert into v values (1, 10)");
    for (const char* sql : {"select t.id, v.x from t join v on v.id = t.id", "select count(*) from t",
                            "select distinct name from t", "select id, id * 2 as dbl from t"}) {
        TDacQuery q(&Conn);
        q.SetCachedUpdates(true);
        q.SetSQL(sql);
        q.Open();
        EXPECT_FALSE(q.CanModify()) << sql;
        EXPECT_THROW(q.Edit(), EDacError) << sql;
    }
    TDacQuery fwd(&Conn);
    // A forward-only query refuses Edit as well.
    fwd.SetUnidirectional(true);
    fwd.SetSQL("select * from t");
    fwd.Open();
    EXPECT_THROW(fwd.Edit(), EDacError);
}

TEST_F(DacCachedUpdates, VirtualTablesAreUpdatedByRowId) {
    Exec("create virtual table mem using memtab(a integer, b varchar(10))");
    Exec("insert into mem values (1, 'x'), (2, 'y')");
    // The test reaches into the provider's in-memory table map to check the stored rows directly.
    TMemTable* t = Provider().Module.Tables.at("mem");
    TDacQuery q(&Conn);
    q.SetCachedUpdates(true);
    q.SetSQL("select a, b from mem");
    q.Open();
    ASSERT_TRUE(q.CanModify());
    q.SetRecNo(2);
    q.Edit();
    q.FieldByName("b").SetAsString("Y");
    q.Post();
    q.First();
    q.Delete();
    q.ApplyUpdates();
    ASSERT_EQ(t->Rows.size(), 1u);
    // The rows are keyed by row id. After the first row is deleted, only row 2 remains, with b set
    // to "Y".
    EXPECT_EQ(t->Rows.begin()->first, 2);
    EXPECT_EQ(t->Rows.begin()->second[1].Bytes, "Y");
}

TEST(DacReadOnlyProvider, RefusesWritesAndCachedUpdates) {
    RegisterTestProvider();
    TDacConnection c;
    c.SetProviderName("TestSqlite");
    // The ReadOnly option makes the provider refuse both direct writes and query edits, with the
    // same message.
    c.SpecificOptions().SetValue("ReadOnly", "True");
    c.Connect();
    auto& p = static_cast<TTestProviderConnection&>(*c.ProviderConnection());
    p.Sqlite().Exec("create table t (a integer); insert into t values (1)");
    try {
        c.ExecSQL("insert into t values (2)");
        FAIL();
    } catch (const EDacError& e) {
        EXPECT_STREQ(e.what(), "Database is read-only");
    }
    TDacQuery q(&c);
    q.SetCachedUpdates(true);
    q.SetSQL("select a from t");
    q.Open();
    EXPECT_FALSE(q.CanModify());
    try {
        q.Edit();
        FAIL();
    } catch (const EDacError& e) {
        EXPECT_STREQ(e.what(), "Database is read-only");
    }
}

} // namespace
} // namespace velmora::test
