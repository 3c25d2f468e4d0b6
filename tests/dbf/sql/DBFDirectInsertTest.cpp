// Prepared INSERTs that the DBF provider runs straight into the table must
// leave exactly what the same statement run by SQLite leaves.
#include "GatewayTestUtil.h"

#include <cmath>
#include <functional>

namespace velmora {
namespace test {
namespace {

// The table both paths write holds one column of each kind the rows below set: a key, a character
// field, numerics with and without decimals, a date, a logical and a memo.
const char* const kColumns =
    "(K NUMERIC(4,0), C CHAR(12), N NUMERIC(10,2), I NUMERIC(8,0), D DATE, L LOGICAL, M MEMO)";
// The order matches kColumns; InsertText takes both the column list and the parameter names from
// it.
const char* const kNames[] = {"K", "C", "N", "I", "D", "L", "M"};

// One statement text per path: SQLite gets the parameters in parentheses,
// which changes nothing of their values but is not a shape the provider
// takes over.
std::string InsertText(const std::string& table, bool direct) {
    // For direct = true the text is "INSERT INTO T (K, C, N, I, D, L, M) VALUES (:K, :C, ...)";
    // for false each parameter is wrapped, as "(:K)".
    std::string cols, values;
    for (const char* n : kNames) {
        // A separator goes in only once the list holds a name, so the first entry has no leading
        // comma.
        cols += std::string(cols.empty() ? "" : ", ") + n;
        values += std::string(values.empty() ? "" : ", ") +
                  (direct ? ":" + std::string(n) : "(:" + std::string(n) + ")");
    }
    return "INSERT INTO " + table + " (" + cols + ") VALUES (" + values + ")";
}

// Gives a parameter a value and then a declared type other than the value's own kind, such as the
// text " 7.5 " as ftFloat, so both paths must convert it the same way.
void Typed(TDacParam& p, TDacValue v, TFieldType type) {
    p.SetValue(v);
    p.SetDataType(type);
}

using TRowSetter = std::function<void(TDacQuery&)>;

// Rows covering each kind of value and each rule of binding: plain kinds,
// numeric text for numeric parameter types, dates given as numbers, nulls,
// NaN, bytes; from kFirstRefused on, values the table refuses.
const size_t kFirstRefused = 4;
// Each setter is applied to both queries in turn, so the two statements always receive the same
// calls; setters from index 4 on touch only some parameters and leave the rest as they were.
const std::vector<TRowSetter>& Rows() {
    // A function-local static, built once on the first call; the test loop calls Rows() on every
    // pass and row and gets the same vector each time.
    static const std::vector<TRowSetter> rows = {
        [](TDacQuery& q) {
            q.ParamByName("K").SetAsInteger(1);
            q.ParamByName("C").SetAsString("plain");
            q.ParamByName("N").SetAsFloat(12.345);
            q.ParamByName("I").SetAsLargeInt(-42);
            // A date given as a plain number rather than as text.
            q.ParamByName("D").SetAsDate(45000.0);
            q.ParamByName("L").SetAsBoolean(true);
            q.ParamByName("M").SetAsString("memo text");
        },
        [](TDacQuery& q) {
            q.ParamByName("K").SetAsLargeInt(2);
            q.ParamByName("C").SetAsWideString("Z\xC3\xBCrich");
            Typed(q.ParamByName("N"), TDacValue::FromText(" 7.5 "), ftFloat);
            Typed(q.ParamByName("I"), TDacValue::FromText("12"), ftInteger);
            q.ParamByName("D").SetAsString("2024-02-29");
            Typed(q.ParamByName("L"), TDacValue::FromText("false"), ftBoolean);
            // Built with an explicit length of 8 so the leading NUL byte is kept; a string made
            // from the pointer alone would end at that byte.
            q.ParamByName("M").SetAsBytes(std::string("\0\x01 bytes", 8));
        },
        [](TDacQuery& q) {
            q.ParamByName("K").SetAsInteger(3);
            // These five are set to null, while N gets NaN, so both kinds of missing value are
            // written in the same row.
            for (const char* n : {"C", "I", "D", "L", "M"})
                q.ParamByName(n).Clear();
            q.ParamByName("N").SetAsFloat(std::nan(""));
        },
        [](TDacQuery& q) {
            q.ParamByName("K").SetAsFloat(4.0);
            // Forty characters into a CHAR(12) column; this row is still below kFirstRefused, so
            // both paths must accept the overlong text and store it alike.
            q.ParamByName("C").SetAsString(std::string(40, 'x'));
            Typed(q.ParamByName("N"), TDacValue::FromText("1234567.5"), ftCurrency);
            // A fraction bound into the NUMERIC(8,0) column.
            q.ParamByName("I").SetAsFloat(3.7);
            Typed(q.ParamByName("D"), TDacValue::FromFloat(45000.75), ftDateTime);
            q.ParamByName("L").SetAsString("T");
            q.ParamByName("M").SetAsString(std::string(3000, 'm'));
        },
        [](TDacQuery& q) {
            // From this row on (index 4 = kFirstRefused) each row carries a value the table
            // refuses; the test checks only that both paths fail with the same message.
            q.ParamByName("K").SetAsInteger(5);
            Typed(q.ParamByName("D"), TDacValue::FromInt(45001), ftDate);
            Typed(q.ParamByName("N"), TDacValue::FromText("123456789012345678"), ftFloat); // too wide
        },
        [](TDacQuery& q) {
            q.ParamByName("K").SetAsInteger(6);
            q.ParamByName("N").SetAsFloat(1.0);
            q.ParamByName("D").SetAsString("not a date");
        },
        [](TDacQuery& q) {
            q.ParamByName("K").SetAsString("seven");
            q.ParamByName("L").SetAsString("?");
            q.ParamByName("D").SetAsString("2001-01-01");
            q.ParamByName("M").Clear();
        },
    };
    return rows;
}

// Returns the bytes of whichever memo file exists, checking T.DBT before T.FPT, and an empty
// string when neither does.
std::string MemoFile(const TGatewayFolder& f) {
    for (const char* ext : {"T.DBT", "T.FPT"})
        if (DbfFileExists(f.Path(ext))) return f.Bytes(ext);
    return {};
}

TEST(DBFDirectInsert, WritesTheBytesAndErrorsOfTheSqlitePath) {
    for (const char* format : {"dBaseIII", "dBaseVII", "VisualFoxPro"}) {
        SCOPED_TRACE(format);
        // The same table in two folders (memo headers carry the table's name).
        TGatewayFolder fd(format), fs(format);
        for (TGatewayFolder* f : {&fd, &fs}) {
            f->Connect();
            f->Exec(std::string("CREATE TABLE T ") + kColumns);
        }
        // One query per folder; only the parameter wrapping in the text differs, which the two
        // assertions below confirm sends them down different paths.
        TDacQuery direct(&fd.Connection), viaSqlite(&fs.Connection);
        direct.SetSQL(InsertText("T", true));
        viaSqlite.SetSQL(InsertText("T", false));
        direct.Prepare();
        viaSqlite.Prepare();
        ASSERT_TRUE(direct.RunsDirect());
        ASSERT_FALSE(viaSqlite.RunsDirect());
        // Outside a transaction, in a committed one and in one rolled back.
        for (int pass = 0; pass < 3; ++pass) {
            // Passes 1 and 2 open a transaction on both connections; it is committed or rolled
            // back once all rows of the pass are done.
            if (pass > 0) {
                fd.Connection.StartTransaction();
                fs.Connection.StartTransaction();
            }
            for (size_t r = 0; r < Rows().size(); ++r) {
                SCOPED_TRACE("pass " + std::to_string(pass) + ", row " + std::to_string(r));
                Rows()[r](direct);
                Rows()[r](viaSqlite);
                // Errors are compared as text, so the direct path must raise SQLite's exact
                // message; with kFirstRefused = 4, rows 0 to 3 succeed and 4 to 6 fail.
                std::string e1 = ErrorOf([&] { direct.Execute(); });
                std::string e2 = ErrorOf([&] { viaSqlite.Execute(); });
                EXPECT_EQ(e1, e2);
                EXPECT_EQ(e1.empty(), r < kFirstRefused) << e1;
                if (e1.empty()) {
                    EXPECT_EQ(direct.RowsAffected(), viaSqlite.RowsAffected());
                }
                // Compared after every row, refused ones included, so a failed direct insert must
                // leave the same last row as the SQLite path.
                const char* last = "SELECT * FROM T WHERE rowid = last_insert_rowid()";
                EXPECT_EQ(fd.Rows(last), fs.Rows(last));
            }
            for (TGatewayFolder* f : {&fd, &fs}) {
                if (pass == 1) f->Connection.Commit();
                if (pass == 2) f->Connection.Rollback();
            }
        }
        // After the rolled-back third pass its rows are gone on both sides, so the whole table is
        // compared once.
        EXPECT_EQ(fd.Rows("SELECT * FROM T"), fs.Rows("SELECT * FROM T"));
        fd.Connection.Disconnect();
        fs.Connection.Disconnect();
        // The file images are compared byte for byte once both connections are closed.
        std::string a = fd.Bytes("T.DBF"), b = fs.Bytes("T.DBF");
        EXPECT_GT(RecordCountOf(a), 0u);
        EXPECT_TRUE(a == b) << "table files differ";
        // Requiring a non-empty memo file keeps the equality below from passing on two missing
        // files.
        EXPECT_FALSE(MemoFile(fd).empty());
        EXPECT_TRUE(MemoFile(fd) == MemoFile(fs)) << "memo files differ";
    }
}

TEST(DBFDirectInsert, OnlyPlainParameterInsertsAreTakenOver) {
    TGatewayFolder f("dBaseIII");
    f.Connect();
    f.Exec("CREATE TABLE T (A NUMERIC(4,0), B CHAR(5))");
    struct TCase {
        const char* Sql;
        bool Direct;
    };
    const TCase cases[] = {
        {"INSERT INTO T (A, B) VALUES (:a, :b)", true},
        {"insert into \"t\" values (:a, :b);", true},
        {"INSERT INTO [T] (b, a) VALUES (:b, :a) -- the order of the list", true},
        {"INSERT INTO T (A, B) VALUES (:a + 1, :b)", false},
        {"INSERT INTO T (A, B) SELECT :a, :b", false},
        {"INSERT OR IGNORE INTO T (A, B) VALUES (:a, :b)", false},
        {"INSERT INTO T (A, B) VALUES (:a, :b), (:a, :b)", false},
        {"INSERT INTO T (A, B) VALUES (:a, 'x')", false},
        {"INSERT INTO main.T (A, B) VALUES (:a, :b)", false},
        {"INSERT INTO T (A, B) VALUES (:a, :b) RETURNING A", false},
    };
    int rows = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        TDacQuery q(&f.Connection);
        q.SetSQL(c.Sql);
        q.ParamByName("a").SetAsInteger(7);
        // FindParam because the case with the literal 'x' has no :b parameter.
        if (TDacParam* b = q.FindParam("b")) b->SetAsString("seven");
        const bool query = q.IsQuery(); // prepares
        EXPECT_EQ(q.RunsDirect(), c.Direct);
        // A statement that returns rows is opened; the rest are executed.
        if (query)
            q.Open();
        else
            q.Execute();
        // Each case adds rows whether or not it runs direct; the two-row VALUES case adds 2, so
        // after the seven cases up to it the count is 6 + 2 = 8.
        rows += std::string(c.Sql).find("), (") != std::string::npos ? 2 : 1;
        EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{std::to_string(rows)}}));
    }
    // Every case binds a = 7, and only the ":a + 1" case stores 8.
    EXPECT_EQ(f.Rows("SELECT DISTINCT A FROM T"), (TRows{{"7"}, {"8"}}));
    // Statements SQLite refuses stay refused, with SQLite's message.
    for (const char* bad : {"INSERT INTO T (A, Z) VALUES (:a, :b)", "INSERT INTO U (A) VALUES (:a)",
                            "INSERT INTO T VALUES (:a)"}) {
        TDacQuery q(&f.Connection);
        q.SetSQL(bad);
        EXPECT_FALSE(ErrorOf([&] { q.Execute(); }).empty()) << bad;
        EXPECT_FALSE(q.RunsDirect()) << bad;
    }
}

