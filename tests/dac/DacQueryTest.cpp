/*
 * Tests of TDacQuery on the fixture's connected test-provider connection. They cover how
 * parameters are found in SQL text and bound, how fields describe and convert their types, how
 * forward-only and scrollable results move and count rows, how statements are kept for reuse, the
 * provider hooks, and engine error messages. Each test builds a query on Conn, sets its SQL, then
 * its parameters and options, and calls Open or Execute. Results are checked through fields,
 * RowsAffected, RecordCount or the fixture's Rows and Count helpers, which read the same database.
 */
#include "DacTestSupport.h"

namespace velmora::test {
namespace {

TEST_F(DacTest, ParametersAreNamedOnceAndBoundByPosition) {
    TDacQuery q(&Conn);
    // Only :a and :B become parameters. :A repeats :a because names match without case. The :c,
    // :d, e:f, the double colon of the cast and the :g sit inside quotes, brackets, a cast or a
    // line comment.
    q.SetSQL("select :a as x, :B as y, :A as z, ':c' as w, \":d\" as v, [e:f] as u, 1::text -- :g\n");
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.Params().Items(0).Name(), "a");
    EXPECT_EQ(q.Params().Items(1).Name(), "B");
    // Lookup ignores case, so A and b reach the parameters listed as a and B.
    q.ParamByName("A").SetAsInteger(5);
    q.ParamByName("b").SetAsString("five");
    // c occurs only inside a string literal, so no parameter of that name exists.
    EXPECT_THROW(q.ParamByName("c"), EDacError);
    // "1::text" is no valid SQLite, so keep the check to the names above.
    q.SetSQL("select :a as x, :B as y, :A as z, ':c' as w");
    q.ParamByName("a").SetAsInteger(5);
    q.ParamByName("b").SetAsString("five");
    // z reads the same value as x, so one parameter is bound at every position that names it.
    q.Open();
    EXPECT_EQ(q.FieldByName("x").AsInteger(), 5);
    EXPECT_EQ(q.FieldByName("y").AsString(), "five");
    EXPECT_EQ(q.FieldByName("z").AsInteger(), 5);
    // The quoted ':c' comes back as literal text, not as a bound value.
    EXPECT_EQ(q.FieldByName("w").AsString(), ":c");
}

TEST_F(DacTest, NewSqlKeepsValuesOfParametersThatStay) {
    TDacQuery q(&Conn);
    q.SetSQL("select :a, :b");
    q.ParamByName("a").SetAsInteger(1);
    q.ParamByName("b").SetAsInteger(2);
    // The new text drops a and adds c. b, present in both texts, keeps the 2 set before, and c
    // starts out null.
    q.SetSQL("select :b, :c");
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.ParamByName("b").Value().Int, 2);
    EXPECT_TRUE(q.ParamByName("c").IsNull());
}

TEST_F(DacTest, PreparedInsertRunsPerRowWithGroupedCommits) {
    Exec("create table t (id integer, name varchar(20), amount float, born date, data blob, flag boolean)");
    TDacQuery q(&Conn);
    q.SetSQL("insert into t (id, name, amount, born, data, flag) values (:id, :name, :amount, :born, :data, "
             ":flag)");
    // Prepared once and executed 2500 times with fresh values. The Prepared check at the end shows
    // that Execute keeps the statement.
    q.Prepare();
    Conn.StartTransaction();
    for (int i = 1; i <= 2500; ++i) {
        q.ParamByName("id").SetAsInteger(i);
        q.ParamByName("name").SetAsString("n" + std::to_string(i));
        q.ParamByName("amount").SetAsFloat(i / 4.0);
        q.ParamByName("born").SetAsDate(43178); // 2018-03-19
        q.ParamByName("data").SetAsBytes(std::string("\x0A\xFF", 2));
        q.ParamByName("flag").SetAsBoolean(i % 2 == 0);
        q.Execute();
        EXPECT_EQ(q.RowsAffected(), 1);
        // A commit and a new transaction every 1000 rows put rows 1 to 2000 in two commits, and
        // the last 500 go in the final Commit.
        if (i % 1000 == 0) {
            Conn.Commit();
            Conn.StartTransaction();
        }
    }
    Conn.Commit();
    EXPECT_TRUE(q.Prepared());
    EXPECT_EQ(Count("t"), 2500);
    // Row 3 checks each binding: amount is 3 / 4.0 = 0.75, the date number reads back as date
    // text, the bytes read back through hex, and flag is false for odd i.
    EXPECT_EQ(Rows("select id, name, amount, born, hex(data), flag from t where id = 3"),
              std::vector<std::string>{"3|n3|0.75|2018-03-19|0AFF|False"});
    // typeof shows the storage class, so integer, float and byte parameters bind as native
    // integer, real and blob, not as text.
    EXPECT_EQ(Rows("select typeof(id), typeof(amount), typeof(data) from t limit 1"),
              std::vector<std::string>{"integer|real|blob"});
}

