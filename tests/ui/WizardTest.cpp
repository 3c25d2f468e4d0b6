// The wizards as a user drives them, on real Access files into a Visual
// FoxPro folder: steps, checks, maps, runs, Stop, saving and opening.
#include "WizardTestSupport.h"

#include "core/ConvertKinds.h"
#include "core/Environment.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "db/AccessDBLogonOption.h"
#include "db/DBDictionary.h"
#include "db/DBFDBLogonOption.h"
#include "db/DBLogon.h"
#include "platform/ConsoleCommand.h"
#include "session/ConvertSession.h"
#include "session/ConvertTypeOptions.h"
#include "session/ItemMapColumnOptions.h"
#include "session/ItemMapOptions.h"
#include "session/RecentList.h"
#include "ui/BatchFileDlg.h"
#include "ui/ConvertDlg.h"
#include "ui/CreateTableDlg.h"
#include "ui/DBObjectView.h"
#include "ui/FieldMapGrid.h"
#include "ui/ItemMapDlg.h"
#include "ui/MainForm.h"
#include "ui/SessionSaveDlg.h"
#include "ui/UIPackages.h"
#include "ui/ViewDataForm.h"
#include "ui/WizardLauncher.h"
#include "ui/areas/DestControllers.h"
#include "ui/areas/ItemMapColumns.h"
#include "ui/areas/ItemMapController.h"
#include "ui/areas/ItemMapFieldsColumn.h"
#include "ui/areas/SourceControllers.h"
#include "ui/areas/SummaryControllers.h"
#include "ui/framework/ConvertSessionViewConfiguration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <fstream>

using namespace velmora;

namespace {

// A controller with a sub-controller that does not hand it its package.
struct TParentController : TDataConvertController {
    TParentController() { AddSubController(std::make_unique<TDataConvertController>()); }
};

struct TWizards : test::TWizardTest {
    long long SourceCount(const std::string& table) {
        TDacQuery q(Source->GetConnection());
        q.SetSQL("select count(*) from [" + table + "]");
        q.Open();
        return std::stoll(q.Fields(0).AsString());
    }
    static void Choose(QComboBox* box, const QString& text) {
        int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    // While it lives: OK (or Cancel) on each create-table dialog that shows,
    // and the window that follows it (the statements) closed; what showed is
    // recorded.
    struct TCreateTableAnswer {
        QStringList Shown;
        bool Accept = true;
        QTimer Timer;
        TCreateTableAnswer() {
            Timer.setInterval(5);
            QObject::connect(&Timer, &QTimer::timeout, [this] {
                auto* dlg = qobject_cast<TCreateTableDlg*>(QApplication::activeModalWidget());
                if (!dlg || !dlg->isVisible()) return;
                Shown << "dialog";
                QTimer::singleShot(0, [this] {
                    QWidget* inner = QApplication::activeModalWidget();
                    if (!inner || qobject_cast<TCreateTableDlg*>(inner)) return;
                    if (auto* box = qobject_cast<QMessageBox*>(inner)) Shown << box->text();
                    inner->close();
                });
                if (!Accept || !dlg->OkClicked()) dlg->reject();
            });
            Timer.start();
        }
    };
    // A table-to-table wizard on Customers into CUST, at its summary.
    std::unique_ptr<TConvertWizard> CustomersAtSummary(bool createTable = true) {
        if (createTable) Dbf("create table CUST (CUSTID char(5), NAME char(40), CITY char(15))");
        auto w = NewWizard("TableToTable");
        Choose(w->StepOf<TOpenTableDlg>()->TableBox(), "Customers");
        EXPECT_EQ(w->Next(), "");
        auto* target = w->StepOf<TSetTableDlg>();
        target->TableBox()->setCurrentText("CUST");
        TFieldMapView& map = test::FieldMapOf(*w);
        map.SelectAll(false);
        for (auto [row, field] : {std::pair{0, "CUSTID"}, {1, "NAME"}, {5, "CITY"}}) {
            map.SetIncluded(row, true);
            map.SetDestField(row, field);
        }
        EXPECT_EQ(w->Next(), "");
        return w;
    }
};

// Every Northwind table into an empty folder, each "To Be Created": the
// tables exist afterwards with the source's row counts, dbfread agrees, and
// the main window's target tree lists them without a Refresh.
TEST_F(TWizards, TableSetToTableSetCreatesEveryTable) {
    TMainForm form(Source.get(), Dest.get());
    form.RefreshLogonState();
    ASSERT_EQ(form.TargetView()->TablesNode()->childCount(), 0);
    auto w = NewWizard("TableSetToTableSet");
    auto* source = w->StepOf<TSelectSourceDBSchemaDlg>();
    source->findChild<QPushButton*>("btnSelectAll")->click();
    int tables = source->Grid()->rowCount();
    ASSERT_GE(tables, 8);
    EXPECT_EQ(w->Next(), "");
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Target");
    EXPECT_EQ(w->Next(), "");
    auto* map = &test::ItemMapOf(*w);
    ASSERT_EQ(map->Grid()->rowCount(), tables);
    for (int r = 0; r < tables; ++r)
        EXPECT_EQ(map->MapView().DestOf(r), "To Be Created") << r;
    std::vector<std::string> viewed;
    map->OnShowRows = [&](const std::string& side, const std::string& sql) {
        viewed.push_back(side + ": " + sql);
    };
    map->Grid()->findChild<QToolButton*>("btnSourceRows0")->click();
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_EQ(viewed[0].rfind("source: select * from ", 0), 0u) << viewed[0];
    EXPECT_TRUE(map->Grid()->isColumnHidden(TItemMapUIPackage::ColRows));
    EXPECT_EQ(w->Next(), "");
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Summary");
    EXPECT_EQ(w->Next(), "");
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Convert");
    EXPECT_TRUE(Warnings.isEmpty()) << Warnings.join("\n").toStdString();

    QTableWidget* results = w->ConvertStep().ResultGrid();
    ASSERT_EQ(results->rowCount(), tables) << w->ConvertStep().Output()->toPlainText().toStdString();
    QTreeWidgetItem* tree = form.TargetView()->TablesNode();
    EXPECT_EQ(tree->childCount(), tables);
    for (int r = 0; r < tables; ++r) {
        std::string source = map->Grid()->item(r, TItemMapUIPackage::ColSource)->text().toStdString();
        std::string dest = map->MapView().DestOf(r).toStdString(); // the created table now
        ASSERT_NE(dest, "To Be Created") << source;
        EXPECT_FALSE(form.findChild<QTreeWidget*>("tvTarget")
                         ->findItems(QString::fromStdString(dest), Qt::MatchFixedString | Qt::MatchRecursive)
                         .isEmpty())
            << dest;
        EXPECT_EQ(results->item(r, 1)->text(), "Success") << source;
        std::string count = std::to_string(SourceCount(source));
        EXPECT_EQ(Column("select count(*) from " + dest), std::vector<std::string>{count}) << source;
        EXPECT_EQ(std::to_string(DbfreadCount(dest + ".dbf")), count) << source << " into " << dest;
        EXPECT_EQ(map->Grid()->item(r, TItemMapUIPackage::ColRows)->text().toStdString(), count) << source;
        EXPECT_EQ(map->Grid()->item(r, TItemMapUIPackage::ColResult)->text(), "Success") << source;
    }
    EXPECT_FALSE(map->Grid()->isColumnHidden(TItemMapUIPackage::ColRows));
    map->Grid()->findChild<QToolButton*>("btnDestRows0")->click();
    ASSERT_EQ(viewed.size(), 2u);
    EXPECT_EQ(viewed[1], "dest: select * from " + map->MapView().DestOf(0).toStdString()) << viewed[1];
}

// Into an existing table with a map edited in the grid: columns left out,
// two renamed, one matched by name; the edits survive Back/Next and a change
// of load type.
TEST_F(TWizards, TableToTableWithAnEditedMap) {
    auto w = CustomersAtSummary();
    ASSERT_EQ(w->StepName(w->CurrentStep()), "Summary") << Warnings.join("\n").toStdString();
    w->Back();
    auto* target = w->StepOf<TSetTableDlg>();
    Choose(target->LoadTypeBox(), "Replace");
    w->Back();
    EXPECT_EQ(w->Next(), "");
    EXPECT_EQ(test::FieldMapOf(*w).DestField(1), "NAME");
    EXPECT_FALSE(test::FieldMapOf(*w).Included(2));
    EXPECT_EQ(w->Next(), "");
    EXPECT_EQ(w->Next(), ""); // runs
    EXPECT_EQ(Column("select count(*) from CUST"), std::vector<std::string>{"91"})
        << w->ConvertStep().Output()->toPlainText().toStdString();
    EXPECT_EQ(Column("select NAME from CUST where CUSTID = 'ALFKI'"),
              std::vector<std::string>{"Alfreds Futterkiste"});
    EXPECT_EQ(Column("select CITY from CUST where CUSTID = 'ALFKI'"), std::vector<std::string>{"Berlin"});
    // View shows the destination rows in a modal viewer.
    bool viewed = false;
    QTimer::singleShot(0, [&viewed] {
        if (auto* v = qobject_cast<TViewDataForm*>(QApplication::activeModalWidget())) {
            viewed = v->Query() && !v->Query()->Eof();
            v->close();
        }
    });
    w->ConvertStep().ViewButton()->click();
    EXPECT_TRUE(viewed);
    // Back from a finished run, and the same run again (Replace).
    w->Back();
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Summary");
    EXPECT_EQ(w->Next(), "");
    EXPECT_EQ(Column("select count(*) from CUST"), std::vector<std::string>{"91"});
}

// The summary's "Verify the written rows after each item" reaches the run:
// the rows are read back and compared, and the choice stays out of the
// session file.
TEST_F(TWizards, VerifyBoxReachesTheRun) {
    auto w = CustomersAtSummary();
    ASSERT_EQ(w->StepName(w->CurrentStep()), "Summary") << Warnings.join("\n").toStdString();
    auto* summary = w->StepOf<TSummaryDlg>();
    ASSERT_TRUE(summary->VerifyBox());
    EXPECT_FALSE(summary->VerifyBox()->isChecked());
    summary->VerifyBox()->setChecked(true);
    EXPECT_EQ(w->Next(), ""); // runs
    const QString output = w->ConvertStep().Output()->toPlainText();
    EXPECT_TRUE(output.contains("Verified: 91 rows")) << output.toStdString();
    const std::string saved = Dir + "/verified.ses";
    w->WriteSession(saved);
    EXPECT_EQ(LowerCase(test::ReadFileBytes(saved)).find("verif"), std::string::npos);
    // Unticked, the next run compares nothing.
    w->Back();
    summary->VerifyBox()->setChecked(false);
    EXPECT_EQ(w->Next(), "");
    EXPECT_FALSE(w->ConvertStep().Output()->toPlainText().contains("Verified:"));
}

// What Next refuses, step by step, with the message shown.
TEST_F(TWizards, NextRefusesWithTheStepsMessages) {
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    auto w = NewWizard("TableToTable");
    EXPECT_EQ(w->Next(), "choice or input table name");
    Choose(w->StepOf<TOpenTableDlg>()->TableBox(), "Shippers");
    ASSERT_EQ(w->Next(), "");
    auto* target = w->StepOf<TSetTableDlg>();
    TFieldMapView& map = test::FieldMapOf(*w);
    // The table proposed from the source does not exist: Next offers to create it.
    EXPECT_EQ(w->Next(), "Table \"Shippers\" does not exist in the destination. Create it now?");
    target->TableBox()->setCurrentText("");
    EXPECT_EQ(w->Next(), "select table name");
    target->TableBox()->setCurrentText("SHIP");
    ASSERT_EQ(map.RowCount(), 3); // ShipperID, CompanyName, Phone
    EXPECT_EQ(map.DestField(2), "PHONE");
    struct TCase {
        std::function<void()> Edit;
        QString Message;
    } cases[] = {
        {[&] { map.SelectAll(false); }, "please select table fields."},
        {[&] { map.SetIncluded(1, true), map.SetIncluded(2, true), map.SetDestField(1, "PHONE"); },
         "field #3 should not same as field #2 please change it."},
        {[&] { map.SetDestField(1, "NAME"), Choose(target->LoadTypeBox(), "Update"); }, "select update key"},
        {[&] { Choose(target->findChild<QComboBox*>("cbbUpdateKey"), "PHONE"); }, ""},
    };
    for (const TCase& c : cases) {
        c.Edit();
        EXPECT_EQ(w->Next(), c.Message);
        if (c.Message.isEmpty()) break;
    }
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Summary");
    // An update key that no ticked row maps to.
    w->Back();
    map.SetIncluded(2, false);
    EXPECT_EQ(w->Next(), "Please check Update Key: PHONE");

    auto set = NewWizard("TableSetToTableSet");
    EXPECT_EQ(set->Next(), "Please select items.");
    EXPECT_EQ(set->StepName(set->CurrentStep()), "Open Source");
}

// Each kind: its steps, the first step's message, and the first step's
// value kept over Next and Back (the first step offers no Back).
TEST_F(TWizards, NavigationOfEveryKind) {
    struct TCase {
        const char* Kind;
        QStringList Steps;
        QString Empty;
        std::function<void(TConvertWizard&)> Fill;
        std::function<QString(TConvertWizard&)> Value;
    };
    // The source tables ticked on a set's first step.
    auto ticked = [](TConvertWizard& w) {
        QTableWidget* g = w.StepOf<TSelectSourceDBSchemaDlg>()->Grid();
        QStringList names;
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0)->checkState() == Qt::Checked) names << g->item(r, 1)->text();
        return names.join(",");
    };
    const TCase cases[] = {
        {"TableToTable",
         {"Source", "Target", "Summary", "Convert"},
         "choice or input table name",
         [](TConvertWizard& w) { Choose(w.StepOf<TOpenTableDlg>()->TableBox(), "Orders"); },
         [](TConvertWizard& w) { return w.StepOf<TOpenTableDlg>()->TableBox()->currentText(); }},
        {"QueryToTable",
         {"Source", "Target", "Summary", "Convert"},
         "Please input query.",
         [](TConvertWizard& w) { w.StepOf<TOpenQueryDlg>()->SetSql("select * from Orders"); },
         [](TConvertWizard& w) {
             return w.StepOf<TOpenQueryDlg>()->findChild<QsciScintilla*>("edtSql")->text();
         }},
        {"TableSetToTable",
         {"Open Source", "Target", "Summary", "Convert"},
         "Please select items.",
         [](TConvertWizard& w) { test::SelectTables(w, {"Orders"}); },
         ticked},
        {"TableSetToTableSet",
         {"Open Source", "Target", "Map", "Summary", "Convert"},
         "Please select items.",
         [](TConvertWizard& w) { test::SelectTables(w, {"Orders"}); },
         ticked},
    };
    for (const TCase& c : cases) {
        auto w = NewWizard(c.Kind);
        w->show();
        QStringList steps;
        for (int i = 0; i < w->StepCount(); ++i)
            steps << w->StepName(i);
        EXPECT_EQ(steps, c.Steps) << c.Kind;
        EXPECT_FALSE(w->findChild<QPushButton*>("btnBack")->isVisible()) << c.Kind;
        EXPECT_EQ(w->Next(), c.Empty) << c.Kind;
        c.Fill(*w);
        QString value = c.Value(*w);
        ASSERT_EQ(w->Next(), "") << c.Kind;
        EXPECT_EQ(w->windowTitle(), c.Steps[1]) << c.Kind;
        w->findChild<QPushButton*>("btnBack")->click();
        EXPECT_EQ(w->CurrentStep(), 0) << c.Kind;
        EXPECT_EQ(c.Value(*w), value) << c.Kind;
    }
}

