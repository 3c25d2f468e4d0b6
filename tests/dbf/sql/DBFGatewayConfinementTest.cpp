// SQL on a DBF folder works on the folder's tables and reaches no other file.
#include "GatewayTestUtil.h"

#include <filesystem>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

TEST(DBFGatewayConfinement, StatementsThatOpenOtherFilesAreRefused) {
    TGatewayFolder f("VisualFoxPro");
    f.Connect();
    f.Exec("CREATE TABLE T (A CHAR(5))");
    f.Exec("INSERT INTO T VALUES ('one')");
    // A fresh directory outside the folder; it must still be empty after every refused statement.
    const std::string elsewhere = MakeTempDir("velmora-elsewhere");
    // Every refusal message starts with this prefix naming the folder.
    const std::string refused = "SQL on the DBF folder \"" + f.Folder + "\" cannot reach other files: ";
    struct Case {
        std::string Sql, Message;
    } cases[] = {
        {"ATTACH DATABASE '" + elsewhere + "/x.db' AS x",
         refused + "opening \"" + elsewhere + "/x.db\" (ATTACH or VACUUM INTO) is refused"},
        {"VACUUM INTO '" + elsewhere + "/y.db'",
         refused + "opening \"" + elsewhere + "/y.db\" (ATTACH or VACUUM INTO) is refused"},
        {"VACUUM", refused + "opening a temporary database (ATTACH or VACUUM) is refused"},
        {"DETACH DATABASE main", refused + "DETACH main is refused"},
        {"SELECT load_extension('" + elsewhere + "/lib')", refused + "loading an extension is refused"},
        {"PRAGMA temp_store_directory = '" + elsewhere + "'",
         refused + "PRAGMA temp_store_directory is refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        EXPECT_EQ(ErrorOf([&] { f.Exec(c.Sql); }), c.Message);
    }
    // The check also catches load_extension inside an ordinary SELECT over the folder's table.
    EXPECT_EQ(ErrorOf([&] { f.Rows("SELECT A, load_extension('lib') FROM T"); }),
              refused + "loading an extension is refused");
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // The folder holds only the table file, so no statement created a file there either.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.Folder), fs::directory_iterator()), 1); // T.DBF
    // The folder's own tables go on working.
    f.Exec("INSERT INTO T VALUES ('two')");
    EXPECT_EQ(f.Rows("SELECT A FROM T ORDER BY A"), (TRows{{"one"}, {"two"}}));
}

} // namespace
} // namespace velmora::test
