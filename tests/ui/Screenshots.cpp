// Opens every window of the desktop interface once, logged on to a real
// Access file and a DBF folder, and saves one PNG per window into the folder
// given as the first argument. Run by scripts/screenshots.sh under a virtual
// X server so that a person can look at every window without clicking
// through the program.
//
//   velmora_screenshots OUT_DIR ACCESS_FILE
#include "WizardScreenshots.h"
#include "app/AppSettings.h"
#include "app/DBObjectFactory.h"
#include "dac/access/AccessClassInit.h"
#include "db/DBClassInit.h"
#include "db/DBDictionary.h"
#include "db/DBFTableCreator.h"
#include "db/DBLogon.h"
#include "db/SqlExecutor.h"
#include "db/TableCreator.h"
#include "dbf/sql/DBFClassInit.h"
#include "parse/ParseClassInit.h"
#include "ui/CreateTableDlg.h"
#include "ui/CrontabForm.h"
#include "ui/DBInfoDlg.h"
#include "ui/DBLogonForm.h"
#include "ui/DBObjectView.h"
#include "ui/DBToDBLogonForm.h"
#include "ui/HelpWindow.h"
#include "ui/MDIPager.h"
#include "ui/MainForm.h"
#include "ui/SqlForm.h"
#include "ui/SqlMessageForm.h"
#include "ui/StartTaskDlg.h"
#include "ui/TabRenameDlg.h"
#include "ui/TextViewerForm.h"
#include "ui/UiUtil.h"
#include "ui/ViewDataForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

// Absolute output folder, set at the start of main before any shot; every PNG path is built from
// it.
QString gOut;

