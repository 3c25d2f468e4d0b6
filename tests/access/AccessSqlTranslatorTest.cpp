/*
 * TranslateAccessSql turns Access SQL text into SQLite SQL, and these tests compare its output
 * string for string. Spellings pins each rewrite: bracketed and ! names become double-quoted ones,
 * text literals gain COLLATE ACCESS, # dates become ISO text, TOP becomes a trailing LIMIT, and &,
 * arithmetic, Access functions and booleans become acc_ calls nested in Access's operator order.
 * Refusals and NestingDepthIsLimited require EAccessSqlError for input it will not translate.
 * StatementClassification runs TokenizeAccessSql once and hands the same tokens to
 * WritingStatementKind and PlainSelectTable.
 */
#include "dac/access/AccessSqlTranslator.h"

#include <gtest/gtest.h>

using namespace velmora;

// Expectations are exact, so the spaces left where TOP n, DISTINCTROW, WITH OWNERACCESS OPTION or
// a -- comment were cut out are part of each result: "select top 10 * from T" gives three spaces
// before the star. Patterns with Access-only classes such as [!a-c] or # go to GLOB over acc_lcase
// of the column; the others stay LIKE, with * and ? turned into % and _ and literal % and _
// escaped by a backslash. A :parameter pattern is left to acc_likepattern because its text is not
// known here.
TEST(AccessSqlTranslator, Spellings) {
    struct Case {
        const char* Access;
        const char* Sqlite;
    } cases[] = {
        {"select [Order ID], [a]![b] from [Order Details]",
         R"(select "Order ID", "a"."b" from "Order Details")"},
        {R"(select * from T where Name = "O'Brien" and X = 'say "hi"')",
         R"(select * from T where Name = 'O''Brien' COLLATE ACCESS and X = 'say "hi"' COLLATE ACCESS)"},
        {"select [a\"b] from t", R"(select "a""b" from t)"},
        {"select * from T where D >= #1/31/2024# and D < #2024-02-01 13:45#",
         "select * from T where D >= '2024-01-31 00:00:00' and D < '2024-02-01 13:45:00'"},
        {"select * from T where T1 = #1:30 PM# or T1 = #5-Mar-99#",
         "select * from T where T1 = '1899-12-30 13:30:00' or T1 = '1999-03-05 00:00:00'"},
        {"select * from T where Active = True or Gone = false",
         "select * from T where Active = acc_bool(-1) or Gone = acc_bool(0)"},
        {"select top 10 * from T order by x", "select   * from T order by x LIMIT 10"},
        {"select distinct top 3 a from T;", "select distinct   a from T LIMIT 3;"},
        {"select a from T where b in (select top 1 b from U) and c = 1",
         "select a from T where b in (select   b from U LIMIT 1) and c = 1"},
        {"select a & b as x from T", "select acc_concat(a, b) as x from T"},
        {"select [First] & ', ' & Left([Last], 1) & '.' as N from T where x & y = 'ab'",
         R"(select acc_concat("First", ', ' COLLATE ACCESS, acc_left("Last", 1), '.' COLLATE ACCESS) as N from T where acc_concat(x, y) = 'ab' COLLATE ACCESS)"},
        {"select (a & b) & c as x from T", "select acc_concat((acc_concat(a, b)), c) as x from T"},
        {"select Price * Qty & ' EUR' as x from T",
         "select acc_concat(acc_mul(Price, Qty), ' EUR' COLLATE ACCESS) as x from T"},
        {"select * from T where N like 'A*b?%_'", R"(select * from T where N like 'A%b_\%\_' ESCAPE '\')"},
        {"select * from T where N not like '[!a-c]#*'",
         "select * from T where acc_lcase(N) not GLOB '[^a-c][0-9]*'"},
        {"select * from T where N like :pat",
         R"(select * from T where N like acc_likepattern(:pat) ESCAPE '\')"},
        {"select IIf(x > 1, 'big', Nz(y, 0)) as a, UCase$(n) as b, Mid(n, 2) as c from T",
         "select acc_iif(x > 1, 'big' COLLATE ACCESS, acc_nz(y, 0)) as a, acc_ucase(n) as b, acc_mid(n, 2) "
         "as c from T"},
        {"select a from T left join U on T.id = U.id", "select a from T left join U on T.id = U.id"},
        {"select a mod 2 as m from T -- note\nwhere b = 1", "select a % 2 as m from T  \nwhere b = 1"},
        {"select distinctrow a from T where b = Yes with owneraccess option",
         "select  a from T where b = acc_bool(-1)   "},
        {"select Date() as a, Year(d) as b from T", "select acc_date() as a, acc_year(d) as b from T"},
        // Arithmetic: * and / before + and -, from the left; unary signs, t.* and count(*) stay.
        {"select a + b * -c - d / 2 as x from T",
         "select acc_sub(acc_add(a, acc_mul(b, -c)), acc_div(d, 2)) as x from T"},
        {"select T.*, count(*) from T where (a - 1) * 2 > b + #1/2/2000# group by a",
         "select T.*, count(*) AS \"Expr1000\" from T where acc_mul((acc_sub(a, 1)), 2) > acc_add(b, "
         "'2000-01-02 00:00:00') group by a"},
        {"select x from T where a between b + 1 and c - 1 order by a * 2 desc",
         "select x from T where a between acc_add(b, 1) and acc_sub(c, 1) order by acc_mul(a, 2) desc"},
        {"select case when a = 1 then b + 1 else c end as k from T",
         "select case when a = 1 then acc_add(b, 1) else c end as k from T"},
        // ^ first, then * / Mod backslash, then + -, each from the left.
        {"select 2 ^ 3 ^ 2 * a % b - c \\ d + -e as x from T",
         "select acc_add(acc_sub((acc_mul(acc_pow(acc_pow(2, 3), 2), a) % b), acc_idiv(c, d)), -e) as x from "
         "T"},
        {"select (((a + b) * (c - d))) / 2 as y from T",
         "select acc_div(((acc_mul((acc_add(a, b)), (acc_sub(c, d))))), 2) as y from T"},
        {"select a & b, c & (d & e) as f, (select top 1 g from U) from T where n like 'x#' and m like :p",
         R"(select acc_concat(a, b) AS "Expr1000", acc_concat(c, (acc_concat(d, e))) as f, (select   g from U LIMIT 1) AS "Expr1001" from T where acc_lcase(n) GLOB 'x[0-9]' and m like acc_likepattern(:p) ESCAPE '\')"},
        // DISTINCTROW narrows only when the fields shown come from some of the joined tables.
        {"select distinctrow C.id, C.name from C right join O on C.id = O.cid",
         "select DISTINCT C.id, C.name from C right join O on C.id = O.cid"},
        {"select distinctrow C.id, O.n from (C inner join [O] as X on C.id = X.cid)",
         "select  C.id, O.n from (C inner join \"O\" as X on C.id = X.cid)"},
        {"select distinctrow C.id, n from C, O", "select  C.id, n from C, O"},
        // A comparison shown as a value becomes Access's boolean.
        {"select a = 1, b < 2 as x, iif(c > 1, 1, 0) as y from T",
         R"(select acc_bool(a = 1) AS "Expr1000", acc_bool(b < 2) as x, acc_iif(c > 1, 1, 0) as y from T)"},
        // Unnamed expressions are named as Access names them; columns keep their names.
        {"select [a], T.b, T!c, Len(d), 1, e & f, Sum(g) as s, (select max(h) from U) from T",
         R"(select "a", T.b, T.c, acc_len(d) AS "Expr1000", 1 AS "Expr1001", acc_concat(e, f) AS "Expr1002", acc_sum(g) as s, (select max(h) AS "Expr1000" from U) AS "Expr1003" from T)"},
    };
    // Expr names are counted per SELECT level: in the last case the subquery's max(h) starts again
    // at Expr1000 while the outer list goes on to Expr1003, and plain columns, T!c and items with
    // AS get no name. A comparison becomes acc_bool only where it is a value, so the iif condition
    // before it stays bare.
    for (const auto& c : cases)
        EXPECT_EQ(TranslateAccessSql(c.Access), c.Sqlite) << c.Access;
}

