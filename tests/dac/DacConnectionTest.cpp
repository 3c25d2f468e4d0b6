/*
 * These tests check TDacConnection. They cover provider look-up by name at Connect, passing the
 * database, user, password and specific options to the provider, and transactions. They also check
 * how queries and metadata sets react when their connection disconnects or is destroyed.
 */
#include "DacTestSupport.h"

#include "dac/DacMetaData.h"

namespace velmora::test {
namespace {

TEST(DacConnection, ConnectNeedsARegisteredProvider) {
    TDacConnection c;
    // With no provider name set, Connect throws as well.
    EXPECT_THROW(c.Connect(), EDacError);
    c.SetProviderName("NoSuchProvider");
    try {
        c.Connect();
        FAIL();
    } catch (const EDacError& e) {
        EXPECT_STREQ(e.what(), "Provider \"NoSuchProvider\" is not registered");
    }
    // A failed Connect leaves the connection closed, and ServerVersion needs an open connection.
    EXPECT_FALSE(c.Connected());
    EXPECT_THROW(c.ServerVersion(), EDacError);
}

TEST(DacConnection, ProviderGetsTheConnectionSettings) {
    RegisterTestProvider();
    TDacConnection c;
    c.SetProviderName("testsqlite"); // names ignore case
    c.SetDatabase("/data/folder");
    c.SetUsername("admin");
    c.SetPassword("secret");
    c.SpecificOptions().SetValue("DBFFormat", "dfVisualFoxPro");
    c.Connect();
    auto& p = static_cast<TTestProviderConnection&>(*c.ProviderConnection());
    EXPECT_EQ(p.Params.Database, "/data/folder");
    EXPECT_EQ(p.Params.Username, "admin");
    EXPECT_EQ(p.Params.Password, "secret");
    // Option names are matched without regard to case when they are read.
    EXPECT_EQ(p.Params.SpecificOptions.Values("dbfformat"), "dfVisualFoxPro");
    EXPECT_EQ(c.ServerVersion(), "test server");
    // The provider cannot be changed while connected.
    EXPECT_THROW(c.SetProviderName("Other"), EDacError);
    c.Disconnect();
    EXPECT_FALSE(c.Connected());
}

TEST_F(DacTest, TransactionsCommitAndRollBack) {
    Exec("create table t (a integer)");
    Conn.StartTransaction();
    EXPECT_TRUE(Conn.InTransaction());
    // Transactions do not nest: a second start throws.
    EXPECT_THROW(Conn.StartTransaction(), EDacError);
    Exec("insert into t values (1)");
    Conn.Commit();
    EXPECT_FALSE(Conn.InTransaction());
    Conn.StartTransaction();
    Exec("insert into t values (2)");
    Conn.Rollback();
    EXPECT_EQ(Count("t"), 1);
    // Commit with no open transaction throws.
    EXPECT_THROW(Conn.Commit(), EDacError);
}

TEST_F(DacTest, DisconnectClosesOpenDataSetsAndTheyWorkAfterReconnect) {
    Exec("create table t (a integer)");
    Exec("insert into t values (7)");
    TDacQuery q(&Conn);
    q.SetSQL("select a from t");
    q.Prepare();
    q.Open();
    TDacMetaData md(&Conn);
    md.SetMetaDataKind("Tables");
    md.Open();
    // Disconnect closes every data set on the connection and drops the query's prepared state.
    Conn.Disconnect();
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(q.Prepared());
    EXPECT_FALSE(md.Active());
    // Open does not reconnect by itself; it throws while the connection is closed.
    EXPECT_THROW(q.Open(), EDacError);

    Conn.Connect(); // a fresh in-memory database
    Exec("create table t (a integer)");
    q.Open();
    // The table in the new database is empty, so the reopened query is at Eof.
    EXPECT_TRUE(q.Eof());
}

TEST_F(DacTest, QueryOutlivesItsConnectionSafely) {
    auto q = std::make_unique<TDacQuery>(&Conn);
    {
        TDacConnection c2;
        c2.SetProviderName("TestSqlite");
        c2.Connect();
        q->SetConnection(&c2);
        q->SetSQL("select 1");
        q->Open();
    }
    EXPECT_EQ(q->Connection(), nullptr);
    EXPECT_FALSE(q->Active());
    EXPECT_THROW(q->Open(), EDacError);
}

} // namespace
} // namespace velmora::test