// Runs the event loop for at least `ms` milliseconds, at most 20 ms per call, so layouts, paints
// and timers finish before a grab. It waits the full time even when nothing is pending.
void Settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Shows and raises `w`, lets it settle, then renders only the widget itself with grab(), so popups
// in their own windows are not in the image. A save failure is reported on stderr and the run goes
// on.
void Shot(QWidget* w, const QString& name) {
    w->show();
    w->raise();
    Settle();
    QString file = gOut + "/" + name + ".png";
    if (!w->grab().save(file))
        std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

// What the screen shows inside `area` (popups of a window included).
void ShotScreen(const QRect& area, const QString& name) {
    // The caller must already have shown the window and opened any popup; this settle lets the
    // popup paint before the screen is read.
    Settle();
    QString file = gOut + "/" + name + ".png";
    // Window id 0 grabs the whole screen, cut to `area`, so separate popup windows such as an open
    // combo list appear, unlike with Shot.
    QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!shot.save(file))
        std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

// The widget is shown again by a later Shot when a dialog is reused after closing, as the
// create-table and table-structure dialogs are below.
template <class T> void ShotAndClose(T& w, const QString& name) {
    Shot(&w, name);
    w.close();
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 for missing arguments, 1 for a failed logon, 0 otherwise.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR ACCESS_FILE\n", argv[0]);
        return 2;
    }
    // Config, app data and documents point into a temporary folder that is removed when main
    // returns, so settings and recent lists start empty. These are set before QApplication is
    // built and settings are loaded.
    QTemporaryDir home;
    for (const char* v : {"VELMORA_CONFIG_HOME", "VELMORA_APPDATA", "VELMORA_DOCUMENTS"})
        setenv(v, qPrintable(home.path() + "/" + v), 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmora");
    gOut = QDir(argv[1]).absolutePath();
    QDir().mkpath(gOut);
    // A fresh, empty DBF folder each run, so the `create table` statements below never meet an
    // existing table.
    QString dbf = home.path() + "/dbf";
    QDir().mkpath(dbf);
    QString crontab = home.path() + "/crontab";
    QString script = home.path() + "/orders.sh";
    // Opening for writing creates the empty script file that the scheduled task below runs.
    QFile(script).open(QIODevice::WriteOnly);
    setenv("VELMORA_CRONTAB_FILE", qPrintable(crontab), 1);

    // Provider and class registration runs before the factories below are created by name.
    RegisterParseClasses();
    RegisterAccessProvider();
    RegisterDBFProvider();
    UAccessDBClassInit();
    UDBFDBClassInit();
    RegisterUiClasses();
    TAppSettings::Load();
    TAppSettings::SetNotShowLaunch(true); // no start-a-task dialog over the main window

    // Both factories live for the whole run. The logon dialog, main form and all dialogs below
    // borrow pointers to them.
    TDBObjectFactory source("Access"), dest("Dbf");
    {
        // The logon dialog before logon, on both tabs.
        TDBToDBLogonForm logon(source.LogonAs<TDBLogon>(), dest.LogonAs<TDBLogon>());
        // Fields are found by object name. argv[2] is the Access file, and the target is the
        // temporary DBF folder.
        logon.SourceForm()->findChild<QLineEdit*>("edtAccessFile")->setText(argv[2]);
        logon.DestForm()->findChild<QLineEdit*>("edtDbfPath")->setText(dbf);
        logon.DestForm()->findChild<QComboBox*>("cbbDBFFormat")->setCurrentText("VisualFoxPro");
        Shot(&logon, "logon-source");
        logon.findChild<QTabWidget*>("pgcDB")->setCurrentIndex(1);
        Shot(&logon, "logon-target");
        // Both sides connect directly rather than through the dialog's OK. If either fails, no
        // further shots are taken.
        if (!logon.SourceForm()->Connect() || !logon.DestForm()->Connect()) return 1;
        logon.findChild<QTabWidget*>("pgcDB")->setCurrentIndex(0);
        Shot(&logon, "logon-connected");
        logon.close();
    }
    // A sample table with date and memo columns and two rows, so that the target tree and the
    // table-structure dialog have content.
    auto* exec = dest.SqlExecutorAs<TSqlExecutor>();
    exec->Execute(
        "create table customers (id int, name varchar(30), city varchar(20), joined date, notes memo)");
    exec->Execute(
        "insert into customers values (1, 'Alfreds Futterkiste', 'Berlin', '2024-01-05', 'First customer')");
    exec->Execute(
        "insert into customers values (2, 'Ana Trujillo', 'México D.F.', '2024-02-11', 'Pays by card')");

    // A fixed size keeps the images comparable. RefreshLogonState fills the trees, title and
    // commands before the source tree is expanded.
    TMainForm main(&source, &dest);
    main.resize(1280, 800);
    main.RefreshLogonState();
    main.findChild<QTreeWidget*>("tvSource")->expandAll();
    Shot(&main, "main-empty");
    // One Access and one DBF window. The second shot shows the last page, the third brings the
    // Access join's grid forward.
    TSqlForm* join = main.NewQuery(true);
    join->SetSqlText("select o.OrderID, o.OrderDate, c.CompanyName, c.City, c.Region\nfrom Orders o inner "
                     "join Customers c "
                     "on o.CustomerID = c.CustomerID\norder by o.OrderID");
    join->RunSql();
    TSqlForm* target = main.NewQuery(false);
    target->SetSqlText("update customers set city = 'Berlin' where id = 1");
    target->RunSql();
    Shot(&main, "main-sql-windows");
    main.Pager()->ActivatePage(0);
    Shot(&main, "main-sql-grid");

    {
        TViewDataForm view(&main);
        view.BindFactory(&source);
        // "Order Details" has a space in its name, and the dictionary builds the select for it.
        view.OpenQuery(source.DictionaryAs<TDBDictionary>()->GetSelectAllSql("", "Order Details"));
        view.CountRecords();
        view.resize(820, 520);
        ShotAndClose(view, "view-data");
    }
    {
        TTextViewerForm text(&main);
        text.SetText("Education includes a BA in psychology from Colorado State University in 1970.\n"
                     "She also completed \"The Art of the Cold Call.\"");
        ShotAndClose(text, "text-viewer");
    }
    // ShowTopic can return null, in which case this shot is skipped.
    if (THelpWindow* help = THelpWindow::ShowTopic(&main, "index.html")) ShotAndClose(*help, "help-window");
    {
        TSqlMessageForm msg(&main);
        msg.SetResultText("Table created.", false);
        msg.SetScript("CREATE TABLE people (ID Integer, NAME Char(20), BORN Date)");
        ShotAndClose(msg, "sql-message");
    }
    {
        TDBInfoDlg info(&source, &dest, &main);
        ShotAndClose(info, "database-information");
    }
    {
        TStartTaskDlg start(&main);
        ShotAndClose(start, "start-task");
    }
    {
        TTabRenameDlg rename(&main);
        rename.SetCurrentName(main.Pager()->Caption(0));
        ShotAndClose(rename, "rename-tab");
    }
    std::unique_ptr<TObject> object = TDBObjectFactory::NewTableCreator("Dbf");
    auto* creator = dynamic_cast<TTableCreator*>(object.get());
    // The creator runs its SQL through the DBF executor. It is shared by the create-table and
    // table-structure dialogs.
    creator->SetSqlExecutor(exec);
    {
        TCreateTableDlg create(&main);
        create.SetCreator(creator);
        create.SetDictionary(dest.DictionaryAs<TDBDictionary>());
        create.SetTableName("people");
        TStringList fields{"ID=Integer", "NAME=Char(20)", "BORN=Date", "NOTES=Memo"};
        create.SetFieldList(fields);
        ShotAndClose(create, "create-table");
        // Switches the dialog to its SQL view; ShotAndClose shows the closed dialog again.
        create.ViewSql();
        ShotAndClose(create, "create-table-sql");
    }
    {
        // A FoxPro 2 folder: the types it holds, and the message for one it
        // refuses.
        std::unique_ptr<TObject> fox = TDBObjectFactory::NewTableCreator("Dbf");
        auto* foxCreator = dynamic_cast<TDBFTableCreator*>(fox.get());
        // A second creator limited to FoxPro2; the field NAME is given no type.
        foxCreator->SetDBFFormat("FoxPro2");
        TCreateTableDlg create(&main);
        create.SetCreator(foxCreator);
        create.SetTableName("people");
        create.SetFieldList(TStringList{"ID=Numeric", "NAME=", "BORN=Date"});
        create.resize(760, 420);
        create.show();
        Settle();
        // The combo box in row 1, column 1, the row for NAME. Its open list is a separate window,
        // hence ShotScreen over the dialog's frame.
        auto* types = qobject_cast<QComboBox*>(create.Columns()->cellWidget(1, 1));
        types->showPopup();
        ShotScreen(create.frameGeometry(), "create-table-foxpro2-types");
        types->hidePopup();
        create.close();
        // Built by hand with the text of a refused type, shown over the main form.
        QMessageBox box(QMessageBox::Critical, "Velmora",
                        WithFlavourNote("Feild type I not allowed for table type dfFoxPro2"), QMessageBox::Ok,
                        &main);
        ShotAndClose(box, "create-table-refused-type");
    }
    {
        auto info = dest.DictionaryAs<TDBDictionary>()->GetTableInfo("", "customers");
        TCreateTableDlg view(&main);
        view.SetViewOnly();
        view.SetCreator(creator);
        view.SetDictionary(dest.DictionaryAs<TDBDictionary>());
        // The view-only dialog loads the structure of the customers table created above.
        view.LoadTableInfo(*info);
        ShotAndClose(view, "table-structure");
        // The next table in the same dialog, after View SQL on the first: its
        // own key and tag, the form view again.
        view.ViewSql();
        // A keyed table made after the dialog is open and loaded into the same dialog, so the shot
        // shows the new table's fields replacing the old ones. Tab index 1 of pcTable shows its
        // tags.
        exec->Execute(
            "create table orders (code char(8) primary key, qty numeric(5,0), price numeric(10,2))");
        view.LoadTableInfo(*dest.DictionaryAs<TDBDictionary>()->GetTableInfo("", "orders"));
        ShotAndClose(view, "table-structure-keyed");
        view.findChild<QTabWidget*>("pcTable")->setCurrentIndex(1);
        ShotAndClose(view, "table-structure-tags");
    }
    {
        std::unique_ptr<TObject> access = TDBObjectFactory::NewTableCreator("Access");
        TCreateTableDlg create(&main);
        create.SetCreator(dynamic_cast<TTableCreator*>(access.get()));
        create.SetTableName("orders_copy");
        create.SetFieldList(TStringList{"OrderID=Long", "Customer=Text(50)"});
        // The Access creator, with the index tab open and a row inserted at 1 before the shot.
        create.findChild<QTabWidget*>("pcTable")->setCurrentIndex(1);
        create.InsertRow(1);
        ShotAndClose(create, "create-table-indexes");
    }
    {
        TCrontabForm cron(&main);
        // The task runs the empty script created at the start; the crontab file it uses is the one
        // in the temporary folder.
        cron.StoreTask(-1, TCronTask{"30", "2", "*", "*", "1-5", script.toStdString()});
        ShotAndClose(cron, "scheduled-tasks");
        cron.TaskDialog()->SetTask(TCronTask{"30", "2", "*", "*", "1-5", script.toStdString()});
        ShotAndClose(*cron.TaskDialog(), "scheduled-task");
        // The same task with its first field set to "75", shot as the invalid case.
        cron.TaskDialog()->SetTask(TCronTask{"75", "2", "*", "*", "1-5", script.toStdString()});
        ShotAndClose(*cron.TaskDialog(), "scheduled-task-invalid");
    }
    // The wizards are shot through the same Shot, so their files land in the output folder too.
    ShootWizards(source, dest, [](QWidget* w, const QString& name) { Shot(w, name); });
    // Pages are closed before Logoff, whose result is ignored; the last shot shows the logged-off
    // title and empty trees.
    main.Pager()->CloseAll();
    main.Logoff();
    Shot(&main, "main-logged-off");
    main.close();
    // Returns 0 even when some PNGs could not be saved; those failures appear only on stderr.
    return 0;
}
