/*
 * Main window with two database trees, a source side and a target side, each tied to a factory and
 * a facade; the source tree is read-only. Wizard and session actions come from ConvertKinds, SQL
 * windows live in the MDI pager, and every action that needs a database is enabled only while both
 * sides are connected. UpdateActions runs whenever pages, running statements or the logon change.
 * On first show a deferred call offers the logon dialog, and closing needs no running statement
 * and every child closed.
 */
#include "ui/MainForm.h"

#include "app/AppSettings.h"
#include "app/DBObjectFactory.h"
#include "core/ConvertKinds.h"
#include "core/DebugHelper.h"
#include "core/Environment.h"
#include "dac/DacConnection.h"
#include "db/DBDictionary.h"
#include "db/DBFacade.h"
#include "db/DBLogon.h"
#include "ui/CrontabForm.h"
#include "ui/DBInfoDlg.h"
#include "ui/DBObjectView.h"
#include "ui/DBToDBLogonForm.h"
#include "ui/MDIPager.h"
#include "ui/SqlForm.h"
#include "ui/StatementProgress.h"
#include "ui/TableListEvents.h"
#include "ui/TextViewerForm.h"
#include "ui/UiUtil.h"
#include "ui/WizardLauncher.h"
#include "ui_MainForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace velmora {

TMainForm::TMainForm(TDBObjectFactory* source, TDBObjectFactory* dest, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainForm>()), FSource(source), FDest(dest),
      FSourceFacade(std::make_unique<TDBFacade>()), FDestFacade(std::make_unique<TDBFacade>()) {
    // The kind actions must exist before CreateToolbar copies FWizardActions and FSessionActions
    // into its drop-downs.
    ui->setupUi(this);
    CreateKindActions();
    FSourceFacade->SetFactory(source);
    FDestFacade->SetFactory(dest);

    // The child tab bar sits above the MDI area and works as a task bar.
    FTabs = new QTabBar(ui->pnlChildren);
    FTabs->setObjectName("pcChild");
    FTabs->setExpanding(false);
    FTabs->setDocumentMode(true);
    // Inserted at index 0 of the panel's layout, the bar sits above the MDI area.
    static_cast<QVBoxLayout*>(ui->pnlChildren->layout())->insertWidget(0, FTabs);
    // The area stays in sub-window mode, so the pager's own tab bar is the only tab row.
    ui->mdiArea->setViewMode(QMdiArea::SubWindowView);
    FPager = std::make_unique<TMDIPager>(ui->mdiArea, FTabs, this);
    connect(FPager.get(), &TMDIPager::PagesChanged, this, &TMainForm::UpdateActions);

    // The trees' popup menus: the main window's items; the browsers add theirs on top.
    auto treeMenu = [this](bool source) {
        auto* menu = new QMenu(this);
        menu->setObjectName(source ? "pmSourceTree" : "pmTargetTree");
        QAction* view = menu->addAction("View Table Data", this, [this, source] { ViewTableData(source); });
        // UpdateActions finds these two actions by these object names.
        view->setObjectName(source ? "actViewSourceData" : "actViewTargetData");
        // The tree's wizards start from the selected table.
        for (const TConvertKind& kind : ConvertKinds()) {
            if (!kind.OnTreeMenu) continue;
            // The type is copied so the lambda holds its own string rather than a reference into
            // the kind.
            std::string type = kind.ConvertType;
            QAction* wizard = menu->addAction(kind.MenuCaption, this, [this, source, type] {
                TDBObjectView* view = source ? FSourceView.get() : FTargetView.get();
                // The source side passes the selected object and the target side the selected
                // table.
                RunNewWizard(this, type,
                             {source, source ? view->GetSelectedObject() : view->GetSelectedTable()});
            });
            // The object name is the side prefix followed by the convert type.
            wizard->setObjectName(QStr((source ? "actSourceTree" : "actTargetTree") + type));
            FTreeWizardActions.push_back(wizard);
        }
        return menu;
    };
    FSourceView = std::make_unique<TDBObjectView>(ui->tvSource, ui->lblSourceSchema, ui->cbbSourceSchema,
                                                  treeMenu(true));
    FTargetView = std::make_unique<TDBObjectView>(ui->tvTarget, ui->lblTargetSchema, ui->cbbTargetSchema,
                                                  treeMenu(false));
    // The Access source is read-only here.
    FSourceView->SetReadOnly(true);
    // A double-click with nothing selected does nothing.
    FSourceView->OnDoubleClick = [this] {
        if (!FSourceView->GetSelectedObject().empty()) ViewTableData(true);
    };
    FTargetView->OnDoubleClick = [this] {
        if (!FTargetView->GetSelectedObject().empty()) ViewTableData(false);
    };

    // A side whose tables changed elsewhere (a wizard's run, an SQL window)
    // has its tree read again.
    connect(&TTableListEvents::Instance(), &TTableListEvents::TablesChanged, this,
            [this](TDBObjectFactory* side) {
                // Both checks run, so a factory shared by the two sides refreshes both trees.
                if (side == FSource) FSourceView->RefreshTree();
                if (side == FDest) FTargetView->RefreshTree();
            });

    // The tree pane keeps its width and the MDI side takes any resizing; 260 and 760 are the
    // starting widths.
    ui->splMain->setStretchFactor(0, 0);
    ui->splMain->setStretchFactor(1, 1);
    ui->splMain->setSizes({260, 760});
    CreateToolbar();
    ConnectActions();
    AddShortcuts();
    UpdateActions();
}

