// The SQL window over the real providers: which statements open a grid and
// which run as scripts, messages and errors in the memo, macros and DEFINE
// values, running a selection, and editing a DBF result.
#include "UiTestSupport.h"

#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "ui/DataSetModel.h"
#include "ui/DefinedValuesParser.h"
#include "ui/PanDBGrid.h"
#include "ui/SqlForm.h"

#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

struct SqlWindow : ::testing::Test {
    void SetUp() override {
        EnsureQtApp();
        VELMORA_REQUIRE_FIXTURES();
        ASSERT_TRUE(sides.Logon());
    }
    std::unique_ptr<TSqlForm> Window(bool source) {
        auto f = std::make_unique<TSqlForm>();
        f->BindFactory(source ? &sides.Source : &sides.Dest);
        return f;
    }
    bool Run(TSqlForm& f, const std::string& sql) {
        f.SetSqlText(QString::fromStdString(sql));
        return f.RunSql();
    }
    TTwoSides sides;
};

} // namespace

TEST_F(SqlWindow, JoinOnTheSourceShowsTheGrid) {
    auto f = Window(true);
    ASSERT_TRUE(Run(*f, "  \n select o.OrderID, c.CompanyName from Orders o inner join Customers c "
                        "on o.CustomerID = c.CustomerID order by o.OrderID"));
    ASSERT_TRUE(f->GridShown()) << f->MemoText().toStdString();
    EXPECT_EQ(f->Grid()->Model()->columnCount(), 2);
    EXPECT_EQ(f->Grid()->Model()->index(0, 0).data().toString(), "10248");
    EXPECT_TRUE(f->StatusText().endsWith(" second(s)"));
    EXPECT_FALSE(f->ResultEditable()); // Access results are read-only
}

// Statement by statement: what the window shows afterwards.
TEST_F(SqlWindow, StatementsOnTheTarget) {
    auto f = Window(false);
    struct Case {
        const char* sql;
        bool grid;
        const char* memoStart; // "" when the grid shows
        bool red;
    } cases[] = {
        {"create table items (id int, name varchar(20));\ninsert into items values (1, 'one');\n"
         "insert into items values (2, 'two');",
         false, "2 Affected", false},
        {"   SELECT * from items", true, "", false},
        {"update items set name = 'x' where id = 1", false, "1 Affected", false},
        {"select * from no_such_table", false, "no such table: no_such_table", true},
        {"insert into items values (3, 'three'); insert into nowhere values (1); insert into items values "
         "(4, 'four')",
         false, "", true},
        {"pragma table_info(items)", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_TRUE(Run(*f, c.sql));
        EXPECT_EQ(f->GridShown(), c.grid) << f->MemoText().toStdString();
        EXPECT_EQ(f->MemoIsRed(), c.red);
        if (!c.grid) {
            if (*c.memoStart) {
                EXPECT_TRUE(f->MemoText().startsWith(c.memoStart)) << f->MemoText().toStdString();
            }
            EXPECT_TRUE(f->MemoText().trimmed().endsWith("seconds.")) << f->MemoText().toStdString();
            // An UPDATE never shows the grid of the SELECT before it.
            EXPECT_EQ(f->Grid()->Model()->rowCount(), 0);
        }
    }
    // The failed script stopped after its first statement.
    ASSERT_TRUE(Run(*f, "select count(*) from items"));
    EXPECT_EQ(f->Grid()->Model()->index(0, 0).data().toString(), "3");
}

TEST_F(SqlWindow, SelectionRunsAloneAndDefinesApply) {
    auto f = Window(false);
    ASSERT_TRUE(Run(*f, "create table t (a int); insert into t values (7);"));
    // Only the selected second line runs.
    f->SetSqlText("insert into t values (8);\nselect a from t");
    f->Editor()->setSelection(1, 0, 1, 15);
    ASSERT_TRUE(f->RunSql());
    ASSERT_TRUE(f->GridShown());
    EXPECT_EQ(f->Grid()->Model()->rowCount(), 1);

    // DEFINE values replace &&name; the DEFINE line keeps the text a script.
    ASSERT_TRUE(Run(*f, "DEFINE tab = t\ninsert into &&tab values (9)"));
    EXPECT_TRUE(f->MemoText().startsWith("1 Affected")) << f->MemoText().toStdString();
}

TEST(DefinedValues, ParsesDefineLines) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"DEFINE tab = orders\nselect * from &&tab", "DEFINE tab = orders\nselect * from orders"},
        {"DEFINE who=\"Ann Lee\"\nselect '&&who'", "DEFINE who=\"Ann Lee\"\nselect 'Ann Lee'"},
        {"select &&undefined", "select &&undefined"},
        {"DEFINE a=1 b=2\nselect &&a, &&b, &&c", "DEFINE a=1 b=2\nselect 1, 2, &&c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDefinedValuesParser().Substitute(c.text), c.expected);
    TDefinedValuesParser p;
    p.Substitute("DEFINE who = \"Ann Lee\"");
    ASSERT_EQ(p.DefinedValues().size(), 1u);
    EXPECT_EQ(p.DefinedValues()[0].second, "Ann Lee");
}

