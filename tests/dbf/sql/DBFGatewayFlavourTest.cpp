// SQL over every table flavour: bound parameters of every data-access type,
// searches through tags and scans, changes, transactions.
#include "GatewayTestUtil.h"

#include "core/TextUtils.h"
#include "dac/DacMetaData.h"
#include "dac/DacTypes.h"

#include <algorithm>

namespace velmora {
namespace test {
namespace {

class DBFGatewayFlavour : public testing::TestWithParam<const char*> {
protected:
    // Compares as std::string because GetParam() returns a const char*, and comparing that pointer
    // with a literal would compare addresses. Every flavour except dBaseIII and HiPerSix has index
    // files, and those two must refuse CREATE INDEX.
    bool HasIndexFiles() const {
        std::string f = GetParam();
        return f != "dBaseIII" && f != "HiPerSix";
    }
};

// Sorts a copy so that results whose order the query leaves open can be compared as a whole, for
// example a search through a tag against the same search by scan.
TRows Sorted(TRows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_P(DBFGatewayFlavour, ParametersOfEveryTypeRoundTrip) {
    TGatewayFolder f(GetParam());
    f.Connect();
    f.Exec("CREATE TABLE T (K NUMERIC(4,0), C CHAR(24), N NUMERIC(10,2), I NUMERIC(8,0), D DATE, L LOGICAL, "
           "M MEMO)");
    TDacQuery q(&f.Connection);
    q.SetSQL("INSERT INTO T (K, C, N, I, D, L, M) VALUES (:k, :c, :n, :i, :d, :l, :m)");
    q.Prepare();
    // A leap day with a time part, so that row 0's DATE column drops 13:45:30 while row 2's text
    // column keeps the full date-time.
    double day = TimeStampToDateTime({2024, 2, 29, 13, 45, 30, 0, 0});
    struct Row {
        std::function<void(TDacQuery&)> Bind;
        std::vector<std::string> Expect; // C, N, I, D, L, M
    };
    // Each row binds C through M with different setters. Expect holds the text read back for C, N,
    // I, D, L, M in that order, with "<null>" for absent values.
    std::vector<Row> rows = {
        {[&](TDacQuery& p) {
             p.ParamByName("c").SetAsString("plain text");
             p.ParamByName("n").SetAsFloat(12.5);
             p.ParamByName("i").SetAsInteger(-42);
             p.ParamByName("d").SetAsDate(day);
             p.ParamByName("l").SetAsBoolean(true);
             p.ParamByName("m").SetAsString("memo text");
         },
         {"plain text", "12.5", "-42", "2024-02-29", "True", "memo text"}},
        {[&](TDacQuery& p) {
             p.ParamByName("c").SetAsWideString("Grüße");
             p.ParamByName("n").SetAsCurrency(3.25);
             p.ParamByName("i").SetAsLargeInt(9876543);
             p.ParamByName("d").SetAsDateTime(day);
             p.ParamByName("l").SetAsBoolean(false);
             p.ParamByName("m").LoadFromStream("streamed memo", ftMemo);
         },
         {"Grüße", "3.25", "9876543", "2024-02-29", "False", "streamed memo"}},
        {[&](TDacQuery& p) {
             p.ParamByName("c").SetAsDateTime(day); // a date-time into a text column keeps its text
             p.ParamByName("n").SetValue(TDacValue::FromText("7.75"));
             p.ParamByName("i").SetValue(TDacValue::FromInt(0));
             p.ParamByName("d").SetValue(TDacValue::FromText("1999-12-31"));
             p.ParamByName("l").SetValue(TDacValue::FromInt(1));
             // The length argument keeps the embedded zero byte; a plain const char* would cut the
             // value at "bytes".
             p.ParamByName("m").SetAsBytes(std::string("bytes\0here", 10));
         },
         {"2024-02-29 13:45:30", "7.75", "0", "1999-12-31", "True", std::string("bytes\0here", 10)}},
        {[&](TDacQuery& p) {
             for (const char* n : {"c", "n", "i", "d", "l", "m"})
                 p.ParamByName(n).Clear();
         },
         {"<null>", "<null>", "<null>", "<null>", "<null>", "<null>"}},
    };
    // K takes each row's position, so ORDER BY K returns rows in this order. Every Bind sets all
    // six other parameters, so no value carries over from the previous Execute.
    for (size_t k = 0; k < rows.size(); ++k) {
        q.ParamByName("k").SetAsInteger(static_cast<int>(k));
        rows[k].Bind(q);
        q.Execute();
        EXPECT_EQ(q.RowsAffected(), 1);
    }
    TRows got = f.Rows("SELECT C, N, I, D, L, M FROM T ORDER BY K");
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of got.
    ASSERT_EQ(got.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        // dBase flavours store no null for numbers and logicals that were
        // never given: they read back blank, which is null here as well.
        EXPECT_EQ(got[k], rows[k].Expect) << "row " << k;
    }
    // Typed reads.
    TDacQuery r(&f.Connection);
    r.SetSQL("SELECT N, I, D, L FROM T WHERE K = 0");
    r.Open();
    EXPECT_EQ(r.FieldByName("N").DataType(), ftFMTBcd);
    EXPECT_DOUBLE_EQ(r.FieldByName("N").AsFloat(), 12.5);
    EXPECT_EQ(r.FieldByName("I").AsLargeInt(), -42);
    EXPECT_EQ(r.FieldByName("D").DataType(), ftDate);
    // The cast through int64_t drops the day fraction: the DATE column keeps only the whole day
    // number, not the 13:45:30 part of day.
    EXPECT_DOUBLE_EQ(r.FieldByName("D").AsDateTime(), static_cast<double>(static_cast<int64_t>(day)));
    EXPECT_EQ(r.FieldByName("L").DataType(), ftBoolean);
    EXPECT_TRUE(r.FieldByName("L").AsBoolean());
}

TEST_P(DBFGatewayFlavour, SearchesChangesAndTransactions) {
    TGatewayFolder f(GetParam());
    f.Connect();
    f.Exec("CREATE TABLE T (K NUMERIC(6,0), NAME CHAR(10))");
    TDacQuery ins(&f.Connection);
    ins.SetSQL("INSERT INTO T (K, NAME) VALUES (:k, :name)");
    // Keys go in out of order and 30 appears twice. A search must return both copies of 30 and
    // cannot lean on insertion order.
    for (int k : {40, 10, 30, 20, 50, 30}) {
        ins.ParamByName("k").SetAsInteger(k);
        ins.ParamByName("name").SetAsString("n" + std::to_string(k));
        ins.Execute();
    }
    // The conditions cover equality, each comparison operator, a two-sided range and a column
    // without a tag.
    const char* queries[] = {"K = 30",      "K > 20", "K < 30", "K >= 30", "K <= 20", "K > 15 AND K < 45",
                             "NAME = 'n30'"};
    // These answers are taken before any index exists and serve as the reference for the searches
    // made through the tag below.
    TRows plain[std::size(queries)];
    for (size_t i = 0; i < std::size(queries); ++i)
        plain[i] = Sorted(f.Rows(std::string("SELECT K, NAME, rowid FROM T WHERE ") + queries[i]));
    EXPECT_EQ(plain[0].size(), 2u);
    // K > 15 AND K < 45 matches 20, 30, 30 and 40, which is 4 rows.
    EXPECT_EQ(plain[5].size(), 4u);
    if (HasIndexFiles()) {
        f.Exec("CREATE INDEX K ON T K");
        // The table is seen with its index file from now on (a dBase IV file
        // without memo starts with the same byte as a dBase III one).
        TDacMetaData md(&f.Connection);
        md.SetMetaDataKind("Indexes");
        md.Open();
        ASSERT_FALSE(md.Eof());
        EXPECT_TRUE(SameText(md.FieldByName("INDEX_NAME").AsString(), "K"));
        md.Close();
        for (size_t i = 0; i < std::size(queries); ++i)
            EXPECT_EQ(Sorted(f.Rows(std::string("SELECT K, NAME, rowid FROM T WHERE ") + queries[i])),
                      plain[i])
                << queries[i];
    } else {
        EXPECT_FALSE(ErrorOf([&] { f.Exec("CREATE INDEX K ON T K"); }).empty());
    }

    // Both rows with K = 30 change, so the update reports 2.
    EXPECT_EQ(f.Exec("UPDATE T SET NAME = 'thirty' WHERE K = 30"), 2);
    EXPECT_EQ(f.Exec("DELETE FROM T WHERE K = 10"), 1);
    EXPECT_EQ(f.Rows("SELECT K FROM T WHERE NAME = 'thirty'"), (TRows{{"30"}, {"30"}}));
    // Six rows were inserted and K = 10 was deleted, leaving 5 that can be seen.
    EXPECT_EQ(f.Rows("SELECT count(*) FROM T"), (TRows{{"5"}}));

    // Committed rows are on disk at once, header included.
    f.Connection.StartTransaction();
    f.Exec("INSERT INTO T VALUES (60, 'n60')");
    f.Connection.Commit();
    // The header count includes deleted records: 6 inserted plus 60 gives 7, with K = 10 still
    // counted.
    EXPECT_EQ(RecordCountOf(f.Bytes("T.DBF")), 7u);

    // Rolled back: inserted rows marked deleted, the edit and delete undone.
    f.Connection.StartTransaction();
    f.Exec("INSERT INTO T VALUES (70, 'n70')");
    f.Exec("INSERT INTO T VALUES (80, 'n80')");
    f.Exec("UPDATE T SET NAME = 'changed' WHERE K = 40");
    f.Exec("DELETE FROM T WHERE K = 50");
    f.Connection.Rollback();
    std::string b = f.Bytes("T.DBF");
    // Rolled-back inserts stay as records, so 7 plus the rows for 70 and 80 gives 9.
    EXPECT_EQ(RecordCountOf(b), 9u);
    // There is one mark per record in file order: 40, 10, 30, 20, 50, 30, 60, 70, 80. Only 10, 70
    // and 80 carry '*'.
    EXPECT_EQ(DeletionMarks(b), " *     **"); // K = 10 stays deleted, K = 50 is back
    EXPECT_EQ(
        Sorted(f.Rows("SELECT K, NAME FROM T")),
        (TRows{
            {"20", "n20"}, {"30", "thirty"}, {"30", "thirty"}, {"40", "n40"}, {"50", "n50"}, {"60", "n60"}}));
    // Only flavours with an index can check that the undone update of K = 40 is found through the
    // tag under its old name.
    if (HasIndexFiles()) {
        EXPECT_EQ(f.Rows("SELECT NAME FROM T WHERE K = 40"), (TRows{{"n40"}}));
    }
}

// All seven flavours run both tests, and the two without index files take the CREATE INDEX error
// branch.
INSTANTIATE_TEST_SUITE_P(AllFlavours, DBFGatewayFlavour,
                         testing::Values("dBaseIII", "dBaseIV", "dBaseV", "dBaseVII", "FoxPro2",
                                         "VisualFoxPro", "HiPerSix"));

} // namespace
} // namespace test
} // namespace velmora
