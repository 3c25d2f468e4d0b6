// The create-table dialog over the real table creators and the object
// browser's table commands on a DBF folder.
#include "UiTestSupport.h"

#include "db/DBDictionary.h"
#include "db/SqlExecutor.h"
#include "db/TableCreator.h"
#include "db/TableInfo.h"
#include "ui/CreateTableDlg.h"
#include "ui/DBObjectView.h"
#include "ui/MDIPager.h"
#include "ui/MainForm.h"
#include "ui/SqlForm.h"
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

// Asks the object factory for a creator by flavour name and narrows it to a table creator. The
// dynamic_cast gives null when the factory's object is not a TTableCreator, so every caller here
// passes a name it expects the factory to know and uses the result at once.
std::unique_ptr<TTableCreator> Creator(const std::string& type) {
    std::unique_ptr<TObject> o = TDBObjectFactory::NewTableCreator(type);
    return std::unique_ptr<TTableCreator>(dynamic_cast<TTableCreator*>(o.release()));
}

// Runs a shell command and returns all it printed. A failed popen gives an empty string rather
// than an error. Reading through a 512-byte buffer joins long lines back together, because fgets
// keeps appending until each line's end.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    if (p) pclose(p);
    return out;
}

// Each test starts with both sides logged on, the target being a Visual FoxPro DBF folder, and one
// Dbf creator and one dialog tied to that target's executor and dictionary. The test is skipped
// when the fixtures folder is missing.
struct CreateTable : ::testing::Test {
    void SetUp() override {
        // The Qt application must exist before the dialog below is built, because the dialog is a
        // widget.
        EnsureQtApp();
        VELMORA_REQUIRE_FIXTURES();
        // An ASSERT in SetUp ends the test here, so the creator and the dialog are never used
        // after a failed logon.
        ASSERT_TRUE(sides.Logon("VisualFoxPro"));
        creator = Creator("Dbf");
        creator->SetSqlExecutor(sides.Dest.SqlExecutorAs<TSqlExecutor>());
        dlg = std::make_unique<TCreateTableDlg>();
        // The creator decides which grid columns and tab pages the dialog shows, as
        // ColumnsShownPerSide checks.
        dlg->SetCreator(creator.get());
        dlg->SetDictionary(sides.Dest.DictionaryAs<TDBDictionary>());
    }
    // Replaces the grid's rows with the given name and type pairs. Each row is appended at the
    // current row count, so the order of the list becomes the order of the columns.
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
    // Column 4 holds the primary-key check boxes. It stays shown for this Visual FoxPro folder
    // even though the indexes page is hidden.
    EXPECT_FALSE(g->isColumnHidden(4));
    EXPECT_FALSE(pages->isTabVisible(1));
    // An Access creator, with no dictionary set, shows NOT NULL (column 3) and the indexes page
    // (tab 1). Defaults (column 2) and auto-increment (column 5) stay hidden.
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
    // Each case fills the name and rows and then expects two things: ValidateInput passes exactly
    // when the message is empty, and the box shows exactly that message. The ID/id case passes, so
    // the duplicate check tells names apart by letter case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dlg->findChild<QLineEdit*>("edtTableName")->setText(c.table);
        dlg->Columns()->setRowCount(0);
        for (auto [name, type] : c.rows) {
            int r = dlg->Columns()->rowCount();
            dlg->Columns()->insertRow(r);
            // The last argument ticks the row's primary-key box; only the Memo case sets it.
            dlg->SetColumnRow(r, name, type, {}, false, c.memoKey);
        }
        QString text;
        // An answer is queued only for failing cases. A passing case opens no box, so text stays
        // empty and is compared with the empty message.
        if (!c.message.empty()) ClickOnNextBox("OK", &text);
        EXPECT_EQ(dlg->ValidateInput(), c.message.empty());
        EXPECT_EQ(text.toStdString(), c.message);
    }
}

