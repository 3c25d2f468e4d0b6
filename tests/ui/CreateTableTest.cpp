// The create-table dialog over the real table creators and the object
// browser's table commands on a DBF folder.
#include "UiTestSupport.h"

#include "db/DBDictionary.h"
#include "db/SqlExecutor.h"
#include "db/TableCreator.h"
#include "db/TableInfo.h"
#include "ui/CreateTableDlg.h"
#include "ui/DBObjectView.h"
#include "ui/MainForm.h"
#include "ui/SqlMessageForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>

using namespace velmora;
using namespace velmora::test;

namespace {

std::unique_ptr<TTableCreator> Creator(const std::string& type) {
    std::unique_ptr<TObject> o = TDBObjectFactory::NewTableCreator(type);
    return std::unique_ptr<TTableCreator>(dynamic_cast<TTableCreator*>(o.release()));
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    if (p) pclose(p);
    return out;
}

struct CreateTable : ::testing::Test {
    void SetUp() override {
        EnsureQtApp();
        VELMORA_REQUIRE_FIXTURES();
        ASSERT_TRUE(sides.Logon("VisualFoxPro"));
        creator = Creator("Dbf");
        creator->SetSqlExecutor(sides.Dest.SqlExecutorAs<TSqlExecutor>());
        dlg = std::make_unique<TCreateTableDlg>();
        dlg->SetCreator(creator.get());
        dlg->SetDictionary(sides.Dest.DictionaryAs<TDBDictionary>());
    }
    void Rows(std::initializer_list<std::pair<const char*, const char*>> rows) {
        dlg->Columns()->setRowCount(0);
        for (auto [name, type] : rows) {
            int r = dlg->Columns()->rowCount();
            dlg->Columns()->insertRow(r);
            dlg->SetColumnRow(r, name, type);
        }
    }
    TTwoSides sides;
    std::unique_ptr<TTableCreator> creator;
    std::unique_ptr<TCreateTableDlg> dlg;
};

} // namespace

TEST_F(CreateTable, ColumnsShownPerSide) {
    QTableWidget* g = dlg->Columns();
    auto* pages = dlg->findChild<QTabWidget*>("pcTable");
    // DBF: no defaults, no NOT NULL, no auto-increment, no indexes page.
    EXPECT_TRUE(g->isColumnHidden(2) && g->isColumnHidden(3) && g->isColumnHidden(5));
    EXPECT_FALSE(g->isColumnHidden(4));
    EXPECT_FALSE(pages->isTabVisible(1));
    auto access = Creator("Access");
    TCreateTableDlg a;
    a.SetCreator(access.get());
    EXPECT_TRUE(a.Columns()->isColumnHidden(2) && a.Columns()->isColumnHidden(5));
    EXPECT_FALSE(a.Columns()->isColumnHidden(3));
    EXPECT_TRUE(a.findChild<QTabWidget*>("pcTable")->isTabVisible(1));
    EXPECT_EQ(g->horizontalHeaderItem(5)->text(), "Auto Increament");
}