void TMainForm::AddShortcuts() {
    ui->actSourceSqlQuery->setShortcut(QKeySequence::New);
    ui->actTargetSqlQuery->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    ui->actLogon->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    ui->actCloseAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    ui->actExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ui->actContent->setShortcut(QKeySequence::HelpContents);
    // Open Session is a submenu of the kinds: Ctrl+O opens it where the menu is.
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, this, [this] {
        ui->mnuOpenSession->popup(ui->mnuMain->mapToGlobal(QPoint(0, ui->mnuMain->height())));
    });
    auto* closeTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    // Closing the active sub-window destroys it, and the pager then drops its tab.
    connect(closeTab, &QShortcut::activated, this, [this] { ui->mdiArea->closeActiveSubWindow(); });
    // F5 refreshes the tree that has the focus.
    for (TDBObjectView* view : {FSourceView.get(), FTargetView.get()}) {
        view->RefreshAction()->setShortcut(QKeySequence::Refresh);
        // As a widget shortcut, F5 fires only in the tree holding the action. Each tree therefore
        // gets its own action, and the two do not clash.
        view->RefreshAction()->setShortcutContext(Qt::WidgetShortcut);
    }
    ui->tvSource->addAction(FSourceView->RefreshAction());
    ui->tvTarget->addAction(FTargetView->RefreshAction());
    AddMnemonics(ui->mnuMain);
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateKindActions() {
    // The wizards head the File menu, above the SQL commands.
    QAction* sqlCommands = ui->mnuFile->actions().value(0);
    for (const TConvertKind& kind : ConvertKinds()) {
        std::string type = kind.ConvertType;
        auto* wizard = new QAction(kind.MenuCaption, this);
        wizard->setObjectName(QStr("act" + type));
        connect(wizard, &QAction::triggered, this, [this, type] { RunNewWizard(this, type); });
        ui->mnuFile->insertAction(sqlCommands, wizard);
        FWizardActions.push_back(wizard);
        auto* open = new QAction(kind.SessionMenuCaption, this);
        open->setObjectName(QStr("actOpen" + type + "Session"));
        // A session wizard opened from the menu starts with no file given.
        connect(open, &QAction::triggered, this, [this, type] { RunSessionWizard(this, type, {}); });
        ui->mnuOpenSession->addAction(open);
        FSessionActions.push_back(open);
    }
}

void TMainForm::CreateToolbar() {
    // Each drop-down joins FLogonButtons, so UpdateActions enables it only while logged on.
    auto dropDown = [this](const char* name, const QString& text, const QString& hint,
                           QList<QAction*> actions) {
        auto* b = new QToolButton(ui->tbMain);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        // InstantPopup opens the menu on a plain click; the button has no action of its own.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        auto* menu = new QMenu(b);
        menu->addActions(actions);
        b->setMenu(menu);
        ui->tbMain->addWidget(b);
        FLogonButtons << b;
        return b;
    };
    ui->tbMain->addSeparator();
    // The lists are copied here, so only actions made before this call appear in the drop-downs.
    dropDown("tbImport", "Import", "Import", FWizardActions);
    dropDown("tbSqlQuery", "Sql Query", "Sql Query", {ui->actSourceSqlQuery, ui->actTargetSqlQuery});
    dropDown("tbOpenSession", "Open Session", "Open Session File", FSessionActions);
    auto* task = new QToolButton(ui->tbMain);
    task->setObjectName("tbSelectTask");
    task->setText("Select Task");
    task->setToolTip("Select Task");
    connect(task, &QToolButton::clicked, this, &TMainForm::ShowStartTask);
    ui->tbMain->addWidget(task);
    FLogonButtons << task;
}