// OK creates the table through the creator, shows the result window, and the
// file it wrote is read by an independent DBF reader.
TEST_F(CreateTable, CreatesATableThatDbfreadReads) {
    dlg->findChild<QLineEdit*>("edtTableName")->setText("people");
    // One column of each kind: integer, character, date and memo. These are the four type letters
    // the reader reports below.
    Rows({{"ID", "Integer"}, {"NAME", "Char(20)"}, {"BORN", "Date"}, {"NOTES", "Memo"}});
    // ViewSql builds the CREATE TABLE text from the rows. ViewForm switches back to the grid
    // before OK.
    dlg->ViewSql();
    EXPECT_TRUE(dlg->SqlViewText().contains("people", Qt::CaseInsensitive));
    dlg->ViewForm();
    QString result;
    // OkClicked shows the result window modally. The handler takes its text and closes it so that
    // OkClicked can return.
    AnswerNextModal([&](QWidget* w) {
        if (auto* m = qobject_cast<TSqlMessageForm*>(w)) result = m->ResultText();
        w->close();
    });
    ASSERT_TRUE(dlg->OkClicked());
    EXPECT_EQ(result, "Table created.");
    EXPECT_TRUE(dlg->Created());
    // Python's stderr is joined to the output, so a missing module or an unreadable file lands in
    // out. It then fails the comparison and is printed with it.
    std::string out = Shell("/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1]); "
                            "print(' '.join(f.name+':'+f.type for f in t.fields))\" '" +
                            sides.DbfDir + "/people.dbf' 2>&1");
    // Visual FoxPro adds its hidden _NullFlags field after the columns.
    EXPECT_EQ(out.substr(0, out.find(" _NullFlags")), "ID:I NAME:C BORN:D NOTES:M") << out;
}

// Each flavour's dialog offers exactly the types the flavour holds: a new
// row gets Char(254), a table with a column of every offered type is
// created, and the primary key is offered only where the flavour has an
// index file, for columns whose keys it can index.
TEST_F(CreateTable, TypesAndKeysPerFlavour) {
    // The dBaseIV list is shared by dBaseIV and dBaseV. The shorter xbase list is shared by
    // dBaseIII, FoxPro2 and HiPerSix.
    const QStringList dBaseIV{"Char(254)", "Memo",    "Numeric", "Double", "Float",
                              "Date",      "Logical", "General", "Binary"};
    const QStringList xbase{"Char(254)", "Memo", "Numeric", "Date", "Logical"};
    struct TCase {
        const char* Flavour;
        QStringList Types;
        bool Keys;
    } cases[] = {
        {"dBaseIII", xbase, false},
        {"dBaseIV", dBaseIV, true},
        {"dBaseV", dBaseIV, true},
        {"dBaseVII",
         {"Char(254)", "Memo", "Numeric", "Integer", "Double", "Float", "Date", "Logical", "General",
          "Timestamp", "Binary", "Autoinc"},
         true},
        {"FoxPro2", xbase, true},
        {"VisualFoxPro",
         {"Char(254)", "Varchar(254)", "Memo", "Numeric", "Integer", "Double", "Float", "DateTime", "Date",
          "Currency", "Logical", "General", "Blob", "Varbinary(254)"},
         true},
        {"HiPerSix", xbase, false},
    };
    // Each flavour gets its own TTwoSides logged on with that flavour, so the types offered come
    // from that flavour's dictionary.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Flavour);
        TTwoSides side;
        ASSERT_TRUE(side.Logon(c.Flavour));
        auto dbf = Creator("Dbf");
        dbf->SetSqlExecutor(side.Dest.SqlExecutorAs<TSqlExecutor>());
        TCreateTableDlg d;
        d.SetCreator(dbf.get());
        d.SetDictionary(side.Dest.DictionaryAs<TDBDictionary>());
        // On an empty grid, InsertRow(0) adds the first row. Its column 1 holds the combo whose
        // items are compared below.
        d.InsertRow(0);
        auto* combo = qobject_cast<QComboBox*>(d.Columns()->cellWidget(0, 1));
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        EXPECT_EQ(offered, c.Types);
        EXPECT_EQ(combo->currentText(), "Char(254)");
        // The key column is shown exactly when the flavour is expected to take keys.
        EXPECT_EQ(!d.Columns()->isColumnHidden(4), c.Keys);

        d.findChild<QLineEdit*>("edtTableName")->setText("kinds");
        if (c.Keys) {
            // A key of 254 bytes is longer than MDX and CDX keys; 20 is fine; a
            // memo never is one.
            for (auto [type, ok] : {std::pair{"Char(254)", false}, {"Memo", false}, {"Char(20)", true}}) {
                // The grid is kept at a single row, which SetColumnRow overwrites on each round.
                d.Columns()->setRowCount(1);
                d.SetColumnRow(0, "K", type, {}, false, true);
                QString text;
                if (!ok) ClickOnNextBox("OK", &text);
                EXPECT_EQ(d.ValidateInput(), ok) << type;
                // The expected refusal names the type, e.g. "can not set primary key to data type
                // Char(254)". An accepted type opens no box and leaves text empty.
                EXPECT_EQ(text, ok ? QString() : QString("can not set primary key to data type ") + type);
            }
        }
        d.Columns()->setRowCount(0);
        // One column per offered type, named F1, F2 and so on. The 14 Visual FoxPro types give F1
        // to F14.
        for (const QString& type : c.Types) {
            int r = d.Columns()->rowCount();
            d.Columns()->insertRow(r);
            d.SetColumnRow(r, "F" + QString::number(r + 1), type);
        }
        AnswerNextModal([](QWidget* w) { w->close(); }); // "Table created."
        ASSERT_TRUE(d.OkClicked());
        // The table is read back through the dictionary. A field count equal to the number of
        // types shows that every offered type was created.
        auto info = side.Dest.DictionaryAs<TDBDictionary>()->GetTableInfo("", "kinds");
        EXPECT_EQ(info->Fields.Count(), static_cast<size_t>(c.Types.size()));
    }
}

