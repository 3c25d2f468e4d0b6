#pragma once
// TConvertWizard: one modal dialog that walks through a conversion kind.
// Its steps are pages (a step list at the side, the current step
// highlighted; Back, Next, Cancel). It owns the session it edits, the UI
// package whose areas are bound to the pages, and the view configuration
// (the controllers) over both; Next validates the controllers of the page.
//
//   TConvertWizard w("TableSetToTableSet", mainWindow);
//   w.exec();                          // new session, first step
//   TConvertWizard o(kind, mainWindow);
//   o.OpenSession("/x/all.ula");      // loaded, shown at its summary
//   o.exec();
//
// The steps of each kind are its row's in the catalogue (core/ConvertKinds.h).
#include "session/SessionSaveLoad.h"
#include "ui/framework/DataConvertController.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace velmora {

class TConvertSession;
class TConvertSessionExecuteController;
class TConvertSessionViewConfiguration;
class TConvertUIPackage;
class TOutputDlg;
class TSummaryDlg;
class TWizardStep;

// The wizard is the save/load agent's window: it asks, shows the save
// dialog, the batch-file dialog and failures.
class TConvertWizard : public QDialog, private TSessionSaveLoadView {
    Q_OBJECT
public:
    TConvertWizard(const std::string& convertType, QWidget* parent = nullptr);
    ~TConvertWizard() override;

    // The kind of a session file (content, then extension); "" when unknown.
    static std::string ConvertTypeOfFile(const std::string& fileName);
    // Loads the file and shows the summary step; raises with the file's
    // name and the cause when it cannot be loaded.
    void OpenSession(const std::string& fileName);

    // Chooses a table (or view) as a user would on the first page (a source)
    // or on the destination page: the wizard was started from that table.
    void Preselect(bool sourceSide, const std::string& table);

    TConvertSession& Session() const { return *FSession; }
    int StepCount() const { return static_cast<int>(FSteps.size()); }
    int CurrentStep() const;
    TWizardStep* Step(int i) const { return FSteps[static_cast<size_t>(i)]; }
    template <class T> T* StepOf() const {
        for (TWizardStep* s : FSteps)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }
    TOutputDlg& ConvertStep() const { return *FConvert; }
    // The controllers over the pages and their form mapper.
    TConvertSessionViewConfiguration& ViewConfiguration() const { return *FViews; }
    // A conversion is running.
    bool Running() const;
    // The run is building the index of a loaded table.
    bool InIndexBuild() const;
    QString StepName(int i) const { return FNames[static_cast<size_t>(i)]; }

    // Next: the current step's checks; "" when it moved on (or ran), else
    // the message it showed.
    QString Next();
    void Back();
    // Save Session: validate, copy, save dialog. True when written.
    bool SaveSession();
    // Before closing: "Save changed session now?" with Yes/No/Cancel. True
    // to go on closing.
    bool AskAndSave();
    // Writes the session file (temporary file renamed over it); raises
    // "file: cause" on failure.
    void WriteSession(const std::string& fileName);

    // Tests answer the message and save boxes through these.
    std::function<int(const QString& text)> Ask; // QMessageBox::StandardButton
    std::function<QString(const TSessionSaveRequest& request, bool& makeBatch)>
        ChooseSaveFile; // "" = cancelled
    std::function<void(const QString& text)> Warn;
    std::function<void(const QString& text)> Inform;

    // Cancel, Close, Esc and the window's close button: refused while a run
    // goes on (offering to stop it), else ask-and-save, then close.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AddStep(TWizardStep* step, const QString& name, const QString& description);
    // Each area package onto its page.
    void BindPackages(TWizardStep* source, TWizardStep* dest, TWizardStep* map);
    TConvertSessionExecuteController& Execute() const;
    // Next on the source, destination and map pages: "" when it may move on.
    QString SourceNext();
    QString DestNext();
    QString Failed(const TViewValidation& v);
    void ShowStep(int i);
    void RunConversion();
    void UpdateButtons();
    QString CheckAll();
    // TSessionSaveLoadView
    void SaveAllControllers() override;
    void LoadAllControllers() override;
    bool ValidateAllControllers() override;
    TSaveAnswer AskSave(const std::string& question) override;
    bool ShowSaveDialog(TSessionSaveRequest& request) override;
    void ShowBatchFileDialog(const std::string& sessionFile) override;
    void ShowSaved(const std::string& fileName) override;
    void ShowError(const std::string& text) override;

    std::unique_ptr<TConvertSession> FSession;
    std::unique_ptr<TConvertUIPackage> FPackage;
    std::unique_ptr<TConvertSessionViewConfiguration> FViews;
    std::vector<TWizardStep*> FSteps; // owned by the stack
    std::vector<QString> FNames;
    QListWidget* FStepList;
    QStackedWidget* FStack;
    QLabel* FCaption;
    QLabel* FDescription;
    QPushButton* FBack;
    QPushButton* FNext;
    QPushButton* FCancel;
    TOutputDlg* FConvert = nullptr;
    TSummaryDlg* FSummaryPage = nullptr;
    int FSummary = -1;
    int FDest = 1;
    bool FCloseAfterRun = false;
};

} // namespace velmora