void TMainForm::ConnectActions() {
    connect(ui->actCreateBatchFile, &QAction::triggered, this, [this] { ShowBatchFileDialog(this); });
    connect(ui->actSourceSqlQuery, &QAction::triggered, this, [this] { NewQuery(true); });
    connect(ui->actTargetSqlQuery, &QAction::triggered, this, [this] { NewQuery(false); });
    auto openFile = [this](bool source) {
        // The filter takes the "Description|patterns" form, with sql as the default extension.
        QString f = OpenFileName(this, "Sql File (*.sql)|*.sql", "sql");
        if (!f.isEmpty()) OpenSqlFile(source, f);
    };
    connect(ui->actOpenSourceSqlFile, &QAction::triggered, this, [openFile] { openFile(true); });
    connect(ui->actOpenTargetSqlFile, &QAction::triggered, this, [openFile] { openFile(false); });
    // Exit goes through close, so closeEvent can still refuse.
    connect(ui->actExit, &QAction::triggered, this, &QWidget::close);
    connect(ui->actLogon, &QAction::triggered, this, &TMainForm::Logon);
    connect(ui->actLogoff, &QAction::triggered, this, &TMainForm::Logoff);
    connect(ui->actDBInfo, &QAction::triggered, this, [this] {
        TDBInfoDlg dlg(FSource, FDest, this);
        dlg.exec();
    });
    connect(ui->actScheduledTasks, &QAction::triggered, this, [this] {
        TCrontabForm form(this);
        form.exec();
    });
    connect(ui->actArrange, &QAction::triggered, ui->mdiArea, &QMdiArea::tileSubWindows);
    connect(ui->actCascade, &QAction::triggered, ui->mdiArea, &QMdiArea::cascadeSubWindows);
    // The result is not used here; a child that refuses stays open with those left of it.
    connect(ui->actCloseAll, &QAction::triggered, this, [this] { FPager->CloseAll(); });
    connect(ui->actMinimizeAll, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* s : ui->mdiArea->subWindowList())
            s->showMinimized();
    });
    connect(ui->actTileHorizontal, &QAction::triggered, this, [this] {
        QList<QMdiSubWindow*> subs = ui->mdiArea->subWindowList();
        if (subs.isEmpty()) return;
        // The height is shared evenly: 600 pixels over 4 windows gives rows of 150 at 0, 150, 300
        // and 450, and any remainder below stays empty.
        int h = ui->mdiArea->height() / static_cast<int>(subs.size());
        for (int i = 0; i < subs.size(); ++i) {
            // showNormal takes each window out of the maximised state before its geometry is set.
            subs[i]->showNormal();
            subs[i]->setGeometry(0, i * h, ui->mdiArea->width(), h);
        }
    });
    connect(ui->actTileVertical, &QAction::triggered, this, [this] {
        QList<QMdiSubWindow*> subs = ui->mdiArea->subWindowList();
        if (subs.isEmpty()) return;
        int w = ui->mdiArea->width() / static_cast<int>(subs.size());
        for (int i = 0; i < subs.size(); ++i) {
            subs[i]->showNormal();
            subs[i]->setGeometry(i * w, 0, w, ui->mdiArea->height());
        }
    });
    connect(ui->actContent, &QAction::triggered, this, [this] { OpenHelpTopic(this, "index.html"); });
    connect(ui->actShowLog, &QAction::triggered, this, [this] {
        TTextViewerForm log(this);
        log.setWindowTitle("Log");
        log.ShowText(QStr(TDebugHelper::GetLogText()));
    });
    connect(ui->actOpenExceptionFile, &QAction::triggered, this, [this] {
        QString file = QStr(GetExceptionLogPath("Velmora"));
        // A missing log file gets a message instead of a shell open.
        if (!QFileInfo(file).isFile())
            ShowMessage(this, "File " + file + " not exists.");
        else
            OpenWithShell(this, file);
    });
    connect(ui->actHomepage, &QAction::triggered, this, [this] { OpenHelpTopic(this, "index.html"); });
    connect(ui->actSupportEmail, &QAction::triggered, this,
            [this] { OpenWithShell(this, "mailto:support@velmora.invalid?subject=Velmora"); });
    connect(ui->actCheckUpdate, &QAction::triggered, this, [this] {
        ShowMessage(this, "This is Velmora " + QStr(GetProgramVersion()) +
                              ".\nUpdates are not looked up over the network.");
    });
    connect(ui->actAbout, &QAction::triggered, this, [this] {
        QMessageBox::about(this, "About Velmora",
                           "<h3>Velmora</h3><p>Version " + QStr(GetProgramVersion()).toHtmlEscaped() +
                               "</p><p>Copies Microsoft Access databases into DBF tables.</p>");
    });
}