// A type the flavour refuses, typed into the dialog: the engine's message
// comes with a line in front naming the flavour as users know it; the same
// in an SQL window.
TEST_F(CreateTable, RefusedTypeNamesTheFlavour) {
    TTwoSides side;
    // FoxPro2 offers only the xbase types, so the Integer column below is refused.
    ASSERT_TRUE(side.Logon("FoxPro2"));
    auto dbf = Creator("Dbf");
    dbf->SetSqlExecutor(side.Dest.SqlExecutorAs<TSqlExecutor>());
    TCreateTableDlg d;
    d.SetCreator(dbf.get());
    d.findChild<QLineEdit*>("edtTableName")->setText("t");
    d.InsertRow(0);
    d.SetColumnRow(0, "N", "Integer");
    const QString engine = "Feild type I not allowed for table type dfFoxPro2";
    const QString note =
        "A FoxPro 2 table cannot hold this field type; it holds Char, Memo, Numeric, Date and "
        "Logical fields.";
    QString text;
    // The answer is queued before OkClicked because the message box is modal and would block it
    // otherwise.
    ClickOnNextBox("OK", &text);
    EXPECT_FALSE(d.OkClicked());
    EXPECT_EQ(text, note + "\n" + engine);

    // The same refused type is sent as SQL through a query window. The two-line message is then
    // expected in the window's memo rather than in a box.
    TMainForm form(&side.Source, &side.Dest);
    form.RefreshLogonState();
    TSqlForm* sql = form.NewQuery(false);
    sql->SetSqlText("create table t (n integer)");
    sql->RunSql();
    EXPECT_TRUE(sql->MemoText().contains(note + "\n" + engine)) << sql->MemoText().toStdString();
    // The query window is closed while the main form still exists.
    form.Pager()->CloseAll();
}

// View-only shows a table's structure: OK just closes, View SQL still works.
TEST_F(CreateTable, ViewOnlyClosesWithoutValidating) {
    TCreateTableDlg view;
    view.SetViewOnly();
    view.SetCreator(creator.get());
    // The name "Any Name!" would fail validation, so passing OK proves that view-only skips the
    // checks.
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
    // Inserting on an empty grid adds the first row; inserting again makes two.
    dlg->InsertRow(0); // empty grid: first row
    EXPECT_EQ(g->rowCount(), 1);
    dlg->InsertRow(0);
    EXPECT_EQ(g->rowCount(), 2);
    // With no current cell, DeleteRow shows a message instead of deleting, and the grid keeps its
    // two rows.
    g->setCurrentCell(-1, -1);
    QString text;
    ClickOnNextBox("OK", &text);
    dlg->DeleteRow(0);
    EXPECT_EQ(text, "Please select the COLUMN you want to delete.");
    g->setCurrentCell(0, 0);
    // With the current cell on row 0, one row is removed, leaving one.
    dlg->DeleteRow(0);
    EXPECT_EQ(g->rowCount(), 1);
}

// The browser's Drop Table: a folder or view node gets a message; Cancel
// keeps the table, OK drops it and refreshes the tree.
TEST_F(CreateTable, BrowserDropsWithConfirmation) {
    TMainForm form(&sides.Source, &sides.Dest);
    // The table is made directly through the executor before RefreshLogonState, so the refreshed
    // tree lists it under Tables.
    sides.Dest.SqlExecutorAs<TSqlExecutor>()->Execute("create table gone (a int)");
    form.RefreshLogonState();
    TDBObjectView* view = form.TargetView();
    auto* tree = form.findChild<QTreeWidget*>("tvTarget");
    QString text;
    // The Tables folder node itself is selected, not a table, so DropTable answers with a message.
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
        // The prompt is compared in lower case, so only its wording and the table name are
        // checked.
        EXPECT_EQ(text.toLower(), "drop table gone?");
        EXPECT_EQ(view->TablesNode()->childCount(), c.left);
    }
}

