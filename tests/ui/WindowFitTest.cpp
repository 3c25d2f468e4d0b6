// The windows on a 1280x800 screen: each fits with room for a title bar and
// a panel and can be resized, also with long texts in it (a long query on
// the run page, long paths in the batch-file dialog); long progress texts
// are shortened on one line; the batch-file dialog's boxes show the start
// of their paths and browse from there, and its result is shown once.
#include "WizardTestSupport.h"

#include "app/AppSettings.h"
#include "db/DBDictionary.h"
#include "db/DBLogon.h"
#include "db/SqlExecutor.h"
#include "db/TableCreator.h"
#include "ui/BatchFileDlg.h"
#include "ui/ConvertDlg.h"
#include "ui/CreateTableDlg.h"
#include "ui/CrontabForm.h"
#include "ui/DBInfoDlg.h"
#include "ui/DBToDBLogonForm.h"
#include "ui/ElidedLabel.h"
#include "ui/FileNameEdit.h"
#include "ui/MainForm.h"
#include "ui/SessionSaveDlg.h"
#include "ui/SqlMessageForm.h"
#include "ui/StartTaskDlg.h"
#include "ui/TabRenameDlg.h"
#include "ui/TextViewerForm.h"
#include "ui/ViewDataForm.h"
#include "ui/WizardSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <fstream>

using namespace velmora;

namespace {

struct TWindowFit : test::TWizardTest {
    // What a window needs and is given once shown, against the screen less
    // a title bar and a panel; and that it can be made larger.
    static void ExpectFits(QWidget& w, const char* name) {
        SCOPED_TRACE(name);
        w.show();
        QApplication::processEvents();
        if (w.layout()) w.layout()->activate();
        QSize need = w.minimumSizeHint().expandedTo(w.minimumSize());
        EXPECT_LE(need.width(), 1280) << need.width() << "x" << need.height();
        EXPECT_LE(need.height(), 740) << need.width() << "x" << need.height();
        EXPECT_LE(w.width(), 1280) << w.width() << "x" << w.height();
        EXPECT_LE(w.height(), 740) << w.width() << "x" << w.height();
        EXPECT_GT(w.maximumWidth(), need.width());
        EXPECT_GT(w.maximumHeight(), need.height());
        if (w.layout()) {
            EXPECT_NE(w.layout()->sizeConstraint(), QLayout::SetFixedSize);
        }
        w.hide();
    }
    std::string LongPath() const {
        std::string dir = Dir;
        for (int i = 0; i < 8; ++i)
            dir += "/a-rather-long-folder-name-" + std::to_string(i);
        return dir;
    }
};

} // namespace

TEST_F(TWindowFit, EveryWindowFitsTheScreen) {
    setenv("VELMORA_CRONTAB_FILE", (Dir + "/crontab").c_str(), 1);
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    TAppSettings::SetNotShowLaunch(true); // no start-a-task dialog over the main window
    TMainForm main(Source.get(), Dest.get());
    main.RefreshLogonState();
    ExpectFits(main, "main window");

    // A query of many long lines, run: the run page's lines stay one line each.
    std::string query = "select CompanyName, Phone\nfrom Shippers\nwhere ShipperID > 0";
    for (int i = 0; i < 40; ++i)
        query += "\n  and CompanyName <> 'nobody number " + std::to_string(i) + " with a rather long name'";
    auto w = NewWizard("QueryToTable");
    w->StepOf<TOpenQueryDlg>()->SetSql(QString::fromStdString(query));
    ASSERT_EQ(w->Next(), "");
    w->StepOf<TSetTableDlg>()->TableBox()->setCurrentText("SHIP");
    ASSERT_EQ(w->Next(), "");
    ASSERT_EQ(w->Next(), ""); // runs
    auto* notify = w->ConvertStep().findChild<QLabel*>("lblNotify");
    EXPECT_TRUE(notify->text().contains("nobody number 39")) << notify->text().toStdString();
    ExpectFits(*w, "query wizard after a run");
    w->show();
    QApplication::processEvents();
    auto* elided = qobject_cast<TElidedLabel*>(notify);
    ASSERT_TRUE(elided);
    EXPECT_TRUE(elided->ShownText().contains(QStringLiteral("…"))) << elided->ShownText().toStdString();
    EXPECT_FALSE(elided->ShownText().contains('\n'));
    w->hide();
    for (const char* kind : {"TableToTable", "TableSetToTableSet", "TableSetToTable"})
        ExpectFits(*NewWizard(kind), kind);

    std::string path = LongPath() + "/session with a long name.uld";
    TBatchFileCreateDlg batch(nullptr, Source->LogonAs<TDBLogon>()->LogonOption(),
                              Dest->LogonAs<TDBLogon>()->LogonOption());
    batch.SetSessionFile(QString::fromStdString(path));
    ExpectFits(batch, "batch file");

    auto object = TDBObjectFactory::NewTableCreator("Dbf");
    auto* creator = dynamic_cast<TTableCreator*>(object.get());
    creator->SetSqlExecutor(Dest->SqlExecutorAs<TSqlExecutor>());
    TCreateTableDlg create;
    create.SetCreator(creator);
    TStringList fields;
    for (int i = 0; i < 60; ++i)
        fields.Add("FIELD" + std::to_string(i) + "=");
    create.SetFieldList(fields);
    ExpectFits(create, "create table");

    TTextViewerForm text;
    text.SetText(QString::fromStdString(query + query));
    ExpectFits(text, "text viewer");
    TSqlMessageForm message;
    message.SetResultText("Table created.", false);
    message.SetScript(QString::fromStdString(query));
    ExpectFits(message, "SQL message");
    TViewDataForm view;
    view.BindFactory(Source.get());
    view.OpenQuery("select * from Orders");
    ExpectFits(view, "view data");
    TDBInfoDlg info(Source.get(), Dest.get());
    ExpectFits(info, "database information");
    TStartTaskDlg start;
    ExpectFits(start, "start a task");
    TTabRenameDlg rename;
    rename.SetCurrentName(QString::fromStdString(query));
    ExpectFits(rename, "rename tab");
    TDBToDBLogonForm logon(Source->LogonAs<TDBLogon>(), Dest->LogonAs<TDBLogon>());
    ExpectFits(logon, "logon");
    TCrontabForm cron;
    ExpectFits(cron, "scheduled tasks");
    ExpectFits(*cron.TaskDialog(), "scheduled task");
    TSessionSaveDlg save(nullptr, "uld", "Import Table Session File (*.uld)|*.uld");
    save.SetFileName(QString::fromStdString(path));
    ExpectFits(save, "save session");
}