// The form mapper over the steps of each kind: validating all reports the
// first failing step with its message (a broken source before a broken
// target), and a session saved from the steps, opened again (loaded onto the
// steps) and saved again gives the same file.
TEST_F(TWizards, FormMapperOfEveryKind) {
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    // Shippers (ShipperID, CompanyName, Phone) into SHIP.
    auto mapShippers = [](TConvertWizard& w) {
        auto* target = w.StepOf<TSetTableDlg>();
        target->TableBox()->setCurrentText("SHIP");
        TFieldMapView& map = test::FieldMapOf(w);
        map.SelectAll(false);
        map.SetIncluded(1, true), map.SetDestField(1, "NAME");
        map.SetIncluded(2, true), map.SetDestField(2, "PHONE");
    };
    auto tableBox = [](TConvertWizard& w) { return w.StepOf<TOpenTableDlg>()->TableBox(); };
    auto loadType = [](TConvertWizard& w) { return w.StepOf<TSetTableDlg>()->LoadTypeBox(); };
    struct TCase {
        const char* Kind;
        std::function<void(TConvertWizard&)> Source, Target; // filled as a user does
        std::function<void(TConvertWizard&)> BreakSource, BreakTarget;
        QString SourceMessage, TargetMessage; // TargetMessage "" when the target step has no check to break
    } cases[] = {
        {"TableToTable", [&](TConvertWizard& w) { Choose(tableBox(w), "Shippers"); }, mapShippers,
         [&](TConvertWizard& w) { tableBox(w)->setCurrentIndex(-1); },
         [&](TConvertWizard& w) { Choose(loadType(w), "Update"); }, "choice or input table name",
         "select update key"},
        {"QueryToTable",
         [](TConvertWizard& w) {
             w.StepOf<TOpenQueryDlg>()->SetSql("select ShipperID, CompanyName, Phone from Shippers");
         },
         mapShippers, [](TConvertWizard& w) { w.StepOf<TOpenQueryDlg>()->SetSql("  "); },
         [&](TConvertWizard& w) { Choose(loadType(w), "Upsert"); }, "Please input query.",
         "select update key"},
        {"TableSetToTable", [&](TConvertWizard& w) { test::SelectTables(w, {"Shippers"}); }, mapShippers,
         [&](TConvertWizard& w) { test::SelectTables(w, {}); },
         [&](TConvertWizard& w) { Choose(loadType(w), "Update"); }, "Please select items.",
         "select update key"},
        {"TableSetToTableSet",
         [&](TConvertWizard& w) {
             test::SelectTables(w, {"Shippers", "Region"});
         },
         [](TConvertWizard&) {}, [&](TConvertWizard& w) { test::SelectTables(w, {}); }, nullptr,
         "Please select items.", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        auto w = NewWizard(c.Kind);
        c.Source(*w);
        ASSERT_EQ(w->Next(), "");
        c.Target(*w);
        while (w->StepName(w->CurrentStep()) != "Summary")
            ASSERT_EQ(w->Next(), "");
        TConvertSessionFormMapper& mapper = w->ViewConfiguration().FormMapper();
        EXPECT_FALSE(mapper.ValidateAll().Failed());

        // Broken steps: the first one is reported, then the next.
        c.BreakSource(*w);
        if (c.BreakTarget) c.BreakTarget(*w);
        TViewValidation v = mapper.ValidateAll();
        EXPECT_EQ(v.Message, c.SourceMessage);
        EXPECT_EQ(v.Step, w->Step(0));
        c.Source(*w);
        v = mapper.ValidateAll();
        EXPECT_EQ(v.Message, c.TargetMessage);
        EXPECT_EQ(v.Step, c.BreakTarget ? w->Step(1) : nullptr);
        if (c.BreakTarget) Choose(loadType(*w), "Append");
        ASSERT_FALSE(mapper.ValidateAll().Failed()) << mapper.ValidateAll().Message.toStdString();

        std::string saved = Dir + "/saved-" + c.Kind + ".ses", again = Dir + "/again-" + c.Kind + ".ses";
        mapper.SaveAll();
        w->WriteSession(saved);
        auto o = NewWizard(c.Kind);
        o->OpenSession(saved);
        EXPECT_EQ(o->StepName(o->CurrentStep()), "Summary");
        TConvertSessionFormMapper& opened = o->ViewConfiguration().FormMapper();
        EXPECT_FALSE(opened.ValidateAll().Failed()) << opened.ValidateAll().Message.toStdString();
        opened.SaveAll();
        o->WriteSession(again);
        auto text = [](const std::string& f) {
            std::ifstream in(f);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        EXPECT_FALSE(text(saved).empty());
        EXPECT_EQ(text(again), text(saved));
    }
    EXPECT_TRUE(Warnings.isEmpty()) << Warnings.join("\n").toStdString();
}

// A change on one page reaches what depends on it: the target table is
// proposed from the source, the load type shows or hides the update key
// (and leaves the map alone), a new source table gives the map its columns.
TEST_F(TWizards, ChangesReachTheDependentAreas) {
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    auto w = NewWizard("TableToTable");
    QComboBox* source = w->StepOf<TOpenTableDlg>()->TableBox();
    Choose(source, "Shippers");
    ASSERT_EQ(w->Next(), "");
    auto* target = w->StepOf<TSetTableDlg>();
    EXPECT_EQ(target->TableBox()->currentText(), "Shippers");
    target->TableBox()->setCurrentText("SHIP");
    TFieldMapView& map = test::FieldMapOf(*w);
    ASSERT_EQ(map.RowCount(), 3);
    EXPECT_EQ(map.DestField(2), "PHONE");
    map.SetIncluded(0, false);
    map.SetDestField(1, "NAME");
    auto* key = target->findChild<QComboBox*>("cbbUpdateKey");
    struct TCase {
        const char* LoadType;
        bool KeyShown;
        QString Message;
    } cases[] = {
        {"Update", true, "select update key"}, {"Upsert", true, "select update key"}, {"Append", false, ""}};
    for (const TCase& c : cases) {
        Choose(target->LoadTypeBox(), c.LoadType);
        EXPECT_EQ(key->isVisibleTo(target), c.KeyShown) << c.LoadType;
        EXPECT_EQ(w->Next(), c.Message) << c.LoadType;
    }
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Summary");
    EXPECT_EQ(map.DestField(1), "NAME");
    w->Back();
    w->Back();
    Choose(source, "Customers");
    ASSERT_EQ(map.RowCount(), 11);
    EXPECT_EQ(map.SourceField(0), "CustomerID");
    EXPECT_EQ(target->TableBox()->currentText(), "SHIP");
    EXPECT_EQ(Warnings, QStringList({"select update key", "select update key"}));
}

// A view's registered events: off, a control changed by the program is not
// reported; on again, a change is; the remembered handlers are found by
// name without regard to case.
TEST_F(TWizards, ViewEventsOffAndOn) {
    QWidget form;
    auto* box = new QComboBox(&form);
    box->setObjectName("cbbLoadType");
    box->addItems({"Append", "Replace", "Update"});
    TDataConvertView view(&form);
    int changes = 0;
    view.OnChange = [&changes] { ++changes; };
    view.RegisterEvent(box, "OnChange", &QComboBox::currentIndexChanged, [&view] { view.NotifyChange(); });
    EXPECT_EQ(view.RegisteredEvents(), QStringList{"cbbLoadType.OnChange"});
    struct TCase {
        bool Off;
        int Index;
        int Changes;
    } cases[] = {{false, 1, 1}, {true, 2, 1}, {true, 0, 1}, {false, 1, 2}};
    for (const TCase& c : cases) {
        if (c.Off)
            view.EventsOff();
        else
            view.EventsOn();
        box->setCurrentIndex(c.Index);
        EXPECT_EQ(changes, c.Changes) << c.Index;
    }
    TNotifyEventMap handlers;
    handlers.Add("cbbLoadType.OnChange", [] { return QMetaObject::Connection(); });
    EXPECT_NE(handlers.Find("CBBLOADTYPE.onchange"), nullptr);
    EXPECT_EQ(handlers.Find("cbbLoadType.OnClick"), nullptr);
}

// A query into an existing table: columns mapped by name, then by position.
TEST_F(TWizards, QueryToTable) {
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    auto w = NewWizard("QueryToTable");
    EXPECT_EQ(w->Next(), "Please input query.");
    // "Show Data" on a query that fails shows why and leaves the page usable.
    Warnings.clear();
    w->StepOf<TOpenQueryDlg>()->SetSql("select CompanyName from NoSuchTable");
    w->StepOf<TOpenQueryDlg>()->findChild<QPushButton*>("btnGetFields")->click();
    EXPECT_EQ(Warnings.size(), 1) << Warnings.join("\n").toStdString();
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Source");
    w->StepOf<TOpenQueryDlg>()->SetSql("select CompanyName, Phone from Shippers\nwhere ShipperID > 1;");
    ASSERT_EQ(w->Next(), "");
    auto* target = w->StepOf<TSetTableDlg>();
    target->TableBox()->setCurrentText("SHIP");
    EXPECT_EQ(test::FieldMapOf(*w).DestField(0), "NAME");
    EXPECT_EQ(test::FieldMapOf(*w).DestField(1), "PHONE");
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), "");
    EXPECT_EQ(Column("select NAME from SHIP order by NAME"),
              (std::vector<std::string>{"Federal Shipping", "United Package"}))
        << w->ConvertStep().Output()->toPlainText().toStdString();
}

