/*
 * Modal wizard that leads one conversion session through its steps: pages are created from the
 * kind's catalogue entry, bound to UI packages, and driven by a view configuration of controllers.
 * Next validates and saves the current step; the summary step runs the conversion on the output
 * page. Ask, Warn, Inform and ChooseSaveFile are replaceable functions behind all dialogs. The
 * wizard also serves as the save/load view, so the configuration calls back into AskSave,
 * ShowSaveDialog and the related methods. Closing goes through reject, which stops a run or offers
 * to save first.
 */
#include "ui/ConvertWizard.h"

#include "app/AppGlobals.h"
#include "app/ConvertSessionObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/ConvertKinds.h"
#include "core/Log.h"
#include "db/DBDictionary.h"
#include "platform/Exception.h"
#include "session/ConvertSession.h"
#include "session/SessionSides.h"
#include "session/SourceSetChoiceOptions.h"
#include "ui/ConvertDlg.h"
#include "ui/ItemMapDlg.h"
#include "ui/SessionSaveDlg.h"
#include "ui/TableListEvents.h"
#include "ui/ViewDataForm.h"
#include "ui/WizardLauncher.h"
#include "ui/WizardSteps.h"
#include "ui/areas/DestControllers.h"
#include "ui/areas/ExecuteControllers.h"
#include "ui/areas/ItemMapController.h"
#include "ui/framework/ConvertSessionViewConfiguration.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Each catalogue page value yields a new parentless page; AddStep's stack takes it over. A value
// matching no case falls through and raises.
TWizardStep* NewPage(TWizardPage page) {
    switch (page) {
    case wpOpenTable:
        return new TOpenTableDlg;
    case wpOpenQuery:
        return new TOpenQueryDlg;
    case wpSelectSourceDBSchema:
        return new TSelectSourceDBSchemaDlg;
    case wpSetTable:
        return new TSetTableDlg;
    case wpSelectDestDBSchema:
        return new TSelectDestDBSchemaDlg;
    case wpItemMap:
        return new TItemMapDlg;
    case wpSummary:
        return new TSummaryDlg;
    case wpOutput:
        return new TOutputDlg(false);
    case wpOutputAll:
        return new TOutputDlg(true);
    }
    throw Exception("Unknown wizard page " + std::to_string(static_cast<int>(page)));
}

} // namespace

