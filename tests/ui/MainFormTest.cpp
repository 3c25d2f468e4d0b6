// The main window over the real providers: logon state, titles and tab texts,
// the object trees of nwind.mdb, SQL windows as tabs (close, rename), View
// Table Data, and logoff with open windows and pending edits.
#include "UiTestSupport.h"

#include "app/AppSettings.h"
#include "core/ConvertKinds.h"
#include "dac/DacQuery.h"
#include "db/SqlExecutor.h"
#include "session/RecentList.h"
#include "ui/DBObjectView.h"
#include "ui/DataSetModel.h"
#include "ui/HelpWindow.h"
#include "ui/MDIPager.h"
#include "ui/MainForm.h"
#include "ui/PanDBGrid.h"
#include "ui/SessionSaveDlg.h"
#include "ui/SqlForm.h"
#include "ui/StartTaskDlg.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

struct MainWindow : ::testing::Test {
    void SetUp() override {
        EnsureQtApp();
        VELMORA_REQUIRE_FIXTURES();
        ASSERT_TRUE(sides.Logon());
        form = std::make_unique<TMainForm>(&sides.Source, &sides.Dest);
        form->RefreshLogonState();
    }
    void TearDown() override {
        if (form) {
            form->Pager()->CloseAll();
            Pump();
        }
    }
    QAction* Action(const char* name) { return form->findChild<QAction*>(name); }
    QStringList Children(QTreeWidgetItem* folder) {
        QStringList names;
        for (int i = 0; i < folder->childCount(); ++i)
            names << folder->child(i)->text(0);
        return names;
    }
    void Select(QTreeWidget* tree, QTreeWidgetItem* item) {
        tree->setCurrentItem(item);
        item->setSelected(true);
    }

