/*
 * Checks that statements on a memtab virtual table reach the table's update and cursor callbacks.
 * It also checks that exceptions thrown inside those callbacks come back to the caller as
 * statement errors. Each test creates the table through Exec and drives it through the fixture's
 * connection. It then inspects the TMemTable that the provider's module recorded under the table's
 * name.
 */
#include "DacTestSupport.h"

namespace velmora::test {
namespace {

TEST_F(DacTest, VirtualTableCallbacksServeStatements) {
    Exec("create virtual table mem using memtab(a integer, b varchar(10), c float)");
    TDacQuery ins(&Conn);
    ins.SetSQL("insert into mem (a, b) values (:a, :b)");
    for (int i = 1; i <= 3; ++i) {
        ins.ParamByName("a").SetAsInteger(i);
        ins.ParamByName("b").SetAsString("v" + std::to_string(i));
        ins.Execute();
        EXPECT_EQ(ins.RowsAffected(), 1);
    }
    TMemTable* t = Provider().Module.Tables.at("mem");
    // Each of the three single-row inserts reaches Update once, so the count is exactly 3.
    EXPECT_EQ(t->UpdateCalls, 3);
    EXPECT_TRUE(t->Rows.at(1)[2].IsNull()); // an unnamed column arrives as NULL
    // Rows 2 and 3 qualify, so c becomes 2*1.5=3 and 3*1.5=4.5.
    EXPECT_EQ(Conn.ExecSQL("update mem set c = a * 1.5 where a >= 2"), 2);
    EXPECT_EQ(Conn.ExecSQL("delete from mem where b = 'v1'"), 1);
    // Row 1 was deleted because its b is 'v1', so two rows remain, keyed by the row ids Update
    // gave out on insert.
    EXPECT_EQ(Rows("select rowid, a, b, c from mem"), (std::vector<std::string>{"2|2|v2|3", "3|3|v3|4.5"}));

    TDacQuery q(&Conn);
    q.SetSQL("select * from mem");
    q.Open();
    EXPECT_EQ(q.FieldByName("b").DataType(), ftString);
    // The size 10 comes from the varchar(10) text that Connect copies verbatim into the declared
    // table.
    EXPECT_EQ(q.FieldByName("b").Size(), 10);
    EXPECT_EQ(q.FieldByName("c").DataType(), ftFloat);
}

TEST_F(DacTest, CallbackFailuresBecomeStatementErrors) {
    Exec("create virtual table mem using memtab(a integer, b varchar(10))");
    struct Case {
        const char* Sql;
        const char* Message;
    } cases[] = {
        {"insert into mem values (1, 'boom')", "value boom refused"},
        {"insert into mem values (1, 'constraint')", "constraint refused"},
        {"create virtual table bad using memtab", "memtab needs columns"},
    };
    for (const auto& c : cases) {
        try {
            Conn.ExecSQL(c.Sql);
            ADD_FAILURE() << c.Sql;
        } catch (const ESqliteError& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Sql;
        }
    }
    // Update stores "fail-read" without complaint; only the cursor's Column throws when that value
    // is read, so the select of b fails while a select of a still succeeds.
    Exec("insert into mem values (1, 'fail-read')");
    try {
        Rows("select b from mem");
        ADD_FAILURE();
    } catch (const EDacError& e) {
        EXPECT_STREQ(e.what(), "cannot read this value");
    }
    // The connection still works afterwards.
    EXPECT_EQ(Rows("select a from mem"), std::vector<std::string>{"1"});
}

TEST_F(DacTest, ConstraintCodeReachesTheCaller) {
    Exec("create virtual table mem using memtab(a integer)");
    try {
        Conn.ExecSQL("insert into mem values ('constraint')");
        FAIL();
    } catch (const ESqliteError& e) {
        // SQLite extended result codes keep the primary code in the low byte, so masking with 0xff
        // compares only the primary code.
        EXPECT_EQ(e.Code() & 0xff, SQLITE_CONSTRAINT);
    }
}

} // namespace
} // namespace velmora::test
