#include "ui/areas/ExecuteControllers.h"

#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "core/DBNames.h"
#include "dbf/index/IndexBuildProgress.h"
#include "engine/IterativeConverter.h"
#include "engine/Outputer.h"
#include "engine/ProgressMonitor.h"
#include "engine/SessionExecutor.h"
#include "session/ConvertSession.h"
#include "ui/StatementProgress.h"
#include "ui/UIPackages.h"
#include "ui/UiUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace velmora {

namespace {

// Progress texts onto a bar and three labels.
class TWidgetProgressMonitor : public TTextProgressMonitor {
public:
    TWidgetProgressMonitor(QProgressBar* bar, QLabel* percent, QLabel* message, QLabel* notify)
        : FBar(bar), FPercent(percent), FMessage(message), FNotify(notify) {}

protected:
    void ShowBar(long long position, long long max) override {
        if (!FBar) return;
        // QProgressBar holds ints: scale large counts down.
        int scale = max > 1000000 ? static_cast<int>(max / 1000000 + 1) : 1;
        FBar->setMaximum(static_cast<int>(max / scale));
        FBar->setValue(static_cast<int>(position / scale));
    }
    void ShowStatus(const std::string& text) override { Set(FNotify, text); }
    void ShowPercent(const std::string& text) override { Set(FPercent, text); }
    void ShowMessage(const std::string& text) override { Set(FMessage, text); }

private:
    static void Set(QLabel* label, const std::string& text) {
        if (label) label->setText(QString::fromStdString(text));
    }
    QProgressBar* FBar;
    QLabel *FPercent, *FMessage, *FNotify;
};

QColor ResultColour(const std::string& text) {
    return text == "Success"  ? QColor(200, 240, 200)
           : text == "Partly" ? QColor(255, 230, 170)
                              : QColor(250, 190, 190);
}

// One grid row per item: name, result (coloured), rows, destination. With
// the table map's grid the same result and row count go into the map row of
// the item (found by its source name in the columns the config names).
class TGridBatchOutputer : public TProgressBatchOutputer {
public:
    TGridBatchOutputer(std::unique_ptr<TProgressMonitor> monitor, QTableWidget* grid, QTableWidget* mapGrid,
                       TItemMapColumnConfig mapColumns)
        : TProgressBatchOutputer(std::move(monitor)), FGrid(grid),
          FMapGrid(mapColumns.Valid() ? mapGrid : nullptr), FMapColumns(mapColumns) {}
    void Start() override {
        TProgressBatchOutputer::Start();
        if (FGrid) FGrid->setRowCount(0);
        for (int r = 0; FMapGrid && r < FMapGrid->rowCount(); ++r) {
            MapCell(r, FMapColumns.ResultColumn)->setText({});
            MapCell(r, FMapColumns.ResultColumn)->setBackground(QBrush());
            MapCell(r, FMapColumns.RowsColumn)->setText({});
        }
    }
    std::function<void()> OnItem;
    void SetItemName(const std::string& name) override {
        TProgressBatchOutputer::SetItemName(name);
        if (OnItem) OnItem();
        FMapRow = -1;
        for (int r = 0; FMapGrid && r < FMapGrid->rowCount() && FMapRow < 0; ++r)
            if (MapCell(r, FMapColumns.SourceColumn)->text() == QString::fromStdString(name)) FMapRow = r;
        if (!FGrid) return;
        FRow = FGrid->rowCount();
        FGrid->insertRow(FRow);
        for (int c = 0; c < 4; ++c)
            FGrid->setItem(FRow, c, new QTableWidgetItem);
        FGrid->item(FRow, 0)->setText(QString::fromStdString(name));
    }
    void SetStatus(const std::string& text) override {
        TProgressBatchOutputer::SetStatus(text);
        for (QTableWidgetItem* cell :
             {ResultCell(), FMapRow >= 0 ? MapCell(FMapRow, FMapColumns.ResultColumn) : nullptr})
            if (cell) {
                cell->setText(QString::fromStdString(text));
                cell->setBackground(ResultColour(text));
            }
    }
    void SetRows(long long n) override {
        TProgressBatchOutputer::SetRows(n);
        if (FGrid) FGrid->item(FRow, 2)->setText(QString::number(n));
        if (FMapRow >= 0) MapCell(FMapRow, FMapColumns.RowsColumn)->setText(QString::number(n));
    }
    void SetDestName(const std::string& text) override {
        TProgressBatchOutputer::SetDestName(text);
        if (FGrid) FGrid->item(FRow, 3)->setText(QString::fromStdString(text));
    }

private:
    QTableWidgetItem* ResultCell() const { return FGrid ? FGrid->item(FRow, 1) : nullptr; }
    QTableWidgetItem* MapCell(int row, int col) const {
        if (!FMapGrid->item(row, col)) FMapGrid->setItem(row, col, new QTableWidgetItem);
        return FMapGrid->item(row, col);
    }
    QTableWidget* FGrid;
    QTableWidget* FMapGrid;
    TItemMapColumnConfig FMapColumns;
    int FRow = -1;
    int FMapRow = -1;
};

// A side that is not connected stops the run before it starts.
void CheckConnected(TDBObjectFactory* f, const char* side) {
    if (!f || !f->IsConnected()) throw Exception(std::string("The ") + side + " database is not connected.");
}

} // namespace

TConvertSessionExecuteController::~TConvertSessionExecuteController() {
    QObject::disconnect(FStopClicked); // the page may outlive the controller
}