    TTwoSides sides;
    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_F(MainWindow, LogonSetsTitleTabsTreesAndCommands) {
    EXPECT_EQ(form->windowTitle().toStdString(),
              "Velmora -- Source Access: " + sides.Nwind() + "  Target DBF: " + sides.DbfDir);
    auto* left = form->findChild<QTabWidget*>("pgcDB");
    EXPECT_EQ(left->tabText(0), "Access (Source)");
    EXPECT_EQ(left->tabText(1), "DBF (Target)");
    for (const char* name : {"actTableToTable", "actSourceSqlQuery", "actTargetSqlQuery", "actLogoff"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    EXPECT_TRUE(form->findChild<QToolButton*>("tbSqlQuery")->isEnabled());

    TDBObjectView* src = form->SourceView();
    QStringList tables = Children(src->TablesNode());
    for (const char* t : {"Orders", "Order Details", "Customers", "Umsätze"})
        EXPECT_TRUE(tables.contains(t)) << t;
    EXPECT_GT(src->ViewsNode()->childCount(), 0); // nwind's saved select queries
    EXPECT_EQ(src->TablesNode()->parent()->text(0).toStdString(), sides.Nwind());
    // The Access side is read-only: nothing to create or drop there.
    EXPECT_FALSE(src->CreateAction()->isEnabled());
    EXPECT_TRUE(form->TargetView()->CreateAction()->isEnabled());
    EXPECT_EQ(form->TargetView()->TablesNode()->childCount(), 0);
}

// The commands of the conversion kinds, in menu order: the File menu's
// wizards, Open Session, the toolbar's drop-downs, the trees' popup (without
// the similar-tables wizard) and the start page, whose recent-session menu
// opens a file in its kind's wizard.
TEST_F(MainWindow, ConversionKindCommands) {
    auto texts = [](const QList<QAction*>& actions) {
        QStringList t;
        for (QAction* a : actions)
            if (!a->isSeparator()) t << a->text().remove('&');
        return t;
    };
    const QStringList wizards{"Table To Table", "Query To Table", "Tables To Tables",
                              "Similar Tables To 1 Table"};
    const QStringList sessions{"Table To Table Session", "Query To Table Session", "Tables To Tables Session",
                               "Similar Tables To 1 Table Session"};
    EXPECT_EQ(texts(form->findChild<QMenu*>("mnuFile")->actions()).mid(0, 4), wizards);
    EXPECT_EQ(texts(form->findChild<QMenu*>("mnuOpenSession")->actions()).mid(0, 4), sessions);
    EXPECT_EQ(texts(form->findChild<QToolButton*>("tbImport")->menu()->actions()).mid(0, 4), wizards);
    EXPECT_EQ(texts(form->findChild<QToolButton*>("tbOpenSession")->menu()->actions()).mid(0, 4), sessions);
    QStringList tree = texts(form->findChild<QMenu*>("pmSourceTree")->actions());
    EXPECT_TRUE(tree.contains("Tables To Tables")) << tree.join(", ").toStdString();
    EXPECT_FALSE(tree.contains("Similar Tables To 1 Table")) << tree.join(", ").toStdString();

    // Open Session > Similar Tables To 1 Table Session: the kind's open filter and extension.
    QStringList filters;
    QString suffix, folder;
    AnswerNextModal([&](QWidget* w) {
        if (auto* dlg = qobject_cast<QFileDialog*>(w)) {
            filters = dlg->nameFilters();
            suffix = dlg->defaultSuffix();
            folder = dlg->directory().absolutePath();
        }
        w->close();
    });
    Action("actOpenTableSetToTableSession")->trigger();
    Pump();
    EXPECT_EQ(filters, QStringList{"Import Similar Tables Session File (*.uls) (*.[uU][lL][sS])"});
    EXPECT_EQ(suffix, "uls");
    // Sessions are looked for where they are saved.
    EXPECT_EQ(folder, TSessionSaveDlg::SessionFolder());
    EXPECT_TRUE(folder.endsWith("/Velmora")) << folder.toStdString();

    const std::string file = sides.DbfDir + "/similar.uls";
    TRecentList::OfKind(*FindConvertKind("TableSetToTable")).Add(file);
    TStartTaskDlg start(form.get());
    QStringList links;
    for (auto* link : start.findChild<QWidget*>("grpWizard")->findChildren<QCommandLinkButton*>())
        links << link->text();
    EXPECT_EQ(links.mid(0, 4), (QStringList{"Import From Table", "Import From Query", "Import All Tables",
                                            "Import Similar Tables"}));
    auto* recent = start.findChild<QToolButton*>("btnRecentTableSetToTable");
    ASSERT_TRUE(recent && recent->isEnabled());
    QString chosenKind, chosenFile;
    QObject::connect(&start, &TStartTaskDlg::SessionChosen, [&](const QString& kind, const QString& f) {
        chosenKind = kind;
        chosenFile = f;
    });
    recent->menu()->actions().value(0)->trigger();
    EXPECT_EQ(chosenKind, "TableSetToTable");
    EXPECT_EQ(chosenFile.toStdString(), file);
}

TEST_F(MainWindow, ViewTableDataNeedsATableOrViewNode) {
    auto* tree = form->findChild<QTreeWidget*>("tvSource");
    QString text;
    for (QTreeWidgetItem* node :
         {form->SourceView()->TablesNode()->parent(), form->SourceView()->TablesNode()}) {
        Select(tree, node);
        ClickOnNextBox("OK", &text);
        form->ViewTableData(true);
        EXPECT_EQ(text, "Please select a Access table or view.");
    }
    // A table node opens a tab that shows its rows as they are fetched.
    QTreeWidgetItem* orders =
        form->SourceView()->TablesNode()->child(Children(form->SourceView()->TablesNode()).indexOf("Orders"));
    Select(tree, orders);
    form->ViewTableData(true);
    Pump(50);
    ASSERT_EQ(form->Pager()->PageCount(), 1);
    EXPECT_TRUE(form->Pager()->Caption(0).startsWith("Source Access: select"));
    auto* sql = qobject_cast<TSqlForm*>(form->Pager()->ChildAt(0));
    ASSERT_TRUE(sql && sql->GridShown());
    int shown = sql->Grid()->Model()->rowCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 830); // not all 830 orders before anyone scrolls
}

TEST_F(MainWindow, TabsCloseToTheLeftAndRenameIgnoresBlanks) {
    for (int i = 0; i < 3; ++i)
        form->NewQuery(i != 1);
    TMDIPager* pager = form->Pager();
    ASSERT_EQ(pager->PageCount(), 3);
    EXPECT_EQ(pager->Caption(0), "Source Access: Query");
    EXPECT_EQ(pager->Caption(1), "Target DBF: Query");
    pager->Rename(1, "   ");
    EXPECT_EQ(pager->Caption(1), "Target DBF: Query");
    pager->Rename(1, "Mine");
    EXPECT_EQ(pager->Caption(1), "Mine");
    EXPECT_EQ(pager->ChildAt(1)->windowTitle(), "Mine");

    // Closing the first of three activates the last; then closing the
    // second of two activates the first.
    pager->ChildAt(0)->parentWidget()->close();
    Pump();
    ASSERT_EQ(pager->PageCount(), 2);
    EXPECT_EQ(form->ChildTabs()->currentIndex(), 1);
    pager->ChildAt(1)->parentWidget()->close();
    Pump();
    ASSERT_EQ(pager->PageCount(), 1);
    EXPECT_EQ(form->ChildTabs()->currentIndex(), 0);
    EXPECT_EQ(pager->Caption(0), "Mine");
    pager->ChildAt(0)->parentWidget()->close();
    Pump();
    EXPECT_EQ(pager->PageCount(), 0);
    EXPECT_TRUE(form->ChildTabs()->isHidden());
}

TEST_F(MainWindow, LogoffClosesWindowsEmptiesTreesAndDisablesCommands) {
    form->NewQuery(true);
    form->NewQuery(false);
    ASSERT_TRUE(form->Logoff());
    Pump();
    EXPECT_EQ(form->Pager()->PageCount(), 0);
    EXPECT_EQ(form->findChild<QTreeWidget*>("tvSource")->topLevelItemCount(), 0);
    EXPECT_EQ(form->findChild<QTreeWidget*>("tvTarget")->topLevelItemCount(), 0);
    EXPECT_EQ(form->windowTitle(), "Velmora -- Not Logged On");
    EXPECT_FALSE(sides.Source.IsConnected());
    EXPECT_FALSE(sides.Dest.IsConnected());
    for (const char* name : {"actTableToTable", "actSourceSqlQuery", "actOpenTargetSqlFile", "actLogoff"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    EXPECT_FALSE(form->findChild<QToolButton*>("tbImport")->isEnabled());
    EXPECT_TRUE(Action("actLogon")->isEnabled());
}

// Statements of an SQL window that create, drop or alter tables (after
// comments, in any case, among other statements) have the tree of their
// side read again; a failed one and other statements do not.
TEST_F(MainWindow, SqlWindowStatementsRefreshTheirTree) {
    TSqlForm* sql = form->NewQuery(false);
    QTreeWidgetItem* tables = form->TargetView()->TablesNode();
    // A table made behind the tree's back shows only once a run refreshes it.
    sides.Dest.SqlExecutorAs<TSqlExecutor>()->Execute("create table d (x int)");
    form->TargetView()->RefreshTree();
    sides.Dest.SqlExecutorAs<TSqlExecutor>()->Execute("drop table d");
    struct TCase {
        const char* Sql;
        QStringList Listed;
    } cases[] = {
        {"drop table nosuch", {"d"}},
        {"select 1", {"d"}},
        {"create table a (x int)", {"a"}},
        {"-- two more\n/* and rows */ CREATE TABLE b (x int); insert into b values (1); create table c (x "
         "int)",
         {"a", "b", "c"}},
        {"drop table a; Drop Table c", {"b"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        sql->SetSqlText(c.Sql);
        sql->RunSql();
        QStringList listed;
        for (const QString& n : Children(tables))
            listed << n.toLower();
        listed.sort();
        EXPECT_EQ(listed, c.Listed) << sql->MemoText().toStdString();
    }
}

// A pending grid edit is never lost silently: Cancel keeps the logon and the
// window, Discard drops the edit and logs off.
TEST_F(MainWindow, LogoffWithPendingGridEdit) {
    TSqlForm* sql = form->NewQuery(false);
    sql->SetSqlText("create table t (id int, name varchar(10)); insert into t values (1, 'a');");
    ASSERT_TRUE(sql->RunSql());
    sql->SetSqlText("select id, name from t");
    ASSERT_TRUE(sql->RunSql());
    ASSERT_TRUE(sql->ResultEditable()) << sql->MemoText().toStdString();
    TDataSetModel* model = sql->Grid()->Model();
    ASSERT_TRUE(model->setData(model->index(0, 1), "b", Qt::EditRole));
    ASSERT_TRUE(sql->Query()->UpdatesPending());

    struct Case {
        const char* button;
        bool loggedOff;
    } cases[] = {{"Cancel", false}, {"Discard", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ClickOnNextBox(c.button);
        EXPECT_EQ(form->Logoff(), c.loggedOff);
        Pump();
        EXPECT_EQ(sides.Dest.IsConnected(), !c.loggedOff);
        EXPECT_EQ(form->Pager()->PageCount(), c.loggedOff ? 0 : 1);
        EXPECT_EQ(PendingModalAnswers(), 0);
    }
}

// Keyboard: every item of the menu bar, submenus included, has a mnemonic
// unique among its siblings, and the usual commands have their shortcuts.
TEST_F(MainWindow, MnemonicsAndShortcutsOnTheMenus) {
    std::function<void(const QList<QAction*>&, const QString&)> walk = [&](const QList<QAction*>& actions,
                                                                           const QString& where) {
        QSet<QChar> seen;
        for (QAction* a : actions) {
            if (a->isSeparator()) continue;
            qsizetype at = a->text().indexOf('&');
            ASSERT_TRUE(at >= 0 && at + 1 < a->text().size()) << (where + " > " + a->text()).toStdString();
            QChar key = a->text()[at + 1].toLower();
            EXPECT_FALSE(seen.contains(key)) << (where + " > " + a->text()).toStdString();
            seen.insert(key);
            if (a->menu()) walk(a->menu()->actions(), where + " > " + a->text());
        }
    };
    walk(form->findChild<QMenuBar*>("mnuMain")->actions(), "menu bar");
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"actSourceSqlQuery", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"actExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"actContent", QKeySequence(Qt::Key_F1)},
    };
    for (const auto& [name, keys] : shortcuts)
        EXPECT_EQ(Action(name)->shortcut(), keys) << name;
    EXPECT_EQ(form->SourceView()->RefreshAction()->shortcut(), QKeySequence(Qt::Key_F5));
    QStringList keys;
    for (QShortcut* s : form->findChildren<QShortcut*>())
        keys << s->key().toString();
    EXPECT_TRUE(keys.contains("Ctrl+O") && keys.contains("Ctrl+W")) << keys.join(' ').toStdString();
}

// Help > Content shows the guide in the program's own window (no browser
// needed); later topics reuse that window, and Back returns to the guide.
TEST_F(MainWindow, HelpPagesShowInTheProgramsOwnWindow) {
    Action("actContent")->trigger();
    Pump();
    auto* help = form->findChild<THelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->CurrentPage().endsWith("/help/index.html")) << help->CurrentPage().toStdString();
    EXPECT_EQ(help->windowTitle(), "Velmora user guide - Velmora Help");
    auto* page = help->findChild<QTextBrowser*>("txtPage");
    EXPECT_TRUE(page->toPlainText().contains("First steps"));

    EXPECT_EQ(THelpWindow::ShowTopic(form.get(), "logon/dbf_logon.html"), help);
    EXPECT_TRUE(help->CurrentPage().endsWith("/help/logon/dbf_logon.html"));
    auto* back = help->findChild<QPushButton*>("btnBack");
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_TRUE(help->CurrentPage().endsWith("/help/index.html"));
    help->close();
}
