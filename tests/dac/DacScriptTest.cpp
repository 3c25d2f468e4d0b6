/*
 * Tests of TDacScript. They cover the static splitting of script text into statements, finding and
 * expanding macros, and running a script on the fixture's connection with its AfterExecute and
 * OnError callbacks. The splitting and macro tests use plain TEST because they need no connection;
 * the rest use DacTest. A fixed-seed random test checks that any mix of quotes, comments and
 * separators splits without losing statement text.
 */
#include "DacTestSupport.h"

#include "core/TextUtils.h"
#include "dac/DacScript.h"

#include <random>

namespace velmora::test {
namespace {

TEST(DacScriptSplit, StatementsSplitOutsideQuotesAndComments) {
    struct Case {
        const char* Text;
        std::vector<std::string> Want;
    } cases[] = {
        {"select 1; select 2;", {"select 1", "select 2"}},
        {"insert into t values ('a;b'); select \"x;y\" from [c;d]",
         {"insert into t values ('a;b')", "select \"x;y\" from [c;d]"}},
        {"select 1 -- comment; not a split\n; select 2 /* ; */",
         {"select 1 -- comment; not a split", "select 2 /* ; */"}},
        {";;  ;\n select 'it''s; fine'", {"select 'it''s; fine'"}},
        {"DEFINE tab = orders\nselect * from &&tab", {"select * from &&tab"}},
        {"  define x=1;\nselect 1", {"select 1"}},
        {"create trigger tr after insert on t begin update t set a = 1; delete from u; end; select 3",
         {"create trigger tr after insert on t begin update t set a = 1; delete from u; end", "select 3"}},
        {"select 'unterminated;", {"select 'unterminated;"}},
    };
    // Separators inside quotes, brackets and comments do not split, and empty statements are
    // dropped. DEFINE lines, in any case, are left out of the result. A trigger body keeps its
    // inner semicolons up to its end, and an unterminated quote takes the rest of the text,
    // semicolon included.
    for (const auto& c : cases)
        EXPECT_EQ(TDacScript::SplitStatements(c.Text), c.Want) << c.Text;
}

TEST(DacScriptSplit, AnyTextSplitsWithoutLosingStatementText) {
    // Unterminated quotes and comments at any position must neither crash nor
    // drop text: apart from blanks and the ";" separators, the statements hold
    // every character of the text.
    const char* pieces[] = {"select", " ",  "'",  "\"", "[", "]",  "`", ";",
                            "--",     "/*", "*/", "\n", "a", ":p", "&m"};
    // Keeps only the non-blank characters other than ';', since those are all that splitting may
    // remove.
    auto strip = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ';' && static_cast<unsigned char>(c) > ' ') out += c;
        return out;
    };
    // Seed 7 makes the 2000 random texts the same on every run, so a failure reproduces.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Between 0 and 11 pieces, so empty text is among the cases.
        int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i)
            text += pieces[rng() % std::size(pieces)];
        std::vector<std::string> parts;
        ASSERT_NO_THROW(parts = TDacScript::SplitStatements(text)) << text;
        std::string joined;
        for (const auto& p : parts) {
            EXPECT_FALSE(p.empty()) << text;
            // Every statement comes back nonempty and already trimmed.
            EXPECT_EQ(p, Trim(p)) << text;
            joined += p;
        }
        EXPECT_EQ(strip(joined), strip(text)) << text;
        (void)TDacScript::FindMacroNames(text);
    }
}

TEST(DacScriptSplit, OnlyMacrosGivenAValueAreReplaced) {
    // Only a and c are found. The quoted &b, the doubled &&d, the repeat &A of a, and &e in the
    // comment are not. A macro may follow a letter, as in a&c.
    EXPECT_EQ(TDacScript::FindMacroNames("select &a, '&b', a&c, &&d, &A from t -- &e"),
              (std::vector<std::string>{"a", "c"}));
    std::vector<TDacMacro> macros(2);
    macros[0].Name = "tab";
    macros[0].SetValue("orders");
    macros[1].Name = "b"; // never set: stays as written
    // &TAB matches tab without regard to case. a&b stays because b has no value, and '&tab' inside
    // quotes is left alone.
    EXPECT_EQ(TDacScript::ExpandMacros("select a&b from &TAB where x = '&tab'", macros),
              "select a&b from orders where x = '&tab'");
}