// "View Table Struct" on two tables in turn: nothing of the first (its SQL
// view) stays; the DBF's own types come back with length and decimals; the
// keys are what the index file holds, so a column named id without an index
// is no key.
TEST_F(CreateTable, StructOfTwoTablesInTurn) {
    auto* exec = sides.Dest.SqlExecutorAs<TSqlExecutor>();
    // t1 has a column named id but no primary key. t2 has a key on code, which gives an index file
    // with one tag.
    exec->Execute("create table t1 (id integer, qty numeric(5,0), notes memo)");
    exec->Execute("create table t2 (code char(8) primary key, price numeric(10,2))");
    TMainForm form(&sides.Source, &sides.Dest);
    form.RefreshLogonState();
    TDBObjectView* view = form.TargetView();
    auto* tree = form.findChild<QTreeWidget*>("tvTarget");
    // Finds the table node by name in any letter case and makes it both current and selected, as
    // the drop test does.
    auto select = [&](const QString& name) {
        for (int i = 0; i < view->TablesNode()->childCount(); ++i)
            if (view->TablesNode()->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) {
                tree->setCurrentItem(view->TablesNode()->child(i));
                view->TablesNode()->child(i)->setSelected(true);
            }
    };
    struct Row {
        QString name, type;
        bool key;
    };
    // Reads each grid row as its name (column 0), the combo's type (column 1) and the key box
    // (column 4).
    auto rows = [](TCreateTableDlg* d) {
        std::vector<Row> out;
        QTableWidget* g = d->Columns();
        for (int r = 0; r < g->rowCount(); ++r)
            out.push_back({g->item(r, 0)->text(),
                           qobject_cast<QComboBox*>(g->cellWidget(r, 1))->currentText(),
                           g->item(r, 4)->checkState() == Qt::Checked});
        return out;
    };
    // StructDialog is the one dialog reused for every table, so the second showing can be checked
    // for anything left over from the first.
    TCreateTableDlg* d = view->StructDialog();

    select("t1");
    std::vector<Row> first;
    // Any window other than the structure dialog fails the test and is closed, so that
    // ViewTableStruct can return.
    AnswerNextModal([&](QWidget* w) {
        if (w != d) {
            ADD_FAILURE() << "unexpected window " << w->windowTitle().toStdString();
            return w->close(), void();
        }
        first = rows(d);
        // Switching to the SQL view before closing sets up the second showing. That showing must
        // come back on the design page with no SQL text.
        d->ViewSql();
        d->reject();
    });
    view->ViewTableStruct();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].type, "Integer");
    EXPECT_FALSE(first[0].key) << "a column named id without an index is no key";
    // Numeric types come back with length and decimals, here 5 and 0.
    EXPECT_EQ(first[1].type, "Numeric(5,0)");
    EXPECT_EQ(first[2].type, "Memo");

    select("t2");
    d->setProperty("answered", false); // the same dialog is shown again
    std::vector<Row> second;
    QString sqlShown;
    int indexRows = -1;
    QString tag;
    AnswerNextModal([&](QWidget* w) {
        if (w != d) {
            ADD_FAILURE() << "unexpected window " << w->windowTitle().toStdString();
            return w->close(), void();
        }
        second = rows(d);
        sqlShown = d->SqlViewText();
        indexRows = d->Indexes()->rowCount();
        if (indexRows > 0) tag = d->Indexes()->item(0, 0)->text();
        d->reject();
    });
    view->ViewTableStruct();
    // Empty SQL text and a visible design panel show that t1's SQL view was not carried over to
    // t2.
    EXPECT_TRUE(sqlShown.isEmpty()) << sqlShown.toStdString();
    EXPECT_TRUE(d->findChild<QWidget*>("pnlDesign")->isVisibleTo(d));
    EXPECT_TRUE(d->windowTitle().contains("t2", Qt::CaseInsensitive));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].type, "Char(8)");
    EXPECT_TRUE(second[0].key);
    EXPECT_EQ(second[1].type, "Numeric(10,2)");
    EXPECT_FALSE(second[1].key);
    EXPECT_EQ(indexRows, 1);
    // t2's single index comes from its primary key, and its tag name begins with "pk".
    EXPECT_TRUE(tag.startsWith("pk", Qt::CaseInsensitive)) << tag.toStdString();
    EXPECT_TRUE(d->findChild<QTabWidget*>("pcTable")->isTabVisible(1));
}