bool TMainForm::LoggedOn() const {
    // Both sides must be connected for the database actions, while Logoff needs only one.
    return FSourceFacade->IsConnected() && FDestFacade->IsConnected();
}

bool TMainForm::AnyRunning() const {
    return TStatementProgress::Current() != nullptr;
}

void TMainForm::UpdateActions() {
    bool on = LoggedOn();
    bool running = AnyRunning();
    // The three lists are joined so that menu, toolbar and tree wizard actions follow one state.
    for (QAction* a : FWizardActions + FSessionActions + FTreeWizardActions)
        a->setEnabled(on);
    for (QAction* a : {ui->actSourceSqlQuery, ui->actTargetSqlQuery, ui->actOpenSourceSqlFile,
                       ui->actOpenTargetSqlFile, ui->actCreateBatchFile})
        a->setEnabled(on);
    ui->mnuOpenSession->setEnabled(on);
    for (QToolButton* b : FLogonButtons)
        b->setEnabled(on);
    // The view-data actions live only in the tree menus, so they are found by object name.
    for (const char* name : {"actViewSourceData", "actViewTargetData"})
        if (auto* a = findChild<QAction*>(name)) a->setEnabled(on);
    // Logon and Logoff stay disabled while a statement runs, since both would close the SQL
    // windows.
    ui->actLogon->setEnabled(!running);
    ui->actLogoff->setEnabled((FSourceFacade->IsConnected() || FDestFacade->IsConnected()) && !running);
}

std::string TMainForm::ProviderName(bool source) const {
    TDBObjectFactory* f = Factory(source);
    // A missing factory gives an empty provider name.
    return f ? f->GetConnection()->ProviderName() : std::string();
}

QString TMainForm::SideCaption(bool source) const {
    // With provider P this gives "Source P:", to which the callers append " Query" or a file name.
    return QStr((source ? "Source " : "Target ") + ProviderName(source) + ":");
}

TDBToDBLogonForm* TMainForm::LogonDialog() {
    // The dialog is made on first use and the same object is shown on every later logon.
    if (!FLogonForm) {
        FLogonForm = std::make_unique<TDBToDBLogonForm>(FSource->LogonAs<TDBLogon>(),
                                                        FDest->LogonAs<TDBLogon>(), this);
    }
    return FLogonForm.get();
}

bool TMainForm::Logon() {
    if (AnyRunning()) return false;
    // SQL windows belong to the connections they were opened on: they go
    // before a new logon can point those connections elsewhere.
    if (!FPager->CloseAll()) return false;
    // The dialog's result is not read; the logon state comes from the facades afterwards.
    LogonDialog()->exec();
    RefreshLogonState();
    return LoggedOn();
}

void TMainForm::RefreshLogonState() {
    bool on = LoggedOn();
    if (on) {
        FSourceView->ShowDatabase(FSource);
        FTargetView->ShowDatabase(FDest);
        ui->pgcDB->setTabText(0, QStr(ProviderName(true) + " (Source)"));
        ui->pgcDB->setTabText(1, QStr(ProviderName(false) + " (Target)"));
        auto text = [](TDBObjectFactory* f) { return f->DictionaryAs<TDBDictionary>()->GetDatabase(); };
        setWindowTitle(QStr("Velmora -- Source " + ProviderName(true) + ": " + text(FSource) + "  Target " +
                            ProviderName(false) + ": " + text(FDest)));
    } else {
        FSourceView->ClearTree();
        FTargetView->ClearTree();
        // A title equal to the bare program name is kept; any other title says the program is not
        // logged on.
        if (windowTitle() != "Velmora") setWindowTitle("Velmora -- Not Logged On");
    }
    UpdateActions();
}