TEST(DBFDirectInsert, FollowsTheTableThroughDropAndCreate) {
    TGatewayFolder f("dBaseIII");
    f.Connect();
    f.Exec("CREATE TABLE T (A NUMERIC(4,0))");
    TDacQuery q(&f.Connection);
    q.SetSQL("INSERT INTO T (A) VALUES (:a)");
    q.Prepare();
    ASSERT_TRUE(q.RunsDirect());
    for (int i = 1; i <= 3; ++i) {
        q.ParamByName("a").SetAsInteger(i);
        q.Execute();
    }
    // Three direct inserts leave last_insert_rowid at 3, as SQLite's own inserts would.
    EXPECT_EQ(f.Rows("SELECT last_insert_rowid()"), (TRows{{"3"}}));
    f.Exec("DROP TABLE T");
    q.ParamByName("a").SetAsInteger(4);
    // The prepared query outlives the dropped table and reports SQLite's message rather than
    // writing to a stale file.
    EXPECT_EQ(ErrorOf([&] { q.Execute(); }), "no such table: T");
    // The new table puts A second and adds B, so the same statement must match A by name; B stays
    // null.
    f.Exec("CREATE TABLE T (B CHAR(2), A NUMERIC(4,0))");
    q.Execute();
    EXPECT_EQ(f.Rows("SELECT B, A FROM T"), (TRows{{"<null>", "4"}}));
    f.Exec("DROP TABLE T");
    f.Exec("CREATE TABLE T (B CHAR(2))");
    // With A gone, the error is SQLite's message for an unknown column.
    EXPECT_EQ(ErrorOf([&] { q.Execute(); }), "table T has no column named A");
}

} // namespace
} // namespace test
} // namespace velmora