// Each input must throw EAccessSqlError instead of producing SQL: TOP ... PERCENT, a crosstab, a
// PARAMETERS clause, a date with 31 as both month and day, an unclosed quote or bracket, & with no
// left operand, and a LIKE class that never closes.
TEST(AccessSqlTranslator, Refusals) {
    const char* bad[] = {
        "select top 10 percent * from T",
        "TRANSFORM Sum(x) SELECT a FROM T GROUP BY a PIVOT b",
        "PARAMETERS p Long; select * from T where x = p",
        "select * from T where d = #31/31/2024#",
        "select * from T where n = 'open",
        "select [open from T",
        "select & b from T",
        "select * from T where N like '[abc'",
    };
    for (const char* sql : bad)
        EXPECT_THROW(TranslateAccessSql(sql), EAccessSqlError) << sql;
}

// Translation stops past 1000 nested parentheses with one fixed message; exactly 1000 still
// translates.
TEST(AccessSqlTranslator, NestingDepthIsLimited) {
    auto nest = [](int depth, const std::string& inner) {
        return std::string(size_t(depth), '(') + inner + std::string(size_t(depth), ')');
    };
    // 1,000 levels translate, also many times over; parentheses in strings and names do not count.
    std::string deep = nest(1000, "a + 1");
    EXPECT_EQ(TranslateAccessSql("select " + deep + " as x from T"),
              "select " + nest(1000, "acc_add(a, 1)") + " as x from T");
    // Two 1000-deep groups side by side open 2000 parentheses in all, yet the depth never passes
    // 1000, so nesting is what counts, not the number of parentheses seen.
    EXPECT_NO_THROW(TranslateAccessSql("select " + deep + " + " + deep + " as x from T"));
    EXPECT_NO_THROW(TranslateAccessSql("select '" + std::string(5000, '(') + "', [" + std::string(5000, '(') +
                                       "] from T"));
    // 1001 is the first refused depth; 20000 and 100000 must end in the same EAccessSqlError, so a
    // crash or any other exception fails the test, and ADD_FAILURE marks any depth that
    // translates.
    for (int depth : {1001, 20000, 100000}) {
        try {
            TranslateAccessSql("select " + nest(depth, "1") + " from T");
            ADD_FAILURE() << depth;
        } catch (const EAccessSqlError& e) {
            EXPECT_STREQ(e.what(), "The statement nests parentheses more than 1000 levels deep") << depth;
        }
    }
}

TEST(AccessSqlTranslator, StatementClassification) {
    struct Case {
        const char* Sql;
        const char* Writing;
        const char* Plain;
    } cases[] = {
        {"select * from [Order Details]", "", "Order Details"},
        {"SELECT ID, T.Name FROM T;", "", "T"},
        {"select count(*) from T", "", ""},
        {"select * from T where x = 1", "", ""},
        {"select top 5 * from T", "", ""},
        {"select * from A, B", "", ""},
        {"insert into T values (1)", "INSERT", ""},
        {" update T set x = 1", "UPDATE", ""},
        {"delete from T", "DELETE", ""},
        {"select * into Copy from T", "SELECT INTO", ""},
        {"create table X (a int)", "CREATE", ""},
        {"with q as (select 1) delete from T", "DELETE", ""},
        {"pragma table_info('T')", "", ""},
        {"pragma user_version = 3", "PRAGMA", ""},
    };
    for (const auto& c : cases) {
        auto tokens = TokenizeAccessSql(c.Sql);
        EXPECT_EQ(WritingStatementKind(tokens), c.Writing) << c.Sql;
        EXPECT_EQ(PlainSelectTable(tokens), c.Plain) << c.Sql;
    }
}
