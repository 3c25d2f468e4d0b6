// Forward-only plain reads of one table that the DBF provider serves itself
// must give exactly the columns and values SQLite gives for the same text.
#include "GatewayTestUtil.h"

#include "dbf/sql/DBFConnection.h"

namespace velmora {
namespace test {
namespace {

// One format with its CREATE statement and rows covering nulls, empty and blank-led text,
// non-ASCII text and extreme numbers.
struct TTypedTable {
    const char* Format;
    const char* Create;
    std::vector<const char*> Inserts;
};

const TTypedTable kTables[] = {
    {"dBaseIII",
     "CREATE TABLE T (K NUMERIC(4,0), C CHAR(12), N NUMERIC(10,2), D DATE, L LOGICAL, M MEMO)",
     {"INSERT INTO T VALUES (1, 'plain', 12.5, '2024-02-29', 1, 'memo text')",
      "INSERT INTO T VALUES (2, 'Zürich', -0.25, NULL, 0, '')",
      "INSERT INTO T VALUES (3, NULL, NULL, NULL, NULL, NULL)",
      "INSERT INTO T VALUES (4, '  lead', 1e6, '1999-12-31', NULL, 'Grüße')"}},
    {"dBaseVII",
     "CREATE TABLE T (K INTEGER, C CHAR(12), N NUMERIC(10,2), F DOUBLE, D DATE, TS TIMESTAMP, L LOGICAL, M "
     "MEMO)",
     {"INSERT INTO T VALUES (1, 'plain', 12.5, 0.1, '2024-02-29', '2024-02-29 10:30:15', 1, 'memo')",
      "INSERT INTO T VALUES (2, 'Zürich', -0.25, -1e300, NULL, NULL, 0, '')",
      "INSERT INTO T VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
      "INSERT INTO T VALUES (4, 'x', 3, 2.5, '1999-12-31', '1999-12-31 23:59:59', NULL, 'Grüße')"}},
    {"VisualFoxPro",
     "CREATE TABLE T (K INTEGER, C CHAR(12), V VARCHAR(10), N NUMERIC(10,2), B DOUBLE, Y CURRENCY, D DATE, "
     "TS DATETIME, L LOGICAL, M MEMO)",
     {"INSERT INTO T VALUES (1, 'plain', 'v ', 12.5, 0.1, 12.3456, '2024-02-29', '2024-02-29 10:30:15', 1, "
      "'memo')",
      "INSERT INTO T VALUES (2, 'Zürich', '', -0.25, -1e300, -922337203685.4, NULL, NULL, 0, '')",
      "INSERT INTO T VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
      "INSERT INTO T VALUES (4, '', 'ä', 3, 2.5, 0, '1999-12-31', '1999-12-31 23:59:59', NULL, 'Grüße')"}},
};

// The dynamic_cast to a reference throws std::bad_cast if the provider connection is not a
// TDBFConnection.
TDBFConnection& Provider(TGatewayFolder& db) {
    return dynamic_cast<TDBFConnection&>(*db.Connection.ProviderConnection());
}

// Columns and cells of a read, each cell with its kind, as one text.
std::string Read(TGatewayFolder& db, const std::string& sql, bool forwardOnly) {
    // The first line lists each field as name:type(size,precision,scale); each later line holds
    // one row, each cell as its kind number and value text, so equal strings mean equal columns,
    // types and cells.
    TDacQuery q(&db.Connection);
    q.SetUnidirectional(forwardOnly);
    q.SetSQL(sql);
    q.Open();
    std::string out;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const TDacField& f = q.Fields(i);
        out += f.FieldName() + ":" + FieldTypeName(f.DataType()) + "(" + std::to_string(f.Size()) + "," +
               std::to_string(f.Precision()) + "," + std::to_string(f.Scale()) + ")|";
    }
    for (; !q.Eof(); q.Next()) {
        out += "\n";
        for (int i = 0; i < q.FieldCount(); ++i) {
            TDacValueView v = q.Fields(i).Value();
            out += std::to_string(static_cast<int>(v.Kind)) + "=" + ValueText(v) + "|";
        }
    }
    return out;
}

TEST(DBFDirectSelect, SameColumnsAndValuesAsSqlite) {
    for (const TTypedTable& t : kTables) {
        SCOPED_TRACE(t.Format);
        TGatewayFolder db(t.Format);
        db.Connect();
        db.Exec(t.Create);
        for (const char* insert : t.Inserts)
            db.Exec(insert);
        // A record with only K set, so every other column takes whatever value the table gives an
        // unset field.
        db.Exec("INSERT INTO T (K) VALUES (5)");
        db.Exec("DELETE FROM T WHERE K = 2"); // a deleted record is passed over
        for (const char* sql : {"select * from T", "SELECT \"m\", k, [C] FROM t;", "select K from T"}) {
            SCOPED_TRACE(sql);
            // OpenDirect must accept the text, so the forward-only read is served by the provider
            // and the scrollable read of the same text is its comparison.
            ASSERT_TRUE(Provider(db).OpenDirect(sql));
            const std::string direct = Read(db, sql, true);
            EXPECT_EQ(direct, Read(db, sql, false));
            // Four newlines mean four rows: K = 1, 3, 4 and 5, with 2 deleted.
            EXPECT_EQ(std::count(direct.begin(), direct.end(), '\n'), 4);
        }
    }
}

// Anything but a plain read of one table's columns goes to SQLite, which
// answers it (or says what is wrong) as always.
TEST(DBFDirectSelect, OtherShapesStayWithSqlite) {
    TGatewayFolder db("dBaseIV");
    db.Connect();
    db.Exec("CREATE TABLE T (K NUMERIC(4,0), C CHAR(5))");
    db.Exec("INSERT INTO T VALUES (1, 'a')");
    db.Exec("INSERT INTO T VALUES (2, 'b')");
    // A filter, DISTINCT, an alias, grouping, a qualified column, ordering, two statements, an
    // unknown column and an unknown table are all turned down.
    for (const char* sql :
         {"select K from T where K > 1", "select distinct C from T", "select K as X from T",
          "select K, count(*) from T group by K", "select T.K from T", "select K from T order by K",
          "select K from T; select 1", "select NOPE from T", "select K from NOPE"})
        EXPECT_FALSE(Provider(db).OpenDirect(sql)) << sql;
    EXPECT_EQ(Read(db, "select K from T where K > 1", true), Read(db, "select K from T where K > 1", false));
    // Even when asked forward-only, a bad column gets SQLite's message.
    EXPECT_NE(ErrorOf([&] { Read(db, "select NOPE from T", true); }).find("no such column: NOPE"),
              std::string::npos);
    // A read that outlives a change of the tables' registrations goes on.
    TDacQuery q(&db.Connection);
    q.SetUnidirectional(true);
    q.SetSQL("select C from T");
    q.Open();
    // Creating another table while the read is open must not end it; the second row still comes
    // back.
    db.Exec("CREATE TABLE U (X NUMERIC(2,0))");
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), "b");
}

} // namespace
} // namespace test
} // namespace velmora
