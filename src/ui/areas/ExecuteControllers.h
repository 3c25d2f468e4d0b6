#pragma once
// The execute area: runs the session with the page's progress bar, percent,
// message and notify labels and "Output" memo; for sets also the overall
// bar and the per-table result grid (Success green, Partly amber, Failed
// red), whose result and row count also go into the table map's own grid
// (the columns its TItemMapColumnConfig names). The event loop keeps running during the run (events let
// through about every 20 ms from the row loop, from long statements on either side and from index builds);
// Stop ends the current item before its next row.
//
//   execute.SetSession(&session);
//   execute.InitUI(package.ConvertExecuteUIPackage.get());
//   bool ok = execute.StartConvert();   // returns when the run has finished
//   execute.StopConvert();              // from a button while it runs
#include "ui/framework/DataConvertController.h"

#include <functional>

namespace velmora {

class TConvertExecuteUIPackage;
class TConvertSession;
class TConvertSessionExecutor;
class TStatementProgress;

class TConvertSessionExecuteController : public TDataConvertController {
public:
    TConvertSessionExecuteController() = default;
    explicit TConvertSessionExecuteController(const TClassArgs&) {}
    ~TConvertSessionExecuteController() override;
    void SetSession(TConvertSession* session) { FSession = session; }
    // The next runs read each item's rows back and compare them (a choice
    // of the run, not of the session).
    void SetVerify(bool on) { FVerify = on; }
    void CreateView() override;

    // Both sides connected, the log file handed to the outputer,
    // "Converting...", then the session executor; true when every item
    // succeeded.
    bool StartConvert();
    // Asks the run to stop; the application title becomes "VelmoraConvert Stop".
    void StopConvert();
    bool Running() const { return FRunning; }
    // True while events are let through from the build of a loaded table's
    // index (a Stop then ends the build).
    bool InIndexBuild() const { return FInIndexBuild; }
    // Called before and after a run.
    std::function<void(bool running)> OnRunningChanged;

protected:
    TConvertExecuteUIPackage& UI() const;
    // The per-table outputer of a set; none here.
    virtual bool IsItemSet() const { return false; }

private:
    TConvertSession* FSession = nullptr;
    QMetaObject::Connection FStopClicked;
    bool FRunning = false;
    bool FVerify = false;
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
};

// Sets of tables: the overall bar and the per-table result grid.
class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
public:
    using TConvertSessionExecuteController::TConvertSessionExecuteController;
    void CreateView() override;

protected:
    bool IsItemSet() const override { return true; }
};

void RegisterExecuteControllerClasses();

} // namespace velmora