// The item map: names matched ignoring case, "To Be Created" otherwise,
// manual choices kept when the selection changes, field maps per table.
TEST_F(TWizards, ItemMapMatchesAndKeepsChoices) {
    Dbf("create table CUSTOMERS (CUSTID char(5), COMPANY char(40))");
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    auto w = NewWizard("TableSetToTableSet");
    test::SelectTables(*w, {"Customers", "Shippers", "Categories"});
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), "");
    auto* map = &test::ItemMapOf(*w);
    ASSERT_EQ(map->Grid()->rowCount(), 3);
    std::map<std::string, int> row;
    for (int r = 0; r < 3; ++r)
        row[map->Grid()->item(r, TItemMapUIPackage::ColSource)->text().toStdString()] = r;
    EXPECT_EQ(map->MapView().DestOf(row["Customers"]), "CUSTOMERS");
    EXPECT_EQ(map->MapView().DestOf(row["Shippers"]), "To Be Created");
    map->DestColumn().DestView().SetDestOf(row["Shippers"], "SHIP");
    EXPECT_FALSE(map->FieldsColumn().OpenFieldMap(row["Categories"])); // "To Be Created"
    EXPECT_EQ(Warnings.value(0), "You need choice a destination item before config fields.");

    // "Map Fields": two columns into one field is refused; OK stores the map.
    map->FieldsColumn().OnMapFieldsShown = [&](TMapFieldsDlg& dlg) {
        TFieldMapView& m = dlg.FieldMap();
        ASSERT_EQ(m.RowCount(), 3);
        m.SetIncluded(0, false);
        m.SetDestField(1, "PHONE");
        m.SetDestField(2, "PHONE");
        QTimer::singleShot(0, &dlg, [&dlg] {
            dlg.findChild<QPushButton*>("btnOK")->click();
            EXPECT_TRUE(dlg.isVisible());
            dlg.FieldMap().SetDestField(1, "NAME");
            dlg.findChild<QPushButton*>("btnOK")->click();
        });
    };
    EXPECT_TRUE(map->FieldsColumn().OpenFieldMap(row["Shippers"]));
    EXPECT_EQ(Warnings.value(1), "field #3 should not same as field #2 please change it.");

    // Back to the source, one more table: the choices made stay.
    w->Back();
    w->Back();
    test::SelectTables(*w, {"Customers", "Shippers", "Categories", "Products"});
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(map->Grid()->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        row[map->Grid()->item(r, TItemMapUIPackage::ColSource)->text().toStdString()] = r;
    EXPECT_EQ(map->MapView().DestOf(row["Shippers"]), "SHIP");
    // Customers gets a default map by name, which leaves its columns without
    // a field: Next names the first one; the map made in "Map Fields" passes.
    EXPECT_EQ(w->Next(),
              QString("please config table #%1 Customers field #1 CustomerID").arg(row["Customers"] + 1));
    map->FieldsColumn().OnMapFieldsShown = [](TMapFieldsDlg& dlg) {
        TFieldMapView& m = dlg.FieldMap();
        m.SelectAll(false);
        for (auto [r, field] : {std::pair{0, "CUSTID"}, {1, "COMPANY"}}) {
            m.SetIncluded(r, true);
            m.SetDestField(r, field);
        }
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.OkClicked(); });
    };
    EXPECT_TRUE(map->FieldsColumn().OpenFieldMap(row["Customers"]));
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), ""); // run
    EXPECT_EQ(Column("select NAME from SHIP where PHONE = '(503) 555-9831'"),
              std::vector<std::string>{"Speedy Express"})
        << w->ConvertStep().Output()->toPlainText().toStdString();
    EXPECT_EQ(Column("select COMPANY from CUSTOMERS where CUSTID = 'ALFKI'"),
              std::vector<std::string>{"Alfreds Futterkiste"});
}

