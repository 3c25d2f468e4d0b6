#include "ui/ConvertDlg.h"

#include "engine/IterativeConverter.h"
#include "engine/Outputer.h"
#include "engine/ProgressMonitor.h"
#include "engine/SessionExecutor.h"
#include "session/ConvertSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Progress texts onto a bar and three labels.
class TWidgetProgressMonitor : public TTextProgressMonitor {
public:
    TWidgetProgressMonitor(QProgressBar* bar, QLabel* percent, QLabel* message, QLabel* notify)
        : FBar(bar), FPercent(percent), FMessage(message), FNotify(notify) {}

protected:
    void ShowBar(long long position, long long max) override {
        // QProgressBar holds ints: scale large counts down.
        int scale = max > 1000000 ? static_cast<int>(max / 1000000 + 1) : 1;
        FBar->setMaximum(static_cast<int>(max / scale));
        FBar->setValue(static_cast<int>(position / scale));
    }
    void ShowStatus(const std::string& text) override { FNotify->setText(QString::fromStdString(text)); }
    void ShowPercent(const std::string& text) override { FPercent->setText(QString::fromStdString(text)); }
    void ShowMessage(const std::string& text) override { FMessage->setText(QString::fromStdString(text)); }

private:
    QProgressBar* FBar;
    QLabel *FPercent, *FMessage, *FNotify;
};

// One grid row per item: name, result (coloured), rows, destination.
class TGridBatchOutputer : public TProgressBatchOutputer {
public:
    TGridBatchOutputer(std::unique_ptr<TProgressMonitor> monitor, QTableWidget* grid)
        : TProgressBatchOutputer(std::move(monitor)), FGrid(grid) {}
    void Start() override {
        TProgressBatchOutputer::Start();
        FGrid->setRowCount(0);
    }
    void SetItemName(const std::string& name) override {
        TProgressBatchOutputer::SetItemName(name);
        FRow = FGrid->rowCount();
        FGrid->insertRow(FRow);
        for (int c = 0; c < 4; ++c)
            FGrid->setItem(FRow, c, new QTableWidgetItem);
        FGrid->item(FRow, 0)->setText(QString::fromStdString(name));
    }
    void SetStatus(const std::string& text) override {
        TProgressBatchOutputer::SetStatus(text);
        QTableWidgetItem* cell = FGrid->item(FRow, 1);
        cell->setText(QString::fromStdString(text));
        QColor colour = text == "Success"  ? QColor(200, 240, 200)
                        : text == "Partly" ? QColor(255, 230, 170)
                                           : QColor(250, 190, 190);
        cell->setBackground(colour);
    }
    void SetRows(long long n) override {
        TProgressBatchOutputer::SetRows(n);
        FGrid->item(FRow, 2)->setText(QString::number(n));
    }
    void SetDestName(const std::string& text) override {
        TProgressBatchOutputer::SetDestName(text);
        FGrid->item(FRow, 3)->setText(QString::fromStdString(text));
    }

private:
    QTableWidget* FGrid;
    int FRow = -1;
};

QProgressBar* NewBar(const char* name) {
    auto* bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setTextVisible(false);
    return bar;
}

QLabel* Label(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    return label;
}

} // namespace