TEST_F(DacTest, ScriptRunsStatementsAndLeavesTheLastResultOpen) {
    TDacQuery result(&Conn);
    result.SetUnidirectional(true);
    TDacScript s(&Conn);
    // The script opens its final select into result instead of a data set of its own.
    s.SetDataSet(&result);
    std::vector<std::pair<std::string, std::int64_t>> done;
    // Called after each statement with its text, without the ';', and the rows it affected.
    s.AfterExecute = [&](TDacScript&, const std::string& st, std::int64_t n) { done.emplace_back(st, n); };
    s.SetSQL("create table t (a integer);\ninsert into t values (1), (2);\nupdate t set a = a * 10;\n"
             "select a from t order by a;");
    s.Execute();
    ASSERT_EQ(done.size(), 4u);
    // The two-row insert and the update of both rows each report 2.
    EXPECT_EQ(done[1].second, 2);
    EXPECT_EQ(done[2].second, 2);
    EXPECT_EQ(done[3].first, "select a from t order by a");
    ASSERT_TRUE(result.Active());
    EXPECT_TRUE(result.Unidirectional()); // the script keeps the data set's settings
    EXPECT_EQ(result.Fields(0).AsInteger(), 10);
    result.Next();
    EXPECT_EQ(result.Fields(0).AsInteger(), 20);
}

TEST_F(DacTest, ScriptErrorHandlerFailsAbortsOrContinues) {
    Exec("create table t (a integer)");
    const std::string text =
        "insert into t values (1); insert into nowhere values (2); insert into t values (3)";
    struct Case {
        TDacErrorAction Action;
        bool Raises;
        std::int64_t Rows;
    } cases[] = {{eaFail, true, 1}, {eaAbort, false, 2}, {eaContinue, false, 4}};
    // All three runs share one table, so Rows adds up: fail throws after the first insert (1),
    // abort stops the same way without throwing (2), and continue also runs the third insert (4).
    for (const auto& c : cases) {
        TDacScript s(&Conn);
        std::string failed, message;
        s.OnError = [&](TDacScript&, const std::string& st, const std::exception& e, TDacErrorAction& a) {
            failed = st;
            message = e.what();
            a = c.Action;
        };
        s.SetSQL(text);
        if (c.Raises)
            EXPECT_THROW(s.Execute(), EDacError);
        else
            EXPECT_NO_THROW(s.Execute());
        EXPECT_EQ(failed, "insert into nowhere values (2)");
        EXPECT_EQ(message, "no such table: nowhere");
        EXPECT_EQ(Count("t"), c.Rows);
    }
}

TEST_F(DacTest, ScriptHandlerCanRaiseItsOwnFailure) {
    TDacScript s(&Conn);
    s.OnError = [](TDacScript& script, const std::string&, const std::exception& e, TDacErrorAction&) {
        // BreakExec stops the script, and the exception thrown here reaches the caller of Execute
        // with its own message.
        script.BreakExec();
        throw Exception(std::string("Script failed: ") + e.what());
    };
    s.SetSQL("select * from nowhere");
    try {
        s.Execute();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Script failed: no such table: nowhere");
    }
}

TEST_F(DacTest, ScriptMacrosAndProviderStatements) {
    Exec("create table orders (a integer)");
    TDacScript s(&Conn);
    s.SetSQL("insert into &tab values (5); TOUCH &tab");
    // &tab occurs twice but is one macro.
    ASSERT_EQ(s.Macros().size(), 1u);
    // An unknown macro name throws, and lookup ignores case.
    EXPECT_THROW(s.MacroByName("other"), EDacError);
    s.MacroByName("TAB").SetValue("orders");
    s.SetSQL(s.SQL()); // values survive a new text with the same macro
    s.Execute();
    EXPECT_EQ(Count("orders"), 1);
    EXPECT_EQ(Provider().Touched, std::vector<std::string>{"orders"});
    // 1, not the 2 of both statements together.
    EXPECT_EQ(s.RowsAffected(), 1);
}

} // namespace
} // namespace velmora::test