// A macro is asked for; Cancel ends the run without running the statement.
TEST_F(SqlWindow, MacrosAskAndCancelAborts) {
    auto f = Window(false);
    ASSERT_TRUE(Run(*f, "create table m (a int)"));
    AnswerNextInput("5");
    ASSERT_TRUE(Run(*f, "insert into m values (&val)"));
    EXPECT_TRUE(f->MemoText().startsWith("1 Affected")) << f->MemoText().toStdString();

    AnswerNextInput("", true);
    EXPECT_FALSE(Run(*f, "insert into m values (&val)"));
    EXPECT_EQ(f->MemoText(), "Cancelled.");
    ASSERT_TRUE(Run(*f, "select count(*) from m"));
    EXPECT_EQ(f->Grid()->Model()->index(0, 0).data().toString(), "1");
}

// Progress text while a long script runs, and the total at the end.
TEST_F(SqlWindow, LongScriptReportsProgress) {
    auto f = Window(false);
    ASSERT_TRUE(Run(*f, "create table p (a int)"));
    std::string script;
    for (int i = 0; i < 2500; ++i)
        script += "insert into p values (" + std::to_string(i) + ");\n";
    QStringList seen;
    QObject::connect(f->Memo(), &QTextEdit::textChanged, [&] {
        QString t = f->Memo()->toPlainText();
        if (t.startsWith("Executing... ") && !seen.contains(t)) seen << t;
    });
    ASSERT_TRUE(Run(*f, script));
    EXPECT_EQ(seen, (QStringList{"Executing... 1000 Affected", "Executing... 2000 Affected"}));
    EXPECT_TRUE(f->MemoText().startsWith("2500 Affected"));
}

// Edits of a one-table DBF result go in one transaction; a failed apply keeps
// every edit pending and marked.
TEST_F(SqlWindow, EditingADBFResult) {
    auto f = Window(false);
    ASSERT_TRUE(Run(*f,
                    "create table e (id int, name varchar(10), d date); insert into e values (1, 'a', null); "
                    "insert into e values (2, 'b', null);"));
    ASSERT_TRUE(Run(*f, "select id, name, d from e"));
    ASSERT_TRUE(f->ResultEditable()) << f->MemoText().toStdString();
    TDataSetModel* m = f->Grid()->Model();
    ASSERT_TRUE(m->setData(m->index(0, 1), "z", Qt::EditRole));
    EXPECT_TRUE(m->index(0, 1).data(Qt::BackgroundRole).isValid()); // marked
    ASSERT_TRUE(f->ApplyEdits());
    EXPECT_FALSE(m->index(0, 1).data(Qt::BackgroundRole).isValid());

    // A join is read-only.
    ASSERT_TRUE(Run(*f, "select a.id, b.name from e a, e b where a.id = b.id"));
    EXPECT_FALSE(f->ResultEditable());
    ASSERT_TRUE(Run(*f, "select id || 'x' from e"));
    EXPECT_FALSE(f->ResultEditable());

    ASSERT_TRUE(Run(*f, "select id, name, d from e order by id"));
    EXPECT_EQ(m->index(0, 1).data().toString(), "z");
    ASSERT_TRUE(m->setData(m->index(0, 1), "y", Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(1, 2), "notadate", Qt::EditRole)); // refused by the table
    ClickOnNextBox("OK");
    EXPECT_FALSE(f->ApplyEdits());
    EXPECT_TRUE(f->Query()->UpdatesPending());
    EXPECT_TRUE(m->index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(m->index(1, 2).data(Qt::BackgroundRole).isValid());
    f->CancelEdits();
    auto g = Window(false);
    ASSERT_TRUE(Run(*g, "select name from e where id = 1"));
    EXPECT_EQ(g->Grid()->Model()->index(0, 0).data().toString(), "z"); // rolled back as a whole
}

TEST_F(SqlWindow, SaveWithEmptyEditorDoesNothingAndFilesRoundTrip) {
    auto f = Window(false);
    f->SetSqlText("");
    f->findChild<QAction*>("actSaveSql")->trigger(); // no dialog: nothing to save
    EXPECT_EQ(PendingModalAnswers(), 0);
    std::string file = sides.DbfDir + "/q.sql";
    f->SetSqlText("select 1");
    QString text;
    ClickOnNextBox("OK", &text);
    ASSERT_TRUE(f->SaveSqlFile(QString::fromStdString(file)));
    EXPECT_EQ(text.toStdString(), "Sql File \"" + file + "\" Saved");
    auto g = Window(true);
    g->LoadSqlFile(QString::fromStdString(file));
    EXPECT_EQ(g->SqlText(), "select 1");
}

// A long statement keeps the window responsive: while it runs, Run is off
// and the window will not close; Stop ends it with a message in the memo.
TEST_F(SqlWindow, StopInterruptsALongStatement) {
    auto f = Window(false);
    bool runEnabled = true, closed = true;
    QTimer::singleShot(100, [&] {
        runEnabled = f->findChild<QAction*>("actRunSql")->isEnabled();
        closed = f->close();
        f->findChild<QAction*>("actStop")->trigger();
    });
    ASSERT_TRUE(Run(*f,
                    "with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000000000) "
                    "select count(*) from c"));
    EXPECT_FALSE(runEnabled);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(f->GridShown());
    EXPECT_TRUE(f->MemoIsRed());
    EXPECT_TRUE(f->MemoText().contains("interrupted")) << f->MemoText().toStdString();
    EXPECT_TRUE(f->findChild<QAction*>("actRunSql")->isEnabled());
}
