/*
 * Tests DacSql::QuoteIdentifier and DacSql::LikePattern against an in-memory SQLite database. Each
 * quoted name must create a table and column that SQLite reports under the exact unquoted name.
 * Each Access-style pattern is converted and matched with SQLite's LIKE, using a backslash as the
 * escape character.
 */
#include "dac/DacSqlText.h"
#include "dac/SqliteDatabase.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Names and patterns are checked by what SQLite makes of them, not by their
// spelling alone.
TEST(DacSqlTextQuoting, QuotedNamesReachSQLiteUnchanged) {
    TSqliteDatabase db;
    db.Open();
    // The names cover a space, an embedded double quote, a name made only of quotes, a keyword and
    // non-ASCII letters. Each must pass through create, select and drop.
    for (const char* name : {"plain", "with space", "it\"s", "\"\"", "select", "Ärger"}) {
        std::string q = DacSql::QuoteIdentifier(name);
        db.Exec("create table " + q + " (" + q + " integer)");
        TSqliteStatement st = db.Prepare("select " + q + " from " + q);
        EXPECT_EQ(st.ColumnName(0), name);
        db.Exec("drop table " + q);
    }
}

TEST(DacSqlTextLike, AccessWildcardsMatchAsAccessMeansThem) {
    TSqliteDatabase db;
    db.Open();
    struct Case {
        const char* Pattern;
        const char* Text;
        bool Match;
    } cases[] = {
        {"a*", "abc", true},     {"a?c", "abc", true}, {"a?c", "ac", false},  {"50%", "50%", true},
        {"50%", "500", false},   {"a_b", "a_b", true}, {"a_b", "axb", false}, {"c:\\*", "c:\\x", true},
        {"c:\\*", "c:x", false}, {"*", "", true},
    };
    for (const Case& c : cases) {
        // The escape clause must match what LikePattern emits. * and ? act as wildcards, % and _
        // match literally, and a backslash in the pattern matches only a backslash.
        TSqliteStatement st = db.Prepare("select ?1 like ?2 escape '\\'");
        st.BindText(1, c.Text);
        st.BindText(2, DacSql::LikePattern(c.Pattern));
        // Step must yield the single row that holds the comparison.
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.ColumnInt64(0) != 0, c.Match) << c.Pattern << " ~ " << c.Text;
    }
}

} // namespace
} // namespace velmora::test