TEST_F(DacTest, RowsAffectedCountsOnlyWhatTheStatementChanged) {
    Exec("create table t (a integer)");
    Exec("insert into t values (1), (2), (3)");
    EXPECT_EQ(Conn.ExecSQL("update t set a = a + 1 where a > 1"), 2);
    // A statement that changes no rows reports 0, not a count left from an earlier statement.
    EXPECT_EQ(Conn.ExecSQL("create table u (b integer)"), 0); // not the previous update's 2
    EXPECT_EQ(Conn.ExecSQL("delete from t"), 3);
    EXPECT_EQ(Conn.ExecSQL("select * from t"), 0);
}

TEST_F(DacTest, NullParametersAndTypedNulls) {
    Exec("create table t (a integer, b varchar(5))");
    TDacQuery q(&Conn);
    q.SetSQL("insert into t values (:a, :b)");
    // Setting the data type and then clearing leaves a typed null, which is stored as null.
    q.ParamByName("a").SetDataType(ftInteger);
    q.ParamByName("a").Clear();
    q.Execute(); // :b never assigned: null too
    EXPECT_EQ(Rows("select a, b from t"), std::vector<std::string>{"<null>|<null>"});
}

TEST_F(DacTest, ParametersBindByTheirDataType) {
    // Each case stores a value of one kind and then sets a declared data type. The data type
    // decides the conversion at binding time, and text that fails to convert is bound unchanged as
    // text.
    struct Case {
        TFieldType Type;
        TDacValue Value;
        const char* Want; // typeof and value as SQLite holds them
    } cases[] = {
        {ftInteger, TDacValue::FromText(" 42 "), "integer|42"},
        {ftInteger, TDacValue::FromText("12345678901234"), "integer|12345678901234"},
        {ftInteger, TDacValue::FromText("4x"), "text|4x"},
        {ftBoolean, TDacValue::FromText("True"), "integer|1"},
        {ftFloat, TDacValue::FromText("2.5"), "real|2.5"},
        {ftCurrency, TDacValue::FromText("123456789012.34"), "real|123456789012.34"},
        {ftCurrency, TDacValue::FromText("922337203685477.5807"), "text|922337203685477.5807"},
        {ftFMTBcd, TDacValue::FromText("-1234567890123456.78"), "text|-1234567890123456.78"},
        {ftDate, TDacValue::FromFloat(43178.75), "text|2018-03-19"},
        {ftTime, TDacValue::FromFloat(0.75), "text|18:00:00"},
        {ftDateTime, TDacValue::FromInt(43178), "text|2018-03-19 00:00:00"},
        {ftTimeStamp, TDacValue::FromFloat(43178.5 + 0.123 / 86400), "text|2018-03-19 12:00:00.123"},
        {ftTimeStamp, TDacValue::FromFloat(43178.5 + 0.005 / 86400), "text|2018-03-19 12:00:00.005"},
        {ftTimeStamp, TDacValue::FromFloat(43178.5), "text|2018-03-19 12:00:00.0"},
        {ftBlob, TDacValue::FromText("ab"), "blob|ab"},
        {ftString, TDacValue::FromInt(7), "integer|7"},
        {ftString, TDacValue(), "null|<null>"},
    };
    TDacQuery q(&Conn);
    q.SetSQL("select typeof(:p), :p");
    // SetValue comes before SetDataType, so the data type set later still governs how the stored
    // value binds. Worked numbers: ftDate drops the .75 of 43178.75; 0.75 of a day is 18 hours, so
    // ftTime gives 18:00:00; 0.123 / 86400 of a day adds 0.123 s; a timestamp with no fraction
    // still shows .0; ftString with an int binds an integer, and an empty value binds null.
    for (const auto& c : cases) {
        q.ParamByName("p").SetValue(c.Value);
        q.ParamByName("p").SetDataType(c.Type);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString() + "|" + (q.Fields(1).IsNull() ? "<null>" : q.Fields(1).AsString()),
                  c.Want)
            << FieldTypeName(c.Type);
        // Closing before the next case makes Open run again with the new binding.
        q.Close();
    }
}