void TConvertSessionExecuteController::CreateView() {
    SetView(std::make_unique<TDataConvertView>(PackageAs<TConvertExecuteUIPackage>()->Form()));
    FStopClicked =
        QObject::connect(UI().btnStop, &QPushButton::clicked, UI().btnStop, [this] { StopConvert(); });
}

void TNItemConvertSessionExecuteController::CreateView() {
    PackageAs<TNItemConvertExecuteUIPackage>(); // a set needs its set package
    TConvertSessionExecuteController::CreateView();
}

TConvertExecuteUIPackage& TConvertSessionExecuteController::UI() const {
    return *PackageAs<TConvertExecuteUIPackage>();
}

void TConvertSessionExecuteController::StopConvert() {
    if (!FRunning || !FExecutor) return;
    if (FInIndexBuild) FStopIndexBuild = true;
    FExecutor->Stop();
    // Before its rows an item may sit in one long read (opening the reader):
    // end it. Statements on the destination (Replace's delete, creating a
    // table or an index) are let finish, so no file is left half changed;
    // the item then ends before its first row. Once the rows run, the item
    // ends before its next row and the writer finishes its files; a build
    // of the index of a loaded table ends at its next look at the hook (see
    // StartConvert) and the table waits for REINDEX.
    if (!FRowsStarted && FSourceStatements) FSourceStatements->Interrupt();
    QApplication::setApplicationDisplayName("VelmoraConvert Stop");
}

bool TConvertSessionExecuteController::StartConvert() {
    if (FRunning || !FSession) return false;
    TConvertExecuteUIPackage& ui = UI();
    ui.memOutput->clear();
    try {
        CheckConnected(AppGlobals().SourceDBObjectFactory, "source");
        CheckConnected(AppGlobals().DestDBObjectFactory, "destination");
    } catch (const std::exception& e) {
        ui.memOutput->appendPlainText(QString::fromUtf8(e.what()));
        return false;
    }
    TConvertSessionExecutor executor;
    TProgressConvertOutputer out(
        std::make_unique<TWidgetProgressMonitor>(ui.pbConvert, ui.lblPercent, ui.lblMessage, ui.lblNotify));
    out.LogFile = FSession->MiscOptions().LogFile;
    out.OnOutputLine = [&ui](const std::string& line) {
        ui.memOutput->appendPlainText(WithFlavourNote(QString::fromStdString(line)));
    };
    out.OnClear = [&ui] { ui.memOutput->clear(); };
    std::unique_ptr<TGridBatchOutputer> batch;
    if (IsItemSet()) {
        auto& set = static_cast<TNItemConvertExecuteUIPackage&>(ui);
        batch = std::make_unique<TGridBatchOutputer>(
            std::make_unique<TWidgetProgressMonitor>(set.pbBatch, set.lblBatchPercent, set.lblBatchMessage,
                                                     set.lblBatchNotify),
            set.grdTables, set.ItemMapGrid, set.ItemMapColumns);
        batch->OnItem = [this] { FRowsStarted = false; }; // told as an item ends
        executor.SetBatchOutputer(batch.get());
    }
    executor.SetSession(FSession);
    executor.SetOutputer(&out);
    executor.SetGuiRun(true);
    executor.SetVerify(FVerify);
    // Repaints and button clicks between rows, at most every 20 ms.
    QElapsedTimer clock;
    clock.start();
    FRowsStarted = false;
    auto letEventsThrough = [&clock] {
        if (clock.elapsed() < 20) return;
        QCoreApplication::processEvents();
        clock.restart();
    };
    TIterativeConverter::SetProcessMessages([this, letEventsThrough] {
        FRowsStarted = true;
        letEventsThrough();
    });
    // The index of a table loaded while empty is built after its rows: the
    // build lets events through too, and a Stop clicked during it ends it
    // (the table keeps its rows and goes without its index until REINDEX).
    FStopIndexBuild = false;
    TIndexBuildProgressScope indexBuild([this, letEventsThrough] {
        FInIndexBuild = true;
        letEventsThrough();
        FInIndexBuild = false;
        return !FStopIndexBuild;
    });
    auto connectionOf = [](TDBObjectFactory* f) { return f ? f->GetConnection() : nullptr; };
    TStatementProgress sourceStatements(connectionOf(AppGlobals().SourceDBObjectFactory));
    TStatementProgress destStatements(connectionOf(AppGlobals().DestDBObjectFactory));
    FSourceStatements = &sourceStatements;
    FDestStatements = &destStatements;
    FExecutor = &executor;
    FRunning = true;
    ui.btnStop->setEnabled(true);
    if (OnRunningChanged) OnRunningChanged(true);
    ui.lblMessage->setText("Converting...");
    out.Start();
    bool ok = false;
    try {
        ok = executor.Execute();
    } catch (const std::exception& e) {
        ui.memOutput->appendPlainText(WithFlavourNote(QString::fromUtf8(e.what())));
    }
    TIterativeConverter::SetProcessMessages(nullptr);
    FSourceStatements = FDestStatements = nullptr;
    FExecutor = nullptr;
    FRunning = false;
    ui.btnStop->setEnabled(false);
    QApplication::setApplicationDisplayName("Velmora");
    if (OnRunningChanged) OnRunningChanged(false);
    return ok;
}

void RegisterExecuteControllerClasses() {
    TRttiUtil::RegisterType<TConvertSessionExecuteController>(
        SessionClassName("ConvertSessionExecuteController"));
    TRttiUtil::RegisterType<TNItemConvertSessionExecuteController>(
        SessionClassName("NItemConvertSessionExecuteController"));
}

} // namespace velmora