TEST_F(CreateTable, Validation) {
    struct Case {
        const char* table;
        std::vector<std::pair<const char*, const char*>> rows;
        bool memoKey;
        std::string message; // "" = passes
    } cases[] = {
        {"  ", {{"ID", "Integer"}}, false, "Please input Table Name"},
        {"t", {}, false, "No Field, Please add"},
        {"t", {{"ID", "Integer"}, {" ", "Integer"}}, false, "Please input Field Name, Row: 2"},
        {"t",
         {{"ID", "Integer"}, {"ID", "Integer"}},
         false,
         "Duplicate column name \"ID\" at row 1 and row 2"},
        {"t", {{"ID", "Integer"}, {"id", "Integer"}}, false, ""},
        {"t", {{"ID", ""}}, false, "Please select Data Type, Row: 1"},
        {"t", {{"Notes", "Memo"}}, true, "can not set primary key to data type Memo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dlg->findChild<QLineEdit*>("edtTableName")->setText(c.table);
        dlg->Columns()->setRowCount(0);
        for (auto [name, type] : c.rows) {
            int r = dlg->Columns()->rowCount();
            dlg->Columns()->insertRow(r);
            dlg->SetColumnRow(r, name, type, {}, false, c.memoKey);
        }
        QString text;
        if (!c.message.empty()) ClickOnNextBox("OK", &text);
        EXPECT_EQ(dlg->ValidateInput(), c.message.empty());
        EXPECT_EQ(text.toStdString(), c.message);
    }
}

// OK creates the table through the creator, shows the result window, and the
// file it wrote is read by an independent DBF reader.
TEST_F(CreateTable, CreatesATableThatDbfreadReads) {
    dlg->findChild<QLineEdit*>("edtTableName")->setText("people");
    Rows({{"ID", "Integer"}, {"NAME", "Char(20)"}, {"BORN", "Date"}, {"NOTES", "Memo"}});
    dlg->ViewSql();
    EXPECT_TRUE(dlg->SqlViewText().contains("people", Qt::CaseInsensitive));
    dlg->ViewForm();
    QString result;
    AnswerNextModal([&](QWidget* w) {
        if (auto* m = qobject_cast<TSqlMessageForm*>(w)) result = m->ResultText();
        w->close();
    });
    ASSERT_TRUE(dlg->OkClicked());
    EXPECT_EQ(result, "Table created.");
    EXPECT_TRUE(dlg->Created());
    std::string out = Shell("/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1]); "
                            "print(' '.join(f.name+':'+f.type for f in t.fields))\" '" +
                            sides.DbfDir + "/people.dbf' 2>&1");
    // Visual FoxPro adds its hidden _NullFlags field after the columns.
    EXPECT_EQ(out.substr(0, out.find(" _NullFlags")), "ID:I NAME:C BORN:D NOTES:M") << out;
}

// View-only shows a table's structure: OK just closes, View SQL still works.
TEST_F(CreateTable, ViewOnlyClosesWithoutValidating) {
    TCreateTableDlg view;
    view.SetViewOnly();
    view.SetCreator(creator.get());
    TTableInfo info("", "Any Name!");
    info.Fields = TStringList{"A"};
    info.FieldTypes.SetValue("A", "Integer");
    view.LoadTableInfo(info);
    EXPECT_EQ(view.Columns()->rowCount(), 1);
    EXPECT_TRUE(view.OkClicked());
    EXPECT_EQ(PendingModalAnswers(), 0);
    view.ViewSql();
    EXPECT_TRUE(view.SqlViewText().startsWith("CREATE TABLE", Qt::CaseInsensitive))
        << view.SqlViewText().toStdString();
}

TEST_F(CreateTable, InsertAndDeleteRows) {
    QTableWidget* g = dlg->Columns();
    dlg->InsertRow(0); // empty grid: first row
    EXPECT_EQ(g->rowCount(), 1);
    dlg->InsertRow(0);
    EXPECT_EQ(g->rowCount(), 2);
    g->setCurrentCell(-1, -1);
    QString text;
    ClickOnNextBox("OK", &text);
    dlg->DeleteRow(0);
    EXPECT_EQ(text, "Please select the COLUMN you want to delete.");
    g->setCurrentCell(0, 0);
    dlg->DeleteRow(0);
    EXPECT_EQ(g->rowCount(), 1);
}

// The browser's Drop Table: a folder or view node gets a message; Cancel
// keeps the table, OK drops it and refreshes the tree.
TEST_F(CreateTable, BrowserDropsWithConfirmation) {
    TMainForm form(&sides.Source, &sides.Dest);
    sides.Dest.SqlExecutorAs<TSqlExecutor>()->Execute("create table gone (a int)");
    form.RefreshLogonState();
    TDBObjectView* view = form.TargetView();
    auto* tree = form.findChild<QTreeWidget*>("tvTarget");
    QString text;
    tree->setCurrentItem(view->TablesNode());
    ClickOnNextBox("OK", &text);
    view->DropTable();
    EXPECT_EQ(text, "Please select a table.");
    ASSERT_EQ(view->TablesNode()->childCount(), 1);

    struct Case {
        const char* button;
        int left;
    } cases[] = {{"Cancel", 1}, {"OK", 0}};
    for (const Case& c : cases) {
        tree->setCurrentItem(view->TablesNode()->child(0));
        view->TablesNode()->child(0)->setSelected(true);
        ClickOnNextBox(c.button, &text);
        view->DropTable();
        EXPECT_EQ(text.toLower(), "drop table gone?");
        EXPECT_EQ(view->TablesNode()->childCount(), c.left);
    }
}