TEST_F(DacTest, FieldsDescribeDeclaredTypesAndTypeExpressionsFromValues) {
    Exec("create table t (s varchar(30), c char(4), n numeric(10,2), d datetime, i integer, m text)");
    Exec("insert into t values ('x', 'ab  ', 12.5, '2018-03-19 10:11:12', 42, 'memo')");
    TDacQuery q(&Conn);
    // count(*) over (), 1.5 * i and null have no declared type, so their types come from what is
    // read: the count becomes ftLargeint, the product ftFloat, and the null ftString with size 0.
    q.SetSQL("select s, c, n, d, i, m, count(*) over () as cnt, 1.5 * i as f, null as z from t");
    q.Open();
    struct Want {
        const char* Name;
        TFieldType Type;
        int Size, Precision, Scale;
    } want[] = {{"s", ftString, 30, 0, 0},    {"c", ftFixedChar, 4, 0, 0}, {"n", ftFMTBcd, 10, 10, 2},
                {"d", ftDateTime, 0, 0, 0},   {"i", ftInteger, 0, 0, 0},   {"m", ftMemo, 0, 0, 0},
                {"cnt", ftLargeint, 0, 0, 0}, {"f", ftFloat, 0, 0, 0},     {"z", ftString, 0, 0, 0}};
    ASSERT_EQ(q.FieldCount(), 9);
    for (int i = 0; i < 9; ++i) {
        const TDacField& f = q.Fields(i);
        EXPECT_EQ(f.FieldName(), want[i].Name);
        EXPECT_EQ(f.DataType(), want[i].Type) << want[i].Name;
        EXPECT_EQ(f.Size(), want[i].Size) << want[i].Name;
        EXPECT_EQ(f.Precision(), want[i].Precision) << want[i].Name;
        EXPECT_EQ(f.Scale(), want[i].Scale) << want[i].Name;
    }
    EXPECT_EQ(q.FieldByName("c").AsString(), "ab"); // trimmed by default
    q.Close();
    // Set between Close and Open, so the next open keeps the trailing blanks of the char(4) value.
    q.SetTrimFixedChar(false);
    q.Open();
    EXPECT_EQ(q.FieldByName("c").AsString(), "ab  ");
    EXPECT_EQ(q.FieldByName("d").AsTimeStamp().Hour, 10);
    // The datetime text converts to a floating date-time, and converting that back and formatting
    // it reproduces the stored text.
    EXPECT_EQ(FormatTimeStamp(DateTimeToTimeStamp(q.FieldByName("d").AsDateTime()), ftDateTime),
              "2018-03-19 10:11:12");
    EXPECT_DOUBLE_EQ(q.FieldByName("n").AsFloat(), 12.5);
    EXPECT_TRUE(q.FieldByName("z").IsNull());
    // A null field reads as an empty string instead of throwing.
    EXPECT_EQ(q.FieldByName("z").AsString(), "");
    EXPECT_THROW(q.FieldByName("nope"), EDacError);
    // Valid indexes run from 0 to FieldCount - 1, so 9 is one past the end and -1 is before the
    // start.
    EXPECT_THROW(q.Fields(9), EDacError);
    EXPECT_THROW(q.Fields(-1), EDacError);
}