// A new destination for a row drops the map made for the old one.
TEST_F(TWizards, ItemMapDropsTheMapOfAnotherTable) {
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    Dbf("create table SHIPPERS (SHIPPERID integer, COMPANYNAM char(40), PHONE char(24))");
    auto w = NewWizard("TableSetToTableSet");
    test::SelectTables(*w, {"Shippers"});
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), "");
    auto* map = &test::ItemMapOf(*w);
    ASSERT_EQ(map->MapView().DestOf(0), "SHIPPERS");
    ASSERT_EQ(w->Next(), ""); // matched by position: a default map that passes
    auto& maps = dynamic_cast<TTableItemMapDestColumnOptions&>(
                     dynamic_cast<TNToNItemMapOptions&>(w->Session().ItemMap()).DestColumn())
                     .FieldMaps();
    EXPECT_EQ(maps.Values("Shippers"),
              "-1;ShipperID;SHIPPERID;;0|-1;CompanyName;COMPANYNAM;;0|-1;Phone;PHONE;;0");
    w->Back();
    auto* box = qobject_cast<QComboBox*>(map->Grid()->cellWidget(0, TItemMapUIPackage::ColDest));
    box->setCurrentIndex(box->findText("SHIP"));
    emit box->activated(box->currentIndex());
    EXPECT_FALSE(maps.HasName("Shippers"));
    // SHIP has two fields for three columns: no positional match.
    EXPECT_EQ(w->Next(), "please config table #1 Shippers field #1 ShipperID");
}

// Each column of the table map checks its own cells through the map's
// controller, with the offending row focused; a saved map opened later
// follows the destination as it is then.
TEST_F(TWizards, ItemMapColumnsCheckTheirCells) {
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    auto atMap = [this] {
        auto w = NewWizard("TableSetToTableSet");
        test::SelectTables(*w, {"Categories", "Shippers"});
        EXPECT_EQ(w->Next(), "");
        EXPECT_EQ(w->Next(), "");
        return w;
    };
    auto rowOf = [](TNToNItemMapController& map, const QString& source) {
        for (int r = 0; r < map.Grid()->rowCount(); ++r)
            if (map.MapView().SourceOf(r) == source) return r;
        return -1;
    };
    struct TCase {
        const char* Name;
        std::function<void(TNToNItemMapController&, int shippers)> Edit;
        QString Message; // "%1": the row number of Shippers
        bool FocusShippers;
    } cases[] = {
        {"no row ticked",
         [](TNToNItemMapController& m, int) {
             for (int r = 0; r < m.Grid()->rowCount(); ++r)
                 m.MapView().SetTicked(r, false);
         },
         "please select items", false},
        {"a row without destination",
         [](TNToNItemMapController& m, int row) {
             qobject_cast<QComboBox*>(m.Grid()->cellWidget(row, TItemMapUIPackage::ColDest))
                 ->setCurrentIndex(-1);
         },
         "please config dest table #%1", true},
        {"an unticked row is not checked",
         [](TNToNItemMapController& m, int row) {
             qobject_cast<QComboBox*>(m.Grid()->cellWidget(row, TItemMapUIPackage::ColDest))
                 ->setCurrentIndex(-1);
             m.MapView().SetTicked(row, false);
         },
         "", false},
        {"a default map that leaves a column without field",
         [](TNToNItemMapController& m, int row) { m.DestColumn().DestView().SetDestOf(row, "SHIP"); },
         "please config table #%1 Shippers field #1 ShipperID", true},
        {"every row ready", [](TNToNItemMapController&, int) {}, "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto w = atMap();
        auto& map = test::ItemMapOf(*w);
        int shippers = rowOf(map, "Shippers");
        ASSERT_GE(shippers, 0);
        map.Grid()->setCurrentCell(-1, -1);
        c.Edit(map, shippers);
        TViewValidation v = map.ValidateTree();
        EXPECT_EQ(v.Message, c.Message.contains("%1") ? c.Message.arg(shippers + 1) : c.Message);
        EXPECT_EQ(map.Grid()->currentRow(), c.FocusShippers ? shippers : -1);
    }

    // Saved with Shippers into SHIP and Categories "To Be Created"; opened
    // when CATEGORIES exists and the session names a table that is gone.
    auto w = atMap();
    auto& map = test::ItemMapOf(*w);
    map.DestColumn().DestView().SetDestOf(rowOf(map, "Shippers"), "SHIP");
    map.FieldsColumn().OnMapFieldsShown = [](TMapFieldsDlg& dlg) {
        TFieldMapView& m = dlg.FieldMap();
        m.SelectAll(false);
        for (auto [r, field] : {std::pair{1, "NAME"}, {2, "PHONE"}}) {
            m.SetIncluded(r, true);
            m.SetDestField(r, field);
        }
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.OkClicked(); });
    };
    ASSERT_TRUE(map.FieldsColumn().OpenFieldMap(rowOf(map, "Shippers")));
    ASSERT_EQ(w->Next(), "");
    std::string saved = Dir + "/item-map.ses";
    w->ViewConfiguration().FormMapper().SaveAll();
    w->WriteSession(saved);
    std::string text;
    {
        std::ifstream in(saved);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t at = text.find(";Shippers;SHIP");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 14, ";Shippers;GONE");
    std::ofstream(saved) << text;
    Dbf("create table CATEGORIES (NAME char(15))");
    auto o = NewWizard("TableSetToTableSet");
    o->OpenSession(saved);
    auto& opened = test::ItemMapOf(*o);
    ASSERT_EQ(opened.Grid()->rowCount(), 2);
    EXPECT_EQ(opened.MapView().DestOf(rowOf(opened, "Categories")), "CATEGORIES");
    EXPECT_EQ(opened.MapView().DestOf(rowOf(opened, "Shippers")), "To Be Created");
}

// Similar tables into one: the map lists the columns of the first chosen
// table and every chosen table's rows arrive; Cancel on a step closes the
// wizard.
TEST_F(TWizards, TableSetToTableAppendsEveryTable) {
    Dbf("create table PEOPLE (COMPANY char(40), CONTACT char(30))");
    auto w = NewWizard("TableSetToTable");
    w->show();
    test::SelectTables(*w, {"Customers", "Suppliers"});
    ASSERT_EQ(w->Next(), "");
    auto* target = w->StepOf<TSetTableDlg>();
    target->TableBox()->setCurrentText("PEOPLE");
    TFieldMapView& map = test::FieldMapOf(*w);
    ASSERT_EQ(map.RowCount(), 11);
    EXPECT_EQ(map.SourceField(0), "CustomerID");
    map.SelectAll(false);
    for (auto [r, field] : {std::pair{1, "COMPANY"}, {2, "CONTACT"}}) {
        map.SetIncluded(r, true);
        map.SetDestField(r, field);
    }
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), ""); // run
    EXPECT_EQ(Column("select count(*) from PEOPLE"), std::vector<std::string>{"120"})
        << w->ConvertStep().Output()->toPlainText().toStdString();
    EXPECT_EQ(Column("select CONTACT from PEOPLE where COMPANY = 'Exotic Liquids'"),
              std::vector<std::string>{"Charlotte Cooper"});

    auto c = NewWizard("TableSetToTable");
    c->show();
    test::SelectTables(*c, {"Customers"});
    ASSERT_EQ(c->Next(), "");
    c->Ask = [](const QString&) { return int(QMessageBox::No); };
    c->findChild<QPushButton*>("btnCancel")->click();
    EXPECT_FALSE(c->isVisible());
}

