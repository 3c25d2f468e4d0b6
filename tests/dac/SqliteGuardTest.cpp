// What the guard of a provider's in-memory database refuses, and the message
// a refused statement carries.
#include "dac/SqliteDatabase.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Prepares sql and steps it to the end. It returns the ESqliteError message, or empty text on
// success, and catches refusals made at prepare time or at step time alike.
std::string ErrorOf(TSqliteDatabase& db, const std::string& sql) {
    try {
        TSqliteStatement st = db.Prepare(sql);
        while (st.Step()) {
        }
    } catch (const ESqliteError& e) {
        return e.what();
    }
    return {};
}

TEST(SqliteGuard, NothingReachesAnotherFile) {
    const std::string dir = MakeTempDir("velmora-guard");
    TSqliteDatabase db;
    db.Open();
    db.Exec("CREATE TABLE t (a)");
    // The first string names the scope used in refusal messages. The empty second string leaves
    // changes inside the database allowed.
    db.SetGuard({"SQL here", ""});
    const std::string scope = "SQL here cannot reach other files: ";
    struct Case {
        std::string Sql, Message;
    } cases[] = {
        {"ATTACH '" + dir + "/x.db' AS x",
         scope + "opening \"" + dir + "/x.db\" (ATTACH or VACUUM INTO) is refused"},
        {"VACUUM INTO '" + dir + "/y.db'",
         scope + "opening \"" + dir + "/y.db\" (ATTACH or VACUUM INTO) is refused"},
        {"VACUUM", scope + "opening a temporary database (ATTACH or VACUUM) is refused"},
        {"ATTACH ':memory:' AS m", scope + "opening a temporary database (ATTACH or VACUUM) is refused"},
        {"DETACH main", scope + "DETACH main is refused"},
        {"SELECT load_extension('" + dir + "/ext')", scope + "loading an extension is refused"},
        {"PRAGMA temp_store_directory = '" + dir + "'", scope + "PRAGMA temp_store_directory is refused"},
    };
    // Each refusal names the scope, the file and the kind of access. ATTACH of :memory: and a
    // plain VACUUM count as opening a temporary database.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(db, c.Sql), c.Message) << c.Sql;
    // Exec reports the same.
    try {
        db.Exec("VACUUM INTO '" + dir + "/z.db'");
        ADD_FAILURE();
    } catch (const ESqliteError& e) {
        EXPECT_EQ(std::string(e.what()),
                  scope + "opening \"" + dir + "/z.db\" (ATTACH or VACUUM INTO) is refused");
    }
    // None of the refused statements created a file in the directory.
    EXPECT_TRUE(fs::is_empty(dir));

    // Everything inside the database goes on as before, and the errors of
    // other statements keep SQLite's text.
    for (const char* sql : {"INSERT INTO t VALUES (1)", "UPDATE t SET a = 2", "SELECT * FROM t",
                            "PRAGMA table_info(t)", "CREATE TEMP TABLE u (b)", "DELETE FROM t"})
        EXPECT_EQ(ErrorOf(db, sql), "") << sql;
    try {
        db.Prepare("SELECT * FROM missing");
        ADD_FAILURE();
    } catch (const ESqliteError& e) {
        // Errors the guard did not cause keep SQLite's own message, without the scope prefix.
        EXPECT_STREQ(e.what(), "no such table: missing");
    }
}

TEST(SqliteGuard, ReadOnlyRefusesEveryChange) {
    TSqliteDatabase db;
    db.Open();
    db.Exec("CREATE TABLE t (a); INSERT INTO t VALUES (1)");
    // A nonempty second string makes the guard read-only and serves as the message for any change,
    // temporary objects included.
    db.SetGuard({"SQL here", "Read-only here"});
    for (const char* sql : {"INSERT INTO t VALUES (2)", "UPDATE t SET a = 2", "DELETE FROM t",
                            "CREATE TABLE u (b)", "CREATE TEMP VIEW v AS SELECT 1", "DROP TABLE t"})
        EXPECT_EQ(ErrorOf(db, sql), "Read-only here") << sql;
    // File access still gets the file refusal message, not the read-only one.
    EXPECT_EQ(ErrorOf(db, "ATTACH 'x.db' AS x"),
              "SQL here cannot reach other files: opening \"x.db\" (ATTACH or VACUUM INTO) is refused");
    // The one row inserted before the guard was set is still there.
    EXPECT_EQ(db.QueryInt64("SELECT count(*) FROM t"), 1);
}

} // namespace
} // namespace velmora::test