TEST_F(DacTest, FieldConversionsAndTheirFailures) {
    Exec("create table b (flag boolean)");
    Exec("insert into b values (1)");
    TDacQuery q(&Conn);
    q.SetSQL("select 'abc' as t, '12' as n, 'yes' as b, flag, x'00ff' as bin from b");
    q.Open();
    // Text that is not a number or a date throws on numeric and date conversion instead of giving
    // 0.
    EXPECT_THROW(q.FieldByName("t").AsInteger(), EDacError);
    EXPECT_THROW(q.FieldByName("t").AsFloat(), EDacError);
    EXPECT_THROW(q.FieldByName("t").AsDateTime(), EDacError);
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 12);
    // The text 'yes' converts to true.
    EXPECT_TRUE(q.FieldByName("b").AsBoolean());
    // The column is declared boolean, so its stored 1 reads as ftBoolean and formats as True.
    EXPECT_EQ(q.FieldByName("flag").DataType(), ftBoolean);
    EXPECT_EQ(q.FieldByName("flag").AsString(), "True");
    EXPECT_EQ(q.FieldByName("bin").AsBytes(), std::string("\x00\xff", 2));
}

TEST_F(DacTest, ForwardOnlyResultStreamsAndCountsOnRequest) {
    Exec("create table t (a integer)");
    for (int i = 1; i <= 7; ++i)
        Exec("insert into t values (" + std::to_string(i) + ")");
    TDacQuery q(&Conn);
    q.SetUnidirectional(true);
    q.SetQueryRecCount(true);
    // A trailing semicolon is accepted as part of a single statement.
    q.SetSQL("select a from t where a > :min order by a;");
    q.ParamByName("min").SetAsInteger(2);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5); // counted by a separate statement with the same parameters
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
    EXPECT_NO_THROW(q.First()); // still on the first row
    q.Next();
    EXPECT_EQ(q.RecNo(), 2);
    // Once past row 1, a forward-only result cannot go back, so First and Prior throw.
    EXPECT_THROW(q.First(), EDacError);
    EXPECT_THROW(q.Prior(), EDacError);
    int seen = 2;
    // Starting at row 2, this reads rows 3 to 5, so seen reaches 5 and RecNo stays on the last row
    // read.
    for (q.Next(); !q.Eof(); q.Next())
        ++seen;
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(q.RecNo(), 5);
    q.Next(); // stays at the end
    EXPECT_TRUE(q.Eof());

    q.Close();
    q.SetQueryRecCount(false);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1); // rows read so far
}

TEST_F(DacTest, StatementsAreKeptForReuseUnlessAutoPrepareIsOff) {
    Exec("create table t (a integer)");
    // Counts the statements still prepared on the underlying sqlite3 handle by walking
    // sqlite3_next_stmt from nullptr.
    auto live = [&] {
        int n = 0;
        for (sqlite3_stmt* s = nullptr; (s = sqlite3_next_stmt(Provider().Sqlite().Handle(), s));)
            ++n;
        return n;
    };
    TDacQuery q(&Conn);
    q.SetSQL("insert into t values (:a)");
    for (int i = 0; i < 3; ++i) {
        q.ParamByName("a").SetAsInteger(i);
        q.Execute();
    }
    // The three executes with auto-prepare on share one kept statement.
    EXPECT_EQ(live(), 1);
    q.SetAutoPrepare(false);
    // Unprepare drops the kept statement. With auto-prepare off, Execute then leaves no statement
    // behind once it finishes.
    q.Unprepare();
    q.Execute();
    EXPECT_EQ(live(), 0);
    q.Prepare(); // explicit preparing wins
    q.Execute();
    EXPECT_EQ(live(), 1);
    // Three rows from the loop plus the two single executes.
    EXPECT_EQ(Count("t"), 5);
}

TEST_F(DacTest, AFailedCountLeavesTheResultOpen) {
    Exec("create table t (a integer, b text)");
    TDacQuery q(&Conn);
    q.SetUnidirectional(true);
    q.SetQueryRecCount(true);
    q.SetSQL("pragma table_info(t)"); // cannot be wrapped in a count
    q.Open();
    // The count throws, but the open result stays usable and its rows still read in order.
    EXPECT_THROW(q.RecordCount(), EDacError);
    ASSERT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName("name").AsString(), "a");
    q.Next();
    EXPECT_EQ(q.FieldByName("name").AsString(), "b");
}