// The date formats of the column map: offered for an existing table, the
// detected one proposed for a date field only, and kept into the run.
TEST_F(TWizards, FieldMapProposesDateFormats) {
    Dbf("create table EMP (LASTNAME char(20), BIRTHDATE date)");
    auto w = NewWizard("TableToTable");
    Choose(w->StepOf<TOpenTableDlg>()->TableBox(), "Employees");
    ASSERT_EQ(w->Next(), "");
    auto* target = w->StepOf<TSetTableDlg>();
    QTableWidget* grid = target->findChild<QTableWidget*>("grdFields");
    EXPECT_TRUE(grid->isColumnHidden(3)); // a new table offers no formats
    target->TableBox()->setCurrentText("EMP");
    EXPECT_FALSE(grid->isColumnHidden(3));
    auto* formats = qobject_cast<QComboBox*>(grid->cellWidget(0, 3));
    ASSERT_TRUE(formats);
    EXPECT_GE(formats->findText("Auto Detect"), 0);
    TFieldMapView& map = test::FieldMapOf(*w);
    int last = -1, born = -1;
    for (int r = 0; r < map.RowCount(); ++r) {
        if (map.SourceField(r) == "LastName") last = r;
        if (map.SourceField(r) == "BirthDate") born = r;
    }
    ASSERT_GE(born, 0);
    map.SelectAll(false);
    for (auto [r, field] : {std::pair{last, "LASTNAME"}, {born, "BIRTHDATE"}}) {
        map.SetIncluded(r, true);
        map.SetDestField(r, field);
    }
    // Auto-map found both by name; the date field has a detected format.
    EXPECT_EQ(map.DateFormat(last), "");
    EXPECT_FALSE(map.DateFormat(born).isEmpty());
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), ""); // run
    EXPECT_EQ(Column("select BIRTHDATE from EMP where LASTNAME = 'Davolio'"),
              std::vector<std::string>{"1948-12-08"})
        << w->ConvertStep().Output()->toPlainText().toStdString();
}

// "Create New Table": the create-table dialog for the source table; the new
// table is chosen and mapped.
TEST_F(TWizards, CreateNewTableChoosesIt) {
    auto w = NewWizard("TableToTable");
    Choose(w->StepOf<TOpenTableDlg>()->TableBox(), "Shippers");
    ASSERT_EQ(w->Next(), "");
    auto* target = w->StepOf<TSetTableDlg>();
    {
        TCreateTableAnswer ok;
        target->findChild<QPushButton*>("btnNewTable")->click();
        EXPECT_EQ(ok.Shown, QStringList{"dialog"});
    }
    EXPECT_EQ(target->TableBox()->currentText().compare("Shippers", Qt::CaseInsensitive), 0)
        << target->TableBox()->currentText().toStdString() << Warnings.join("\n").toStdString();
    ASSERT_EQ(test::FieldMapOf(*w).RowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(test::FieldMapOf(*w).DestField(r).isEmpty()) << r;
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), ""); // run
    EXPECT_EQ(Column("select count(*) from " + target->TableBox()->currentText().toStdString()),
              std::vector<std::string>{"3"});
}

// The first wizard a new user opens: Employees into a folder without such a
// table. The page says so, Next offers to create it (No and a cancelled
// dialog stay on the page), the dialog made from the source creates it, the
// map is filled by the new table's fields, and the run fills the table.
TEST_F(TWizards, MissingDestinationIsCreatedAndMapped) {
    auto w = NewWizard("TableToTable");
    Choose(w->StepOf<TOpenTableDlg>()->TableBox(), "Employees");
    ASSERT_EQ(w->Next(), "");
    auto* target = w->StepOf<TSetTableDlg>();
    EXPECT_EQ(target->TableBox()->currentText(), "Employees");
    auto* note = target->findChild<QLabel*>("lblDestTableNote");
    EXPECT_TRUE(note->isVisibleTo(target));
    EXPECT_TRUE(note->text().contains("\"Employees\" does not exist")) << note->text().toStdString();

    const QString question = "Table \"Employees\" does not exist in the destination. Create it now?";
    EXPECT_EQ(w->Next(), question); // answered No
    QStringList asked;
    w->Ask = [&asked](const QString& text) {
        asked << text;
        return static_cast<int>(QMessageBox::Yes);
    };
    {
        TCreateTableAnswer cancel;
        cancel.Accept = false;
        EXPECT_EQ(w->Next(), "Table \"Employees\" was not created.");
        EXPECT_EQ(cancel.Shown, QStringList{"dialog"});
    }
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Target");
    {
        TCreateTableAnswer ok;
        EXPECT_EQ(w->Next(), "") << Warnings.join("\n").toStdString();
        EXPECT_EQ(ok.Shown, QStringList{"dialog"});
    }
    EXPECT_EQ(asked, (QStringList{question, question}));
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Summary");
    EXPECT_FALSE(note->isVisibleTo(target));
    TFieldMapView& map = test::FieldMapOf(*w);
    ASSERT_EQ(map.RowCount(), w->Session().SourceOptions().OriginCount());
    for (int r = 0; r < map.RowCount(); ++r)
        EXPECT_TRUE(map.Included(r) && !map.DestField(r).isEmpty()) << r;
    ASSERT_EQ(w->Next(), ""); // run
    EXPECT_EQ(Column("select count(*) from Employees"),
              std::vector<std::string>{std::to_string(SourceCount("Employees"))})
        << w->ConvertStep().Output()->toPlainText().toStdString();
    EXPECT_EQ(Column("select LastName from Employees where EmployeeID = 1"),
              std::vector<std::string>{"Davolio"});
}

// A wizard started from a table's popup menu in a tree starts from that
// table: the source table (a view too), the ticked table of a set, a query
// on it, or, from the target tree, the destination table.
TEST_F(TWizards, TreeMenusPreselectTheTable) {
    Dbf("create table SHIP (NAME char(40))");
    TMainForm form(Source.get(), Dest.get());
    form.RefreshLogonState();
    QTreeWidgetItem* views = form.SourceView()->ViewsNode();
    ASSERT_GT(views->childCount(), 0);
    const std::string view = views->child(0)->text(0).toStdString();
    auto* dictionary = Source->DictionaryAs<TDBDictionary>();
    auto tableBox = [](TConvertWizard& w) { return w.StepOf<TOpenTableDlg>()->TableBox()->currentText(); };
    auto destBox = [](TConvertWizard& w) { return w.StepOf<TSetTableDlg>()->TableBox()->currentText(); };
    struct TCase {
        const char* Action;
        bool Source;
        std::string Table;
        std::function<QString(TConvertWizard&)> Shown;
        QString Expected;
    } cases[] = {
        {"actSourceTreeTableToTable", true, "Customers",
         [&](TConvertWizard& w) { return tableBox(w) + " -> " + destBox(w); }, "Customers -> Customers"},
        {"actSourceTreeTableToTable", true, view, tableBox, QString::fromStdString(view)},
        {"actSourceTreeQueryToTable", true, "Orders",
         [](TConvertWizard& w) {
             return w.StepOf<TOpenQueryDlg>()->findChild<QsciScintilla*>("edtSql")->text();
         },
         QString::fromStdString(dictionary->GetSelectAllSql("", "Orders"))},
        {"actSourceTreeTableSetToTableSet", true, "Shippers",
         [](TConvertWizard& w) {
             QStringList ticked;
             QTableWidget* g = w.StepOf<TSelectSourceDBSchemaDlg>()->Grid();
             for (int r = 0; r < g->rowCount(); ++r)
                 if (g->item(r, 0)->checkState() == Qt::Checked) ticked << g->item(r, 1)->text();
             return ticked.join(",");
         },
         "Shippers"},
        {"actTargetTreeTableToTable", false, "SHIP", destBox, "SHIP"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action + (" " + c.Table));
        TDBObjectView* side = c.Source ? form.SourceView() : form.TargetView();
        auto* tree = form.findChild<QTreeWidget*>(c.Source ? "tvSource" : "tvTarget");
        QList<QTreeWidgetItem*> found =
            tree->findItems(QString::fromStdString(c.Table), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        tree->setCurrentItem(found.first());
        ASSERT_EQ(side->GetSelectedObject(), c.Table);
        QString shown = "no wizard";
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TConvertWizard*>(QApplication::activeModalWidget());
            if (!w) return;
            shown = c.Shown(*w);
            w->Ask = [](const QString&) { return static_cast<int>(QMessageBox::No); };
            w->reject();
        });
        QAction* action = form.findChild<QAction*>(c.Action);
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
        EXPECT_EQ(shown, c.Expected);
    }
}