// The batch-file dialog's three boxes are file-name edits: they show the
// start of a long path (the whole path as tool tip), browse from the folder
// of their name with their own filter, and take the chosen file. OK shows
// "File ... Created." once.
TEST_F(TWindowFit, BatchFileBoxesAndItsResult) {
    std::string folder = LongPath();
    std::filesystem::create_directories(folder);
    std::string session = folder + "/ship.uld";
    std::ofstream(session) << "[Load]\r\nConvertType=TableToTable\r\nSourceTable=Shippers\r\n"
                              "DestTable=SHIP\r\n";
    TBatchFileCreateDlg dlg(nullptr, nullptr, nullptr);
    dlg.SetSessionFile(QString::fromStdString(session));
    dlg.show();
    QApplication::processEvents();
    for (QLineEdit* box : {dlg.SessionEdit(), dlg.LogEdit(), dlg.ScriptEdit()}) {
        EXPECT_EQ(box->cursorPosition(), 0) << box->text().toStdString();
        EXPECT_EQ(box->toolTip(), box->text());
        EXPECT_TRUE(box->parentWidget()->findChild<QToolButton*>("btnBrowse"));
    }

    struct TCase {
        TFileNameEdit* Edit;
        QString Filter;
        std::string Chosen;
    } cases[] = {
        {dlg.SessionFileEdit(), "Session files (*.uld *.ulq *.ula *.uls)", session},
        {dlg.ScriptFileEdit(), "Shell scripts (*.sh)", folder + "/other"},
    };
    for (const TCase& c : cases) {
        QString directory, filter;
        QTimer::singleShot(0, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files) return;
            directory = files->directory().absolutePath();
            filter = files->selectedNameFilter();
            files->selectFile(QString::fromStdString(c.Chosen));
            static_cast<QDialog*>(files)->accept();
        });
        c.Edit->BrowseButton()->click();
        EXPECT_EQ(directory.toStdString(), folder);
        EXPECT_TRUE(filter.startsWith(c.Filter)) << filter.toStdString();
        EXPECT_EQ(c.Edit->LineEdit()->cursorPosition(), 0);
    }
    // A name chosen without extension gets the script's.
    EXPECT_EQ(dlg.ScriptEdit()->text().toStdString(), folder + "/other.sh");

    QStringList shown;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == &dlg || !modal->isVisible()) return;
        if (auto* viewer = qobject_cast<TTextViewerForm*>(modal)) shown << viewer->Text().section('\n', 0, 0);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) shown << box->text();
        modal->close();
    });
    watch.start();
    dlg.findChild<QPushButton*>("btnOK")->click();
    watch.stop();
    EXPECT_EQ(shown, QStringList{"File " + dlg.ScriptEdit()->text() + " Created."})
        << shown.join('\n').toStdString();
}