bool TMainForm::Logoff() {
    if (AnyRunning()) return false;
    // Children first: each may ask about unsaved work and keep the logon.
    if (!FPager->CloseAll()) return false;
    bool off = FSourceFacade->Logoff();
    // The target logoff is the left operand, so it runs even when the source logoff failed. The
    // trees clear only when both succeed.
    off = FDestFacade->Logoff() && off;
    if (off) {
        FSourceView->ClearTree();
        FTargetView->ClearTree();
        setWindowTitle("Velmora -- Not Logged On");
    }
    UpdateActions();
    return off;
}

TSqlForm* TMainForm::AddSqlForm(bool source, const QString& caption) {
    auto* form = new TSqlForm;
    form->BindFactory(Factory(source));
    // A running statement changes which actions are enabled, so each SQL window reports it.
    connect(form, &TSqlForm::RunningChanged, this, &TMainForm::UpdateActions);
    if (!FPager->AddChild(form, caption)) {
        // The pager took no ownership on failure, so the form is deleted here.
        delete form;
        return nullptr;
    }
    return form;
}

TSqlForm* TMainForm::NewQuery(bool source) {
    // A missing or disconnected side gives no window.
    if (!Factory(source) || !Factory(source)->IsConnected()) return nullptr;
    return AddSqlForm(source, SideCaption(source) + " Query");
}

TSqlForm* TMainForm::OpenSqlFile(bool source, const QString& fileName) {
    if (!Factory(source) || !Factory(source)->IsConnected()) return nullptr;
    // The caption carries only the file name, not its folder.
    TSqlForm* form = AddSqlForm(source, SideCaption(source) + " " + QFileInfo(fileName).fileName());
    if (!form) return nullptr;
    try {
        // A load error is shown, but the window stays open and is still returned.
        form->LoadSqlFile(fileName);
    } catch (const std::exception& e) {
        ShowError(this, QStr(e.what()));
    }
    return form;
}

TSqlForm* TMainForm::ShowRows(bool source, const std::string& statement) {
    if (!Factory(source) || !Factory(source)->IsConnected()) return nullptr;
    TSqlForm* form = AddSqlForm(source, SideCaption(source) + " " + QStr(statement));
    if (!form) return nullptr;
    form->SetSqlText(QStr(statement));
    // Run once the window is on screen; rows come as the grid scrolls.
    QTimer::singleShot(0, form, [form] { form->RunSql(); });
    return form;
}

void TMainForm::ViewTableData(bool source) {
    TDBObjectView* view = source ? FSourceView.get() : FTargetView.get();
    std::string object = view->GetSelectedObject();
    // Without a dictionary or a selected object the user is asked to select one, and nothing
    // opens.
    if (!view->Dictionary() || object.empty()) {
        ShowMessage(this, QStr("Please select a " + ProviderName(source) + " table or view."));
        return;
    }
    ShowRows(source, view->Dictionary()->GetSelectAllSql(view->GetSchema(), object));
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // showEvent comes again after a minimise and restore; the first-show work runs only once.
    if (FShown) return;
    FShown = true;
    // Deferred so the window is on screen before the modal logon dialog opens over it.
    QTimer::singleShot(0, this, &TMainForm::FirstShow);
}

void TMainForm::FirstShow() {
    if (!LoggedOn()) {
        // While a statement runs, no logon dialog opens and the logon state is not refreshed.
        if (AnyRunning()) return;
        LogonDialog()->exec();
    }
    RefreshLogonState();
    // The start-task dialog opens only after a successful logon, when the setting asks for it, and
    // not again once shown.
    if (LoggedOn() && TAppSettings::ShowLaunch() && !FStartTaskShown) ShowStartTask();
}

void TMainForm::ShowStartTask() {
    // Set first, so a start-task dialog opened from the toolbar also stops the one on first show.
    FStartTaskShown = true;
    TStartTaskDlg dlg(this);
    // The dialog only reports a choice; the wizard starts from here over this window.
    connect(&dlg, &TStartTaskDlg::WizardChosen, this,
            [this](const QString& convertType) { RunNewWizard(this, StdStr(convertType)); });
    connect(&dlg, &TStartTaskDlg::SessionChosen, this,
            [this](const QString& convertType, const QString& file) {
                RunSessionWizard(this, StdStr(convertType), file);
            });
    dlg.exec();
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // Closing is refused while a statement runs or when any child refuses to close.
    if (AnyRunning() || !FPager->CloseAll()) {
        e->ignore();
        return;
    }
    e->accept();
}

} // namespace velmora