// Each area finds its controls by name; a form without one is refused
// naming the control and the form; the session package, controllers and
// their trees name what is wrong. A chosen log file that cannot be made is
// refused with its cause.
TEST_F(TWizards, AreasAndLogFileChecks) {
    QWidget form;
    form.setObjectName("SomeForm");
    for (const char* name : {"pbConvert", "lblMessage", "lblNotify", "lblPercent", "memOutput", "btnView",
                             "btnStop", "btnSaveSession"}) {
        QWidget* w = QString(name).startsWith("pb")    ? static_cast<QWidget*>(new QProgressBar(&form))
                     : QString(name).startsWith("lbl") ? static_cast<QWidget*>(new QLabel(&form))
                     : QString(name).startsWith("mem") ? static_cast<QWidget*>(new QPlainTextEdit(&form))
                                                       : static_cast<QWidget*>(new QPushButton(&form));
        w->setObjectName(name);
    }
    // A table-to-table package whose areas before `nil` bind nothing and
    // whose area `nil` (0 source ... 5 miscellaneous) is missing.
    auto kind = TConvertTypeOptions::CreateFromConvertType("TableToTable");
    std::unique_ptr<TConvertUIPackage> package;
    auto areasUpTo = [&](int nil) {
        package = NewConvertUIPackage(*kind);
        std::unique_ptr<TPartUIPackage>* areas[] = {
            &package->SourceAreaUIPackage, &package->DestAreaUIPackage,       &package->ItemMapUIPackage,
            &package->RowsSelectUIPackage, &package->ConvertExecuteUIPackage, &package->MiscUIPackage};
        for (int i = 0; i < nil; ++i)
            *areas[i] = std::make_unique<TPartUIPackage>();
        areas[nil]->reset();
        return package.get();
    };
    TPartUIPackage bare;
    TConvertMiscOptions misc;
    struct TCase {
        std::function<void()> Init;
        std::string Message; // "" = binds
    } cases[] = {
        {[&] { TConvertExecuteUIPackage().InitByForm(&form); }, ""},
        // A set needs its per-table grid or at least the overall bar.
        {[&] { TNItemConvertExecuteUIPackage().InitByForm(&form); }, "Can not find 'pbBatch' in 'SomeForm'"},
        {[&] { TTableDestUIPackage().InitByForm(&form); }, "Can not find 'lblDestSchema' in 'SomeForm'"},
        // The session package binds its areas in order; a missing one is named.
        {[&] { areasUpTo(0)->InitByForm(&form); }, "TConvertUIPackage.InitByForm, SourceAreaUIPackage=nil"},
        {[&] { areasUpTo(1)->InitByForm(&form); }, "TConvertUIPackage.InitByForm, DestAreaUIPackage=nil"},
        {[&] { areasUpTo(2)->InitByForm(&form); }, "TConvertUIPackage.InitByForm, ItemMapUIPackage=nil"},
        {[&] { areasUpTo(4)->InitByForm(&form); },
         "TConvertUIPackage.InitByForm, ConvertExecuteUIPackage=nil"},
        // A controller given the package of another area.
        {[&] { TTableDestController().InitUI(&bare); },
         "Cast Error: TPartUIPackage to TTableDestUIPackage, Real type: TPartUIPackage"},
        {[&] { TParentController().InitUI(&bare); },
         "Should inherited InitUIForSubControllers for TParentController"},
        // Load and save trees name the failing class and operation.
        {[&] {
             TSourceSchemaController c;
             c.SetOptions(&misc);
             c.LoadTree();
         },
         "Class: TSourceSchemaController.LoadSessionOptions, Cast Error: TObject to TSourceSchemaOptions, "
         "Real type: "
         "TConvertMiscOptions"},
        {[&] {
             TSourceSchemaController c;
             c.SetOptions(&misc);
             c.SaveTree();
         },
         "Class: TSourceSchemaController.SaveSessionOptions, Cast Error: TObject to TSourceSchemaOptions, "
         "Real type: "
         "TConvertMiscOptions"},
    };
    for (const TCase& c : cases) {
        try {
            c.Init();
            EXPECT_EQ(c.Message, "");
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.Message);
        }
    }

    auto w = NewWizard("TableToTable");
    auto* summary = &test::MiscOf(*w);
    auto* box = w->StepOf<TSummaryDlg>()->findChild<QLineEdit*>("edtLogFile");
    std::ofstream(Dir + "/plain") << "x";
    QString bad = QString::fromStdString(Dir + "/plain/run.log");
    QString m = summary->SetLogFile(bad);
    EXPECT_TRUE(m.startsWith("Can not create log file \"" + bad + "\": ")) << m.toStdString();
    EXPECT_TRUE(m.endsWith(", please select another file.")) << m.toStdString();
    EXPECT_EQ(box->text(), "");
    QString good = QString::fromStdString(Dir + "/logs/run.log");
    EXPECT_EQ(summary->SetLogFile(good), "");
    EXPECT_EQ(box->text(), good);
    EXPECT_FALSE(std::filesystem::exists(good.toStdString())); // only tried
}

// Closing asks to save: Yes then a cancelled save dialog, Cancel, or a
// failed save keep the wizard; No closes it; Yes with a name writes it.
TEST_F(TWizards, AskAndSaveOnClose) {
    std::string notADir = Dir + "/plain";
    std::ofstream(notADir) << "x";
    struct TCase {
        const char* Name;
        int Answer;
        QString File; // what the save dialog returns; "" = cancelled
        bool Closes;
    } cases[] = {
        {"yes, save cancelled", QMessageBox::Yes, "", false},
        {"cancel", QMessageBox::Cancel, "", false},
        {"yes, unwritable", QMessageBox::Yes, QString::fromStdString(notADir + "/s.uld"), false},
        {"no", QMessageBox::No, "", true},
        {"yes, saved", QMessageBox::Yes, QString::fromStdString(Dir + "/saved.uld"), true},
    };
    Dbf("create table CUST (CUSTID char(5), NAME char(40), CITY char(15))");
    for (const TCase& c : cases) {
        auto w = CustomersAtSummary(false);
        w->show();
        w->Ask = [&](const QString& text) {
            Warnings << text;
            return c.Answer;
        };
        w->ChooseSaveFile = [&](const TSessionSaveRequest&, bool&) { return c.File; };
        Warnings.clear();
        w->reject();
        EXPECT_EQ(!w->isVisible(), c.Closes) << c.Name;
        ASSERT_FALSE(Warnings.isEmpty()) << c.Name;
        EXPECT_TRUE(Warnings[0].startsWith("Save changed session now?\r\n")) << c.Name;
        if (c.Answer == QMessageBox::Yes && !c.File.isEmpty() && !c.Closes) {
            EXPECT_TRUE(Warnings.last().startsWith(c.File + ": ")) << Warnings.last().toStdString();
        }
        if (c.Closes && !c.File.isEmpty()) {
            auto loaded = Factory->LoadSession<TConvertSession>(c.File.toStdString());
            EXPECT_TRUE(loaded->SameAs(w->Session())) << c.Name;
        }
    }
}

// A name without folder goes into the documents folder's "Velmora" with
// blanks as "_" and the kind's extension.
TEST_F(TWizards, SaveDialogCompletesNames) {
    QString error;
    std::string docs = GetMyDocumentsFolder() + "/Velmora/";
    EXPECT_EQ(TSessionSaveDlg::CompleteName(" my session ", "uld", error).toStdString(),
              docs + "my_session.uld");
    EXPECT_EQ(TSessionSaveDlg::CompleteName("/tmp/a b.ula", "uld", error), "/tmp/a b.ula");
    EXPECT_EQ(TSessionSaveDlg::CompleteName("/tmp/x", "ula", error), "/tmp/x.ula");
    EXPECT_EQ(TSessionSaveDlg::CompleteName("  ", "uld", error), "");
    EXPECT_EQ(error, "Please choose/enter Sessoin file.");
    EXPECT_EQ(TSessionSaveDlg::CreateFile(QString::fromStdString(Dir + "/plain/x.uld"), error), "");
    std::ofstream(Dir + "/plain") << "x";
    EXPECT_EQ(TSessionSaveDlg::CreateFile(QString::fromStdString(Dir + "/plain/x.uld"), error), "");
    EXPECT_TRUE(
        error.startsWith("Can not create Session file \"" + QString::fromStdString(Dir) + "/plain/x.uld\": "))
        << error.toStdString();
}