TConvertWizard::TConvertWizard(const std::string& convertType, QWidget* parent) : QDialog(parent) {
    setObjectName("ConvertWizard");
    setModal(true);
    resize(860, 600);
    // The session kind comes from the convert type string; everything below reads it through
    // FSession.
    FSession = SessionFactory().NewSession<TConvertSession>(TConvertTypeInfo::FromConvertType(convertType));

    auto* outer = new QHBoxLayout(this);
    FStepList = new QListWidget;
    FStepList->setObjectName("lstSteps");
    FStepList->setFixedWidth(170);
    // The step list only shows progress: mouse clicks and focus cannot move between steps.
    FStepList->setAttribute(Qt::WA_TransparentForMouseEvents);
    FStepList->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(FStepList);
    auto* right = new QVBoxLayout;
    FCaption = new QLabel;
    FCaption->setObjectName("lblStepName");
    QFont bold = FCaption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    FCaption->setFont(bold);
    FDescription = new QLabel;
    FDescription->setObjectName("lblStepDescription");
    right->addWidget(FCaption);
    right->addWidget(FDescription);
    FStack = new QStackedWidget;
    right->addWidget(FStack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FBack = new QPushButton("Back");
    FBack->setObjectName("btnBack");
    FNext = new QPushButton("Next");
    FNext->setObjectName("btnNext");
    FNext->setDefault(true);
    FCancel = new QPushButton("Cancel");
    FCancel->setObjectName("btnCancel");
    buttons->addWidget(FBack);
    buttons->addWidget(FNext);
    buttons->addWidget(FCancel);
    right->addLayout(buttons);
    outer->addLayout(right, 1);

    const TConvertTypeOptions& kind = FSession->ConvertTypeOptions();
    const TConvertKind* row = FindConvertKind(kind.ConvertType);
    // A kind missing from the catalogue stops construction with the kind's source type in the
    // message.
    if (!row) throw Exception("Error ItemType/DlgType: " + kind.SourceType + "/Source");
    // The catalogue's steps: source, destination, the map of N-to-N, summary, convert.
    TWizardStep *source = nullptr, *dest = nullptr, *map = nullptr;
    for (const TWizardPageStep& s : row->Steps) {
        TWizardStep* page = NewPage(s.Page);
        // The first catalogue page is taken as the source page and the second as the destination
        // page.
        if (!source)
            source = page;
        else if (!dest)
            dest = page;
        if (s.Page == wpItemMap) map = page;
        if (s.Page == wpSummary) {
            // StepCount is read before AddStep, so it is the index this page will get: for source,
            // destination, summary, output it is 2.
            FSummary = StepCount();
            FSummaryPage = static_cast<TSummaryDlg*>(page);
        }
        if (s.Page == wpOutput || s.Page == wpOutputAll) FConvert = static_cast<TOutputDlg*>(page);
        AddStep(page, s.Name, s.Description);
    }

    // Returns the clicked button as an int, compared later against QMessageBox::Yes and No.
    Ask = [this](const QString& text) {
        return static_cast<int>(QMessageBox::question(
            this, "Velmora", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
    };
    Warn = [this](const QString& text) { QMessageBox::warning(this, "Velmora", text); };
    Inform = [this](const QString& text) { QMessageBox::information(this, "Velmora", text); };
    ChooseSaveFile = [this](const TSessionSaveRequest& request, bool& makeBatch) {
        TSessionSaveDlg dlg(this, QString::fromStdString(request.DefaultExt),
                            QString::fromStdString(request.Filter));
        dlg.SetFileName(QString::fromStdString(request.FileName));
        dlg.SetDescription(QString::fromStdString(request.Label));
        // A cancelled dialog returns an empty name and leaves makeBatch unchanged.
        if (dlg.exec() != QDialog::Accepted) return QString();
        makeBatch = dlg.MakeBatchFile();
        return dlg.FileName();
    };

    // The areas onto the pages, and the controllers over both.
    FPackage = NewConvertUIPackage(kind);
    // The areas are bound to the pages first, then the controllers are built over session and
    // package, then the session's values are loaded onto the pages.
    BindPackages(source, dest, map);
    FViews = NewViewConfiguration(*FSession, *FPackage);
    FViews->Warn = [this](const QString& text) { Warn(text); };
    FViews->SetSaveLoadView(*this);
    FViews->FormMapper().LoadAll();

    // The rows of the one destination table, in a modal viewer (a window of
    // the main window would sit behind the wizard). Not for a set of tables.
    FConvert->ViewButton()->setVisible(!kind.IsNToN());
    connect(FConvert->ViewButton(), &QPushButton::clicked, this, [this] {
        try {
            TViewDataForm viewer(this);
            viewer.BindFactory(AppGlobals().DestDBObjectFactory);
            // Errors from opening or querying the destination are shown as a warning instead of
            // escaping the click handler.
            viewer.ShowQuery("select * from " + FSession->DestOptions().GetTableName());
        } catch (const std::exception& e) {
            Warn(QString::fromUtf8(e.what()));
        }
    });

    connect(FNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(FBack, &QPushButton::clicked, this, [this] { Back(); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FConvert->SaveButton(), &QPushButton::clicked, this, [this] { SaveSession(); });
    // Buttons are refreshed whenever a run starts or ends, which disables Back, Cancel, Save and
    // View during a run.
    Execute().OnRunningChanged = [this](bool) { UpdateButtons(); };
    // The wizard always opens on the first step; OpenSession moves it to the summary later.
    ShowStep(0);
}

TConvertWizard::~TConvertWizard() = default;

void TConvertWizard::BindPackages(TWizardStep* source, TWizardStep* dest, TWizardStep* map) {
    TConvertUIPackage& p = *FPackage;
    p.SourceAreaUIPackage->InitByForm(source);
    p.DestAreaUIPackage->InitByForm(dest);
    // Without a map page the item map area lives on the destination page.
    p.ItemMapUIPackage->InitByForm(map ? map : dest);
    p.RowsSelectUIPackage->InitByForm(FSummaryPage);
    p.ConvertExecuteUIPackage->InitByForm(FConvert);
    p.MiscUIPackage->InitByForm(FSummaryPage);
    // Only X-to-1 packages also put a field map on the destination page and a preview on the
    // summary page.
    if (auto* x = dynamic_cast<TXTo1UIPackage*>(&p)) {
        x->FieldMapUIPackage->InitByForm(dest);
        x->PreviewUIPackage->InitByForm(FSummaryPage);
    }
    // A batch package links its grids once all pages are bound.
    if (auto* batch = dynamic_cast<TBatchConvertUIPackage*>(&p)) batch->ConnectGrids();
}

TConvertSessionExecuteController& TConvertWizard::Execute() const {
    return *TRttiUtil::Cast<TConvertSessionExecuteController>(&FViews->ExecuteController());
}

bool TConvertWizard::Running() const {
    return Execute().Running();
}

bool TConvertWizard::InIndexBuild() const {
    return Execute().InIndexBuild();
}

void TConvertWizard::AddStep(TWizardStep* step, const QString& name, const QString& description) {
    FSteps.push_back(step);
    FNames.push_back(name);
    FStack->addWidget(step);
    // The list row shows the name and, on an indented second line, the description; the
    // description is also stored on the page for ShowStep.
    auto* item = new QListWidgetItem(name + "\n    " + description);
    FStepList->addItem(item);
    step->setProperty("stepDescription", description);
}

int TConvertWizard::CurrentStep() const {
    return FStack->currentIndex();
}

void TConvertWizard::ShowStep(int i) {
    FStack->setCurrentIndex(i);
    // The summary page is refreshed from the session each time it is shown, so it reflects the
    // steps just saved.
    if (i == FSummary) FSummaryPage->ShowSession(*FSession);
    FStepList->setCurrentRow(i);
    setWindowTitle(StepName(i));
    FCaption->setText(StepName(i));
    FDescription->setText(FSteps[static_cast<size_t>(i)]->property("stepDescription").toString());
    UpdateButtons();
}

void TConvertWizard::UpdateButtons() {
    int i = CurrentStep();
    bool running = Running();
    // Example with steps source, destination, summary and output, where FSummary is 2: on step 2
    // Next reads "Run"; on step 3 Next is hidden and Cancel reads "Close".
    bool convert = i == StepCount() - 1;
    FBack->setVisible(i > 0);
    FBack->setEnabled(!running);
    FNext->setVisible(!convert);
    FNext->setText(i == FSummary ? "Run" : "Next");
    FCancel->setText(convert ? "Close" : "Cancel");
    FCancel->setToolTip(convert ? "Close wizard and see import results" : QString());
    FCancel->setEnabled(!running);
    FConvert->SaveButton()->setEnabled(!running);
    FConvert->ViewButton()->setEnabled(!running);
}

// Returns the message that kept the wizard on its step, or an empty string when it moved on or
// ran.
QString TConvertWizard::Next() {
    int i = CurrentStep();
    if (i == FSummary) {
        // Every step is checked before a run: an opened session has not
        // been through them.
        if (QString m = CheckAll(); !m.isEmpty()) return m;
        ShowStep(i + 1);
        RunConversion();
        return {};
    }
    // Past the summary only the output page is left, and Next does nothing there.
    if (i >= FSummary) return {};
    QString message;
    try {
        if (i == 0)
            message = SourceNext();
        else if (i == FDest)
            message = DestNext();
        else
            message = Failed(FViews->ItemMapController().ValidateTree());
        // Steps after the destination save the item map once their check passes.
        if (message.isEmpty() && i > FDest) FViews->ItemMapController().SaveTree();
        if (message.isEmpty()) ShowStep(i + 1);
    } catch (const std::exception& e) {
        // The next step could not read what it shows: stay here.
        message = QString::fromUtf8(e.what());
        Warn(message);
    }
    return message;
}

// Warns only on failure; callers treat an empty message as passed.
QString TConvertWizard::Failed(const TViewValidation& v) {
    if (v.Failed()) Warn(v.Message);
    return v.Message;
}

QString TConvertWizard::SourceNext() {
    TDataConvertController& sources = FViews->SourceSetController();
    const TConvertTypeOptions& kind = FSession->ConvertTypeOptions();
    // A single source needs only a check; its values are saved later by SaveAll before a run.
    if (kind.Is1To1()) return Failed(sources.ValidateTree());
    // The ticked tables into the options; the first one becomes the current
    // source, whose columns the destination page maps (N-to-1).
    sources.SaveTree();
    if (QString m = Failed(sources.ValidateTree()); !m.isEmpty()) return m;
    // The reference cast raises std::bad_cast for a session that is not a set; Next catches it and
    // stays on the step.
    auto& set = dynamic_cast<TNItemSourceSetOptions&>(FSession->SourceSet());
    set.Choice().ConfigSourceOptions(set.SourceOptions(), 0);
    sources.SaveAndNotify();
    return {};
}

QString TConvertWizard::DestNext() {
    TDataConvertController& dests = FViews->DestSetController();
    if (QString m = Failed(dests.ValidateTree()); !m.isEmpty()) return m;
    // A table that does not exist has no fields to map to: offer to make it
    // from the source, after which the map is filled.
    auto* one = dynamic_cast<T1ItemDestSetController*>(&dests);
    if (TTableDestController* table = one ? one->TableDest() : nullptr) {
        if (std::string missing = table->MissingTable(); !missing.empty()) {
            QString question = "Table \"" + QString::fromStdString(missing) +
                               "\" does not exist in the destination. Create it now?";
            // Any answer but Yes returns the question as the message, which keeps the wizard on
            // the destination step.
            if (Ask(question) != QMessageBox::Yes) return question;
            if (!table->CreateMissingTable())
                return "Table \"" + QString::fromStdString(missing) + "\" was not created.";
        }
    }
    if (TDataConvertController* map = FViews->FieldMapController()) {
        if (QString m = Failed(map->ValidateTree()); !m.isEmpty()) return m;
        // With a field map the destination is saved first, then the map is saved and notified.
        dests.SaveTree();
        map->SaveAndNotify();
        return {};
    }
    // The map page offers the destination's tables as they are now.
    dests.SaveAndNotify();
    return {};
}

QString TConvertWizard::CheckAll() {
    // Every step is validated; the wizard jumps to the failing step if it is one of its own pages,
    // then warns.
    TViewValidation v = FViews->FormMapper().ValidateAll();
    if (!v.Failed()) return {};
    auto step = std::find(FSteps.begin(), FSteps.end(), v.Step);
    if (step != FSteps.end()) ShowStep(static_cast<int>(step - FSteps.begin()));
    Warn(v.Message);
    return v.Message;
}

void TConvertWizard::Preselect(bool sourceSide, const std::string& table) {
    // An empty name leaves every page as it is.
    if (table.empty()) return;
    QString name = QString::fromStdString(table);
    if (!sourceSide) {
        if (auto* dest = StepOf<TSetTableDlg>()) dest->TableBox()->setCurrentText(name);
        return;
    }
    QWidget* page = FSteps.front();
    // A view is listed once views are shown.
    auto showViews = [page] {
        if (auto* views = page->findChild<QCheckBox*>("chkShowViews")) views->setChecked(true);
    };
    if (auto* source = dynamic_cast<TOpenTableDlg*>(page)) {
        QComboBox* box = source->TableBox();
        // If the name is not listed, views are switched on before searching again; a name still
        // missing gives index -1, which clears the box.
        if (box->findText(name) < 0) showViews();
        box->setCurrentIndex(box->findText(name));
    } else if (auto* set = dynamic_cast<TSelectSourceDBSchemaDlg*>(page)) {
        // The grid is searched anew after showViews, since the rows can change; column 1 holds the
        // name and column 0 the check box.
        auto row = [set, &name] {
            for (int r = 0; r < set->Grid()->rowCount(); ++r)
                if (set->Grid()->item(r, 1)->text() == name) return r;
            return -1;
        };
        if (row() < 0) showViews();
        if (int r = row(); r >= 0) set->Grid()->item(r, 0)->setCheckState(Qt::Checked);
    } else if (auto* query = dynamic_cast<TOpenQueryDlg*>(page)) {
        TDBObjectFactory* f = AppGlobals().SourceDBObjectFactory;
        if (!f) return;
        // The query page gets the dictionary's select-all SQL for the table with an empty schema,
        // then reads its fields.
        query->SetSql(QString::fromStdString(f->DictionaryAs<TDBDictionary>()->GetSelectAllSql("", table)));
        if (auto* fields = query->findChild<QPushButton*>("btnGetFields")) fields->click();
    }
}

void TConvertWizard::Back() {
    int i = CurrentStep();
    // Moving back is refused while a conversion runs.
    if (i > 0 && !Running()) ShowStep(i - 1);
}

void TConvertWizard::RunConversion() {
    try {
        // A failing SaveAll warns and starts no run, leaving the wizard on the output page.
        FViews->FormMapper().SaveAll();
    } catch (const std::exception& e) {
        Warn(QString::fromUtf8(e.what()));
        return;
    }
    FViews->StartConvert(FSummaryPage->VerifyBox()->isChecked());
    // A run may have created tables and filled others.
    TTableListEvents::Instance().Changed(AppGlobals().DestDBObjectFactory);
    if (auto* map = dynamic_cast<TNToNItemMapController*>(&FViews->ItemMapController())) map->ShowResults();
    UpdateButtons();
    // Set by reject while the run was going; the wizard closes once the run is over instead of
    // asking again.
    if (FCloseAfterRun) {
        FCloseAfterRun = false;
        reject();
    }
}

void TConvertWizard::OpenSession(const std::string& fileName) {
    TLog::Global().Debug("Load session file: " + fileName);
    try {
        FViews->LoadSession(fileName);
    } catch (const std::exception& e) {
        // Any load error is raised again with the file name in front.
        throw Exception(fileName + ": " + e.what());
    }
    // A loaded session opens on the summary so it can be checked and run at once.
    ShowStep(FSummary);
}

std::string TConvertWizard::ConvertTypeOfFile(const std::string& fileName) {
    return SessionFactory().ConvertTypeOfFile(fileName).ConvertType;
}

void TConvertWizard::WriteSession(const std::string& fileName) {
    try {
        FSession->SaveToFile(fileName);
    } catch (const std::exception& e) {
        throw Exception(fileName + ": " + e.what());
    }
}

bool TConvertWizard::SaveSession() {
    // Saving is refused during a run and reports false, as if cancelled.
    if (Running()) return false;
    return FViews->Save();
}

bool TConvertWizard::AskAndSave() {
    if (Running()) return false;
    return FViews->AskAndSave();
}

void TConvertWizard::SaveAllControllers() {
    FViews->FormMapper().SaveAll();
}

void TConvertWizard::LoadAllControllers() {
    FViews->FormMapper().LoadAll();
}

bool TConvertWizard::ValidateAllControllers() {
    return CheckAll().isEmpty();
}

TSaveAnswer TConvertWizard::AskSave(const std::string& question) {
    int answer = Ask(QString::fromStdString(question));
    // Only Yes and No map to themselves; Cancel or a closed box become Cancel.
    return answer == QMessageBox::Yes  ? TSaveAnswer::Yes
           : answer == QMessageBox::No ? TSaveAnswer::No
                                       : TSaveAnswer::Cancel;
}

bool TConvertWizard::ShowSaveDialog(TSessionSaveRequest& request) {
    bool makeBatch = false;
    QString name = ChooseSaveFile(request, makeBatch);
    // A cancelled choice leaves the request untouched.
    if (name.isEmpty()) return false;
    request.FileName = name.toStdString();
    request.MakeBatchFile = makeBatch;
    return true;
}

void TConvertWizard::ShowSaved(const std::string& fileName) {
    Inform("Session saved to \"" + QString::fromStdString(fileName) + "\".");
}

void TConvertWizard::ShowBatchFileDialog(const std::string& sessionFile) {
    velmora::ShowBatchFileDialog(this, QString::fromStdString(sessionFile));
}

void TConvertWizard::ShowError(const std::string& text) {
    Warn(QString::fromUtf8(text));
}

void TConvertWizard::reject() {
    // During a run the dialog never closes here: Yes sets the flag and stops the run, and
    // RunConversion closes it afterwards.
    if (Running()) {
        // Closing now would leave the destination files half written.
        if (Ask("Stop and close?") == QMessageBox::Yes) {
            FCloseAfterRun = true;
            FViews->StopConvert();
        }
        return;
    }
    // If the user cancels the save question, the wizard stays open.
    if (!AskAndSave()) return;
    QDialog::reject();
}

void TConvertWizard::closeEvent(QCloseEvent* event) {
    // The window's close button goes through reject as well, so a running conversion or unsaved
    // changes are handled the same way as with Cancel.
    event->ignore();
    reject();
}

} // namespace velmora