TEST_F(DacTest, EmptyResultIsEofAtOnce) {
    Exec("create table t (a integer)");
    TDacQuery q(&Conn);
    q.SetSQL("select * from t where 1=0");
    q.SetUnidirectional(true);
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.IsEmpty());
    // RecNo 0 means there is no current row. First is allowed on an empty forward-only result, and
    // the field names come from the statement even without rows.
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_NO_THROW(q.First());
    EXPECT_EQ(q.FieldNames(), std::vector<std::string>{"a"});
}

TEST_F(DacTest, ScrollableResultFetchesInBlocksUnlessFetchAll) {
    Exec("create table t (a integer)");
    for (int i = 1; i <= 10; ++i)
        Exec("insert into t values (" + std::to_string(i) + ")");
    TDacQuery q(&Conn);
    q.SetSQL("select a from t order by a");
    // With FetchAll off and FetchRows 3, Open reads only the first block of 3 rows.
    q.SpecificOptions().SetValue("FetchAll", "False");
    q.SetFetchRows(3);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3); // fetched so far
    // Moving to row 5 fetches further rows as needed, and Prior works because the result is
    // scrollable.
    q.SetRecNo(5);
    EXPECT_EQ(q.Fields(0).AsInteger(), 5);
    q.Prior();
    EXPECT_EQ(q.Fields(0).AsInteger(), 4);
    // Last fetches the rest, and Eof is reported while the query sits on row 10.
    q.Last();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsInteger(), 10);
    EXPECT_EQ(q.RecordCount(), 10);
    q.First();
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    // From row 1, MoveBy(2) lands on row 3.
    q.MoveBy(2);
    EXPECT_EQ(q.RecNo(), 3);
    // There are only 10 rows, so row 11 is out of range.
    EXPECT_THROW(q.SetRecNo(11), EDacError);

    q.Close();
    q.SpecificOptions().SetValue("FetchAll", "True");
    q.Open();
    // With FetchAll on, Open reads all 10 rows even though FetchRows is still 3.
    EXPECT_EQ(q.RecordCount(), 10);
    // A fetch size of 0 is refused.
    EXPECT_THROW(q.SetFetchRows(0), EDacError);
}

TEST_F(DacTest, ProviderHooksInterceptTranslateAndCount) {
    TDacQuery q(&Conn);
    // TOUCH is not SQL. The test provider handles it and records the table name, so IsQuery is
    // false, Execute reports 1 row, and Open throws for lack of a result.
    q.SetSQL("TOUCH orders");
    EXPECT_FALSE(q.IsQuery());
    q.Execute();
    EXPECT_EQ(Provider().Touched, std::vector<std::string>{"orders"});
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_THROW(q.Open(), EDacError);

    // Bare True and False become 1 and 0, while the quoted 'True' stays text.
    EXPECT_EQ(Rows("select True, False, 'True'"), std::vector<std::string>{"1|0|True"});

    // memtab is the test provider's virtual table module, and Scans on its table counts the scans.
    Exec("create virtual table mem using memtab(a integer, b varchar(10))");
    Exec("insert into mem values (1, 'x'), (2, 'y')");
    TMemTable* t = Provider().Module.Tables.at("mem");
    int scans = t->Scans;
    q.SetSQL("select * from mem");
    q.SetUnidirectional(true);
    q.SetQueryRecCount(true);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(t->Scans, scans + 1); // the open itself; the count came from the provider
}

TEST_F(DacTest, OneStatementPerQuery) {
    TDacQuery q(&Conn);
    // Two statements in one text are refused. A trailing semicolon followed only by a comment
    // still counts as one statement, and blank text has nothing to run.
    q.SetSQL("select 1; select 2");
    EXPECT_THROW(q.Open(), EDacError);
    q.SetSQL("select 1; -- done\n");
    EXPECT_NO_THROW(q.Open());
    q.SetSQL("   ");
    EXPECT_THROW(q.Execute(), EDacError);
}

TEST_F(DacTest, EngineErrorsCarryTheEngineMessage) {
    TDacQuery q(&Conn);
    q.SetSQL("select * from missing_table");
    try {
        q.Open();
        FAIL();
    } catch (const EDacError& e) {
        // The message is the engine's own text with no prefix, and the failed Open leaves the
        // query inactive.
        EXPECT_STREQ(e.what(), "no such table: missing_table");
    }
    EXPECT_FALSE(q.Active());
}

} // namespace
} // namespace velmora::test