// The worked example opens at its summary; Back shows the steps filled from
// the file; Next runs it. A session naming a column that is gone stops at
// the step that fails.
TEST_F(TWizards, OpenedSessionShowsItsSummary) {
    Dbf("create table CUSTOMERS (CUSTID char(10), COMPANY char(40), CONTACT char(30))");
    std::string file = Dir + "/Customers.uld";
    std::ofstream(file)
        << "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
           "SourceStoreType=\r\nColumns=1|2|4\r\nSourceSchema=\r\nShowViews=0\r\n"
           "SourceTable=Customers\r\nSelectedFields=CustomerID,CompanyName,ContactTitle\r\n"
           "DestSchema=\r\nDestTable=CUSTOMERS\r\nLoadType=0\r\nSaveToSqlFile=\r\n"
           "SqlToSqlEncoding=\r\n"
           "DestFields=CUSTID;char(10);;NULL|COMPANY;char(40);;NULL|CONTACT;char(30);;NULL\r\n"
           "LoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\nErrorsToAllow=0\r\n"
           "LogFile=C:\\Users\\user1\\AppData\\Roaming\\Velmora\\20180319.log\r\n";
    ASSERT_EQ(TConvertWizard::ConvertTypeOfFile(file), "TableToTable");
    // Opened and closed untouched: nothing to save.
    {
        auto o = NewWizard("TableToTable");
        o->OpenSession(file);
        o->show();
        o->reject();
        EXPECT_FALSE(o->isVisible());
        EXPECT_FALSE(Warnings.join("\n").contains("Save changed session now?"))
            << Warnings.join("\n").toStdString();
    }
    // Loading fills the pages without counting as an edit; a user's edit
    // after it reaches the session at once.
    {
        auto e = NewWizard("TableToTable");
        e->OpenSession(file);
        EXPECT_FALSE(e->Session().IsModified());
        Choose(e->StepOf<TSetTableDlg>()->LoadTypeBox(), "Replace");
        EXPECT_TRUE(e->Session().IsModified());
    }
    auto w = NewWizard("TableToTable");
    w->OpenSession(file);
    EXPECT_EQ(w->StepName(w->CurrentStep()), "Summary");
    EXPECT_FALSE(w->StepOf<TSummaryDlg>()->Memo()->toPlainText().isEmpty());
    // The log file of another machine is replaced by one chosen here.
    EXPECT_EQ(test::MiscOf(*w).SetLogFile(QString::fromStdString(Dir + "/run.log")), "");
    w->Back();
    auto* target = w->StepOf<TSetTableDlg>();
    EXPECT_EQ(target->TableBox()->currentText(), "CUSTOMERS");
    TFieldMapView& map = test::FieldMapOf(*w);
    std::vector<std::string> mapped;
    for (int r = 0; r < map.RowCount(); ++r)
        if (map.Included(r))
            mapped.push_back(map.SourceField(r).toStdString() + ">" + map.DestField(r).toStdString());
    EXPECT_EQ(mapped,
              (std::vector<std::string>{"CustomerID>CUSTID", "CompanyName>COMPANY", "ContactTitle>CONTACT"}));
    w->Back();
    EXPECT_EQ(w->StepOf<TOpenTableDlg>()->TableBox()->currentText(), "Customers");
    EXPECT_EQ(w->Next(), "");
    EXPECT_EQ(w->Next(), "");
    EXPECT_EQ(w->Next(), "");
    EXPECT_EQ(Column("select CONTACT from CUSTOMERS where CUSTID = 'ALFKI'"),
              std::vector<std::string>{"Sales Representative"});

    std::string broken = Dir + "/broken.uld";
    std::ofstream(broken) << "[Load]\r\nConvertType=TableToTable\r\nSourceTable=No Such Table\r\n"
                             "DestTable=CUSTOMERS\r\nDestFields=CUSTID;;;\r\n";
    auto b = NewWizard("TableToTable");
    b->OpenSession(broken);
    EXPECT_TRUE(Warnings.contains("Source DB Table: \"No Such Table\" not exists."))
        << Warnings.join("\n").toStdString();
    EXPECT_EQ(b->StepOf<TOpenTableDlg>()->TableBox()->currentIndex(), -1);
    EXPECT_EQ(b->Next(), "choice or input table name");
    EXPECT_EQ(b->StepName(b->CurrentStep()), "Source");

    auto bad = NewWizard("TableToTable");
    try {
        bad->OpenSession(Dir + "/missing.uld");
        ADD_FAILURE() << "a missing file loaded";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind(Dir + "/missing.uld: ", 0), 0u) << e.what();
    }
}

// Opening a saved session from the main window: a file that is gone is
// reported and leaves the recent list; one that does not load is reported
// with its name. Neither leaves a wizard behind.
TEST_F(TWizards, OpeningSessionsThatFail) {
    std::string gone = Dir + "/gone.uld", broken = Dir + "/broken.uld";
    std::ofstream(broken) << "[Load]\r\nConvertType=TableToTable\r\nDestTable=X\r\nDestFields=X\r\n";
    // The list the start page offers and a save adds to.
    TRecentList recent = TRecentList::OfKind(*FindConvertKind("TableToTable"));
    EXPECT_EQ(recent.Key(), "Software\\Corvanta\\Velmora\\TableSessions");
    recent.Add(gone);
    QStringList shown;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown << box->text();
        else
            shown << "window " + modal->objectName();
        modal->close();
    });
    answer.start();
    RunSessionWizard(nullptr, "TableToTable", QString::fromStdString(gone));
    RunSessionWizard(nullptr, "TableToTable", QString::fromStdString(broken));
    answer.stop();
    ASSERT_EQ(shown.size(), 2) << shown.join("\n").toStdString();
    EXPECT_EQ(shown[0], QString::fromStdString(gone) +
                            ": the file does not exist; it was removed from the recent list.");
    EXPECT_TRUE(shown[1].startsWith(QString::fromStdString(broken) + ": ")) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains("Parse Fields Error")) << shown[1].toStdString();
    auto items = recent.Items();
    EXPECT_EQ(std::find(items.begin(), items.end(), gone), items.end());
}

// Stop during a 200,000-row run: the window answers during the run, close is
// refused while it runs, the run ends within a second, the item is "Partly"
// and the table holds (header count and rows) what was written.
TEST_F(TWizards, StopDuringALongRun) {
    OpenSource("access/generated/bench_200k.mdb");
    auto w = NewWizard("TableSetToTableSet");
    w->show();
    test::SelectTables(*w, {"Sales"});
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), "");
    bool stillOpen = false;
    qint64 stopAt = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(700, [&] {
        w->reject(); // Ask answers 0: not "Yes, stop and close"
        stillOpen = w->isVisible() && w->Running();
        stopAt = clock.elapsed();
        w->ConvertStep().StopButton()->click();
    });
    ASSERT_EQ(w->Next(), "");
    qint64 endedAt = clock.elapsed();
    ASSERT_GT(stopAt, 0) << "the run never let the timer fire";
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(Warnings.contains("ask: Stop and close?"));
    EXPECT_LT(endedAt - stopAt, 1000);
    QTableWidget* results = w->ConvertStep().ResultGrid();
    ASSERT_EQ(results->rowCount(), 1);
    EXPECT_EQ(results->item(0, 1)->text(), "Partly");
    std::string rows = results->item(0, 2)->text().toStdString();
    EXPECT_GT(std::stoll(rows), 0);
    EXPECT_LT(std::stoll(rows), 200000);
    EXPECT_TRUE(w->ConvertStep().Output()->toPlainText().contains("Stopped"));
    EXPECT_EQ(Column("select count(*) from Sales"), std::vector<std::string>{rows});
    EXPECT_EQ(std::to_string(DbfreadCount("sales.dbf")), rows);
}

// Stop clicked while the index of the loaded table is built (the table was
// empty, so its keys wait for the end of the load): the build ends, the item
// is "Partly" with every row kept, the table opens without its index (flag
// down) and REINDEX gives the index back.
TEST_F(TWizards, StopDuringTheIndexBuild) {
    OpenSource("access/generated/bench_200k.mdb");
    Dbf("create table Sales (ID integer, CODE char(10), NAME char(50))");
    Dbf("create index IXNAME on Sales NAME");
    auto w = NewWizard("TableSetToTableSet");
    w->show();
    test::SelectTables(*w, {"Sales"});
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), "");
    // ID, CODE and NAME go into the table of the same names.
    auto* map = &test::ItemMapOf(*w);
    map->FieldsColumn().OnMapFieldsShown = [](TMapFieldsDlg& dlg) {
        TFieldMapView& m = dlg.FieldMap();
        m.SelectAll(false);
        for (auto [row, field] : {std::pair{0, "ID"}, {1, "CODE"}, {2, "NAME"}}) {
            m.SetIncluded(row, true);
            m.SetDestField(row, field);
        }
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.findChild<QPushButton*>("btnOK")->click(); });
    };
    ASSERT_TRUE(map->FieldsColumn().OpenFieldMap(0));
    ASSERT_EQ(w->Next(), "");
    bool clicked = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clicked || !w->InIndexBuild()) return;
        clicked = true;
        w->ConvertStep().StopButton()->click();
    });
    poll.start();
    ASSERT_EQ(w->Next(), "");
    poll.stop();
    ASSERT_TRUE(clicked) << "the index build never let events through";
    QTableWidget* results = w->ConvertStep().ResultGrid();
    ASSERT_EQ(results->rowCount(), 1);
    EXPECT_EQ(results->item(0, 1)->text(), "Partly");
    EXPECT_EQ(results->item(0, 2)->text(), "200000");
    // The run's message line says what happened to the index.
    QString notify = w->ConvertStep().findChild<QLabel*>("lblMessage")->text();
    EXPECT_TRUE(notify.contains("Index build stopped; the table keeps its rows, REINDEX builds its index"))
        << notify.toStdString();
    EXPECT_FALSE(w->ConvertStep().Output()->toPlainText().contains("Convert Failed"));
    EXPECT_EQ(DbfreadCount("sales.dbf"), 200000);
    auto indexFlag = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(Folder))
            if (SameText(entry.path().filename().string(), "sales.dbf"))
                return static_cast<unsigned char>(test::ReadFileBytes(entry.path().string()).at(28)) & 1;
        return -1;
    };
    EXPECT_EQ(indexFlag(), 0) << "index flag after the stopped build";
    // Without its index a search scans; with it, the same rows are found.
    std::string where = "select count(*) from Sales where NAME >= 'R' and NAME < 'S'";
    std::vector<std::string> scanned = Column(where);
    Dbf("REINDEX Sales");
    EXPECT_EQ(indexFlag(), 1);
    EXPECT_EQ(Column(where), scanned);
    EXPECT_NE(scanned, std::vector<std::string>{"0"});
}

