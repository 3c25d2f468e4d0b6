#pragma once
// TOutputDlg: the last step of a wizard. Runs the session with progress bar,
// percent, message and notify labels and the "Output" memo; for sets also an
// overall bar and a per-table result grid ("grdTables": Success green,
// Partly amber, Failed red). Stop ends the current item before its next row.
// The event loop keeps running during the run (events processed about every
// 20 ms from the row loop and from long statements, which Stop ends); the
// dialog refuses to close until it ends.
//
//   TOutputDlg run(session, /*set=*/true);
//   bool ok = run.Run();       // returns when the run has finished
//   run.Stop();                // from a button while Run() is busy
#include "ui/WizardSteps.h"

#include <functional>

namespace velmora {

class TConvertSessionExecutor;
class TStatementProgress;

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
    // True while events are let through from the build of a loaded table's
    // index (a Stop then ends the build).
    bool InIndexBuild() const { return FInIndexBuild; }

    QPlainTextEdit* Output() const { return FUI.memOutput; }
    QTableWidget* ResultGrid() const { return FUI.grdTables; }
    QPushButton* StopButton() const { return FUI.btnStop; }
    QPushButton* SaveButton() const { return FUI.btnSaveSession; }
    QPushButton* ViewButton() const { return FUI.btnView; }
    QProgressBar* Bar() const { return FUI.pbConvert; }

    // Called before and after a run (the wizard enables its buttons).
    std::function<void(bool running)> OnRunningChanged;

private:
    bool FItemSet;
    bool FRunning = false;
    bool FStopped = false;
    TConvertSessionExecutor* FExecutor = nullptr; // the running one
    // Long statements of the run on either side (opening the reader,
    // Replace's delete, creating a table or index) let events through too;
    // Stop ends a long read of the source.
    TStatementProgress* FSourceStatements = nullptr;
    TStatementProgress* FDestStatements = nullptr;
    bool FRowsStarted = false; // the current item has reached its row loop
    // The index of a loaded table is being built (events are let through
    // from its build), and whether Stop was clicked then: only such a click
    // ends the build. After a Stop during the rows the rows written so far
    // still get their index.
    bool FInIndexBuild = false;
    bool FStopIndexBuild = false;
    TConvertExecuteUIPackage FUI;
};

} // namespace velmora
