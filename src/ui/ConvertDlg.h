#pragma once
// TOutputDlg: the last step of a wizard. Runs the session with progress bar,
// percent, message and notify labels and the "Output" memo; for sets also an
// overall bar and a per-table result grid ("grdTables": Success green,
// Partly amber, Failed red). Stop ends the current item before its next row.
// The event loop keeps running during the run (events processed about every
// 20 ms from the row loop); the dialog refuses to close until it ends.
//
//   TOutputDlg run(session, /*set=*/true);
//   bool ok = run.Run();       // returns when the run has finished
//   run.Stop();                // from a button while Run() is busy
#include "ui/WizardSteps.h"

#include <functional>

namespace velmora {

class TConvertSessionExecutor;

class TOutputDlg : public TWizardStep {
    Q_OBJECT
public:
    TOutputDlg(TConvertSession& session, bool itemSet);
    ~TOutputDlg() override;

    // Runs the session; true when every item succeeded.
    bool Run();
    void Stop();
    bool Running() const { return FRunning; }
    bool Stopped() const { return FStopped; }

    QPlainTextEdit* Output() const { return FOutput; }
    QTableWidget* ResultGrid() const { return FGrid; }
    QPushButton* StopButton() const { return FStop; }
    QPushButton* SaveButton() const { return FSave; }
    QPushButton* ViewButton() const { return FView; }
    QProgressBar* Bar() const { return FBar; }

    // Called before and after a run (the wizard enables its buttons).
    std::function<void(bool running)> OnRunningChanged;

private:
    bool FItemSet;
    bool FRunning = false;
    bool FStopped = false;
    TConvertSessionExecutor* FExecutor = nullptr; // the running one
    QProgressBar* FBar;
    QLabel* FPercent;
    QLabel* FMessage;
    QLabel* FNotify;
    QProgressBar* FBatchBar = nullptr;
    QLabel* FBatchPercent = nullptr;
    QLabel* FBatchMessage = nullptr;
    QLabel* FBatchNotify = nullptr;
    QTableWidget* FGrid = nullptr;
    QPlainTextEdit* FOutput;
    QPushButton* FStop;
    QPushButton* FSave;
    QPushButton* FView;
};

} // namespace velmora