// Stop while the reader opens (a query that sorts all 200,000 rows before
// its first one): the sort is ended, the run finishes within a second and
// nothing is written.
TEST_F(TWizards, StopWhileTheReaderOpens) {
    OpenSource("access/generated/bench_200k.mdb");
    Dbf("create table SORTED (ID integer, NAME char(50))");
    auto w = NewWizard("QueryToTable");
    w->show();
    w->StepOf<TOpenQueryDlg>()->SetSql("select ID, NAME from Sales order by NAME desc, CITY, SOLD_AT desc");
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(w->Next(), "");
    qint64 sort = clock.elapsed(); // the sample rows wait for the same sort
    w->StepOf<TSetTableDlg>()->TableBox()->setCurrentText("SORTED");
    ASSERT_EQ(w->Next(), "");
    qint64 stopAt = 0;
    QTimer::singleShot(std::max<qint64>(sort / 3, 20), [&] {
        stopAt = clock.elapsed();
        w->ConvertStep().StopButton()->click();
    });
    clock.restart();
    ASSERT_EQ(w->Next(), "");
    qint64 endedAt = clock.elapsed();
    ASSERT_GT(stopAt, 0) << "the opening never let the timer fire; sort " << sort << " ms, run " << endedAt
                         << " ms";
    EXPECT_LT(endedAt - stopAt, 1000) << "sort took " << sort << " ms";
    EXPECT_LT(endedAt, 2 * sort + 1000) << "sort took " << sort << " ms";
    std::string out = w->ConvertStep().Output()->toPlainText().toStdString();
    EXPECT_NE(out.find("Stopped"), std::string::npos) << out;
    EXPECT_EQ(Column("select count(*) from SORTED"), std::vector<std::string>{"0"});
}

// The batch-file dialog: names proposed from the session, its checks, and
// a script that, run from a shell, performs the conversion.
TEST_F(TWizards, BatchFileScriptRunsTheSession) {
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    std::string session = Dir + "/ship run.uld";
    std::ofstream(session) << "[Load]\r\nConvertType=TableToTable\r\nSourceTable=Shippers\r\n"
                              "SelectedFields=CompanyName,Phone\r\nColumns=2|3\r\n"
                              "DestTable=SHIP\r\nDestFields=NAME;;;|PHONE;;;\r\n";
    auto* access = dynamic_cast<TAccessDBLogonOption*>(Source->LogonAs<TDBLogon>()->LogonOption());
    auto* dbf = dynamic_cast<TDBFDBLogonOption*>(Dest->LogonAs<TDBLogon>()->LogonOption());
    ASSERT_TRUE(access && dbf);
    access->Database = test::FixturesDir() + "/access/real/nwind.mdb";
    dbf->Database = Folder;
    dbf->DBFFormat = "dfVisualFoxPro";
    access->Password = "s3cret";
    QString masked = TBatchFileCreateDlg::MaskedCommandLine(*access);
    EXPECT_TRUE(masked.contains("******") && !masked.contains("s3cret")) << masked.toStdString();
    EXPECT_EQ(access->Password, "s3cret");
    access->Password.clear();
    TBatchFileCreateDlg dlg(nullptr, access, dbf);
    dlg.ExeName = ::velmora::test::VelmoraExe();
    QStringList shown;
    dlg.Warn = [&](const QString& m) { shown << m; };
    dlg.ShowScript = [&](const QString& m) { shown << m; };
    dlg.SetSessionFile(QString::fromStdString(session));
    EXPECT_EQ(dlg.LogEdit()->text().toStdString(), Dir + "/ship run.log");
    EXPECT_EQ(dlg.ScriptEdit()->text().toStdString(), Dir + "/ship run.sh");

    struct TCase {
        QLineEdit* Edit;
        QString Value, Message;
    } cases[] = {
        {dlg.LogEdit(), "", "Please enter log file name."},
        {dlg.LogEdit(), QString::fromStdString(session), "The log file must not be the session file."},
        {dlg.SessionEdit(), QString::fromStdString(Dir + "/none.uld"),
         QString::fromStdString("The session file \"" + Dir + "/none.uld\" does not exist.")},
    };
    for (const TCase& c : cases) {
        QString old = c.Edit->text();
        c.Edit->setText(c.Value);
        dlg.findChild<QPushButton*>("btnOK")->click();
        EXPECT_EQ(shown.value(0), c.Message);
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_FALSE(std::filesystem::exists(Dir + "/ship run.sh"));
        shown.clear();
        c.Edit->setText(old);
    }
    dlg.findChild<QPushButton*>("btnOK")->click();
    ASSERT_TRUE(shown.value(0).startsWith("File " + dlg.ScriptEdit()->text() + " Created."))
        << shown.join("\n").toStdString();
    std::string script = Dir + "/ship run.sh";
    EXPECT_NE(std::filesystem::status(script).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    int code = -1;
    Dest->GetConnection()->Disconnect(); // another process writes the folder now
    std::string out = RunShellCommand("'" + script + "'", Dir, &code);
    Dest->GetConnection()->Connect();
    EXPECT_EQ(code, 0) << out
                       << RunShellCommand("cat '" + script + "' '" + Dir + "/ship run.log' '" + session + "'",
                                          Dir);
    EXPECT_EQ(Column("select NAME from SHIP where PHONE = '(503) 555-9831'"),
              std::vector<std::string>{"Speedy Express"});
    // Paths are quoted for the shell.
    EXPECT_EQ(TBatchFileCreateDlg::ShellQuote("/a $b/`c`/\\\"d\""), "\"/a \\$b/\\`c\\`/\\\\\\\"d\\\"\"");
}

// Sessions saved through the wizard's Save, of a table and of similar
// tables into one, run from the command line as they were built: the file
// keeps the documented key order, and the rows arrive again.
TEST_F(TWizards, SavedSessionsRunFromTheCommandLine) {
    auto one = CustomersAtSummary();
    std::string uld = Dir + "/cust.uld";
    one->ChooseSaveFile = [&](const TSessionSaveRequest&, bool&) { return QString::fromStdString(uld); };
    ASSERT_TRUE(one->SaveSession()) << Warnings.join("\n").toStdString();
    EXPECT_EQ(Informed.value(0), QString::fromStdString("Session saved to \"" + uld + "\"."));
    std::vector<std::string> keys;
    std::string text = test::ReadFileBytes(uld);
    for (size_t at = 0, end; at < text.size(); at = end + 2) {
        end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        keys.push_back(text.substr(at, text.find('=', at) < end ? text.find('=', at) - at : end - at));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "[Load]",     "ConvertType",  "SourceType", "DestType",      "SourceStoreType",
                        "Columns",    "SourceSchema", "ShowViews",  "SourceTable",   "SelectedFields",
                        "DestSchema", "DestTable",    "LoadType",   "SaveToSqlFile", "SqlToSqlEncoding",
                        "DestFields", "LoadRowsType", "LoadRows",   "SkipRows",      "ErrorsToAllow",
                        "LogFile"}))
        << text;

    Dbf("create table PEOPLE (COMPANY char(40), CONTACT char(30))");
    auto set = NewWizard("TableSetToTable");
    test::SelectTables(*set, {"Customers", "Suppliers"});
    ASSERT_EQ(set->Next(), "");
    set->StepOf<TSetTableDlg>()->TableBox()->setCurrentText("PEOPLE");
    TFieldMapView& map = test::FieldMapOf(*set);
    map.SelectAll(false);
    for (auto [r, field] : {std::pair{1, "COMPANY"}, {2, "CONTACT"}}) {
        map.SetIncluded(r, true);
        map.SetDestField(r, field);
    }
    ASSERT_EQ(set->Next(), "");
    std::string uls = Dir + "/people.uls";
    set->ChooseSaveFile = [&](const TSessionSaveRequest&, bool&) { return QString::fromStdString(uls); };
    ASSERT_TRUE(set->SaveSession()) << Warnings.join("\n").toStdString();

    Dest->GetConnection()->Disconnect(); // another process writes the folder now
    for (const std::string& file : {uld, uls}) {
        int code = -1;
        std::string out =
            RunShellCommand("env -u DISPLAY '" + ::velmora::test::VelmoraExe() + "' 'session=" + file +
                                "' 'access_database=" + test::FixturesDir() +
                                "/access/real/nwind.mdb' 'dbf_database=" + Folder +
                                "' dbf_format=VisualFoxPro 'logfile=" + Dir + "/run.log'",
                            Dir, &code);
        EXPECT_EQ(code, 0) << file << "\n" << out << test::ReadFileBytes(Dir + "/run.log");
    }
    Dest->GetConnection()->Connect();
    EXPECT_EQ(Column("select count(*) from CUST"), std::vector<std::string>{"91"});
    EXPECT_EQ(Column("select CITY from CUST where CUSTID = 'ALFKI'"), std::vector<std::string>{"Berlin"});
    EXPECT_EQ(Column("select count(*) from PEOPLE"), std::vector<std::string>{"120"});
    EXPECT_EQ(Column("select CONTACT from PEOPLE where COMPANY = 'Exotic Liquids'"),
              std::vector<std::string>{"Charlotte Cooper"});
}

} // namespace