TOutputDlg::TOutputDlg(TConvertSession& session, bool itemSet)
    : TWizardStep(session, itemSet ? "OutputAllDlg" : "OutputDlg"), FItemSet(itemSet) {
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    FBar = NewBar("pbConvert");
    FPercent = Label("lblPercent");
    FMessage = Label("lblMessage");
    FNotify = Label("lblNotify");
    grid->addWidget(FMessage, 0, 0, 1, 2);
    grid->addWidget(FBar, 1, 0);
    grid->addWidget(FPercent, 1, 1);
    grid->addWidget(FNotify, 2, 0, 1, 2);
    if (itemSet) {
        FBatchBar = NewBar("pbBatch");
        FBatchPercent = Label("lblBatchPercent");
        FBatchMessage = Label("lblBatchMessage");
        FBatchNotify = Label("lblBatchNotify");
        grid->addWidget(FBatchMessage, 3, 0, 1, 2);
        grid->addWidget(FBatchBar, 4, 0);
        grid->addWidget(FBatchPercent, 4, 1);
        grid->addWidget(FBatchNotify, 5, 0, 1, 2);
    }
    lay->addLayout(grid);
    if (itemSet) {
        FGrid = new QTableWidget(0, 4);
        FGrid->setObjectName("grdTables");
        FGrid->setHorizontalHeaderLabels({"Source Item", "Result", "Rows", "Destination Item"});
        FGrid->horizontalHeader()->setStretchLastSection(true);
        FGrid->verticalHeader()->setVisible(false);
        FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        lay->addWidget(FGrid, 1);
    }
    lay->addWidget(new QLabel("Output"));
    FOutput = new QPlainTextEdit;
    FOutput->setObjectName("memOutput");
    FOutput->setReadOnly(true);
    lay->addWidget(FOutput, 1);
    auto* buttons = new QHBoxLayout;
    FStop = new QPushButton("Stop");
    FStop->setObjectName("btnStop");
    FStop->setEnabled(false);
    FSave = new QPushButton("Save Session");
    FSave->setObjectName("btnSaveSession");
    FView = new QPushButton("View");
    FView->setObjectName("btnView");
    buttons->addWidget(FStop);
    buttons->addWidget(FSave);
    buttons->addWidget(FView);
    buttons->addStretch();
    lay->addLayout(buttons);
    connect(FStop, &QPushButton::clicked, this, [this] { Stop(); });
}

TOutputDlg::~TOutputDlg() = default;

void TOutputDlg::Stop() {
    if (!FRunning || !FExecutor) return;
    FStopped = true;
    FExecutor->Stop();
    QApplication::setApplicationDisplayName("VelmoraConvert Stop");
}

bool TOutputDlg::Run() {
    if (FRunning) return false;
    FOutput->clear();
    FStopped = false;
    TConvertSessionExecutor executor;
    TProgressConvertOutputer out(std::make_unique<TWidgetProgressMonitor>(FBar, FPercent, FMessage, FNotify));
    out.LogFile = FSession.MiscOptions().LogFile;
    out.OnOutputLine = [this](const std::string& line) {
        FOutput->appendPlainText(QString::fromStdString(line));
    };
    out.OnClear = [this] { FOutput->clear(); };
    std::unique_ptr<TGridBatchOutputer> batch;
    if (FItemSet) {
        batch = std::make_unique<TGridBatchOutputer>(
            std::make_unique<TWidgetProgressMonitor>(FBatchBar, FBatchPercent, FBatchMessage, FBatchNotify),
            FGrid);
        executor.SetBatchOutputer(batch.get());
    }
    executor.SetSession(&FSession);
    executor.SetOutputer(&out);
    executor.SetGuiRun(true);
    // Repaints and button clicks between rows, at most every 20 ms.
    QElapsedTimer clock;
    clock.start();
    TIterativeConverter::SetProcessMessages([&clock] {
        if (clock.elapsed() < 20) return;
        QCoreApplication::processEvents();
        clock.restart();
    });
    FExecutor = &executor;
    FRunning = true;
    FStop->setEnabled(true);
    if (OnRunningChanged) OnRunningChanged(true);
    FMessage->setText("Converting...");
    out.Start();
    bool ok = false;
    try {
        ok = executor.Execute();
    } catch (const std::exception& e) {
        FOutput->appendPlainText(QString::fromUtf8(e.what()));
    }
    TIterativeConverter::SetProcessMessages(nullptr);
    FExecutor = nullptr;
    FRunning = false;
    FStop->setEnabled(false);
    QApplication::setApplicationDisplayName("Velmora");
    if (OnRunningChanged) OnRunningChanged(false);
    return ok;
}

} // namespace velmora
