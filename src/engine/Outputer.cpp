/*
 * Turns the conversion status events into output lines and progress display. Bind points the
 * status's callbacks at the Do* handlers, which read the bound status, so Bind must come before
 * any event fires. TOutputer appends timestamped lines to LogFile when one is set. The log
 * outputer also drives a terminal monitor when stderr is a terminal. The progress outputer
 * forwards each line to OnOutputLine as well, and the batch outputer counts finished items instead
 * of rows.
 */
#include "engine/Outputer.h"

#include "core/Log.h"
#include "engine/ConvertStatus.h"
#include "platform/TextFile.h"

#include <unistd.h>

namespace velmora {

void TOutputer::Output(const std::string& text) {
    if (LogFile.empty()) return;
    try {
        // A failure to write the log file is only noted at debug level, so the run continues.
        AppendFileUtf8(LogFile, "[" + FormatLogTime(LogNow()) + "] " + text + "\r\n");
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("Cannot write the log file: ") + e.what());
    }
}

void TConvertOutputer::Bind(TConvertStatus& status) {
    FStatus = &status;
    // The handlers capture this, so the outputer must outlive any event the status fires.
    status.OnError = [this](TConvertStatus&) { DoError(); };
    status.OnMessage = [this](TConvertStatus&) { DoMessage(); };
    status.OnStart = [this](TConvertStatus&) { DoStart(); };
    status.OnEnd = [this](TConvertStatus&) { DoEnd(); };
    status.OnProgress = [this](TConvertStatus&) { DoProgress(); };
}

namespace {

// UpdateStep: every row below 100 rows, a hundredth up to 10,000, else 100.
long long UpdateStepFor(long long total) {
    if (total < 100) return 1;
    // Rounding up: 150 rows gives a step of 2 and 5,000 rows gives 50. Above 10,000 rows the step
    // stays at 100.
    if (total <= 10000) return (total + 99) / 100;
    return 100;
}

} // namespace

// --- TLogConvertOutputer ---

TLogConvertOutputer::TLogConvertOutputer() {
    // Without a terminal on stderr there is no monitor, and the start, progress and end handlers
    // skip the display.
    if (isatty(STDERR_FILENO)) FMonitor = std::make_unique<TTerminalProgressMonitor>(stderr);
}

TLogConvertOutputer::TLogConvertOutputer(const TClassArgs& args) : TLogConvertOutputer() {
    LogFile = args.Value("LogFile");
}

TLogConvertOutputer::~TLogConvertOutputer() = default;

void TLogConvertOutputer::DoError() {
    Output(FStatus->LastError);
}

void TLogConvertOutputer::DoMessage() {
    Output(FStatus->Message);
}

void TLogConvertOutputer::DoStart() {
    if (!FMonitor) return;
    FMonitor->Reset();
    FMonitor->StartTick = FStatus->StartTick;
    FMonitor->SetMax(FStatus->TotalRows);
    FMonitor->UpdateStep = 1;
    FMonitor->SetProgress(0);
}

void TLogConvertOutputer::DoProgress() {
    if (FMonitor) FMonitor->SetProgress(FStatus->SucceededRows);
}

void TLogConvertOutputer::DoEnd() {
    if (FMonitor) FMonitor->SetFinal(FStatus->SucceededRows);
    // Source and destination lines are written only when both are known.
    if (!FStatus->SourceText.empty() && !FStatus->DestText.empty()) {
        Output(FStatus->SourceText);
        Output(FStatus->DestText);
    }
    std::string line =
        std::to_string(FStatus->SucceededRows) + " records    Elapsed: " + FormatDuration(FStatus->Elapsed());
    if (FStatus->ErrorCount > 0)
        line += ".  " + std::to_string(FStatus->ErrorCount) + " rows can not convert.";
    Output(line);
}

// --- TProgressConvertOutputer ---

TProgressConvertOutputer::TProgressConvertOutputer() : FMonitor(std::make_unique<TMockProgressMonitor>()) {}

TProgressConvertOutputer::TProgressConvertOutputer(std::unique_ptr<TProgressMonitor> monitor)
    : FMonitor(std::move(monitor)) {}

TProgressConvertOutputer::~TProgressConvertOutputer() = default;

void TProgressConvertOutputer::Start() {
    if (OnClear) OnClear();
    FMonitor->Reset();
}

void TProgressConvertOutputer::Output(const std::string& text) {
    if (OnOutputLine) OnOutputLine(text);
    // Each line goes to the callback first and then to the log file.
    TOutputer::Output(text);
}

void TProgressConvertOutputer::DoError() {
    Output(FStatus->LastError);
}

void TProgressConvertOutputer::DoMessage() {
    // Into the output and the log as it comes (an item may give several, the
    // warnings of values cut or narrowed among them); the last one is also
    // shown on the message label at the end.
    Output(FStatus->Message);
}

void TProgressConvertOutputer::DoStart() {
    FMonitor->StartTick = TickCount();
    FMonitor->SetMax(FStatus->TotalRows);
    FMonitor->UpdateStep = UpdateStepFor(FStatus->TotalRows);
    FMonitor->SetProgress(0);
}

void TProgressConvertOutputer::DoProgress() {
    FMonitor->SetProgress(FStatus->SucceededRows);
}

void TProgressConvertOutputer::DoEnd() {
    // The maximum is set again because the converter may lower TotalRows to SucceededRows when it
    // ends.
    FMonitor->SetMax(FStatus->TotalRows);
    FMonitor->SetFinal(FStatus->SucceededRows);
    std::string text = std::to_string(FStatus->SucceededRows) +
                       " records,    Elapsed: " + FormatDuration(FStatus->Elapsed());
    if (!FStatus->SourceText.empty() && !FStatus->DestText.empty())
        text += ".    " + FStatus->SourceText + ",    " + FStatus->DestText;
    text += ".    ";
    if (FStatus->ErrorCount > 0) text += std::to_string(FStatus->ErrorCount) + " rows can not convert.";
    FMonitor->SetStatusText(text);
    Output(text);
    std::string message =
        FStatus->LastError.empty() ? std::string() : std::string("Error, please see log.    ");
    message += FStatus->Message;
    if (!message.empty()) FMonitor->SetMessage(message);
}

// --- TProgressBatchOutputer ---

TProgressBatchOutputer::TProgressBatchOutputer(std::unique_ptr<TProgressMonitor> monitor,
                                               const std::string& unit)
    : FMonitor(std::move(monitor)) {
    FMonitor->Unit = unit;
    FMonitor->UpdateStep = 1;
}

TProgressBatchOutputer::~TProgressBatchOutputer() = default;

void TProgressBatchOutputer::Start() {
    FMonitor->Reset();
    FMonitor->StartTick = TickCount();
    FItemName.clear();
    FDestName.clear();
    FRows = 0;
    FDoneCount = 0;
}

void TProgressBatchOutputer::SetItemCount(int n) {
    FMonitor->SetMax(n);
    FItemTotal = n;
}

void TProgressBatchOutputer::SetItemName(const std::string& name) {
    FItemName = name;
    // The destination of the previous item is cleared, so progress pauses until SetDestName names
    // the new item's destination.
    FDestName.clear();
    FRows = 0;
}

void TProgressBatchOutputer::SetStatus(const std::string& text) {
    // Any status other than "Failed" counts the item as done.
    if (text != "Failed") ++FDoneCount;
    Refresh();
}

void TProgressBatchOutputer::SetRows(long long n) {
    FRows = n;
    Refresh();
}

void TProgressBatchOutputer::SetDestName(const std::string& text) {
    FDestName = text;
    Refresh();
}

void TProgressBatchOutputer::Refresh() {
    // The display moves only once both an item name and a destination name are set.
    if (!FItemName.empty() && !FDestName.empty()) FMonitor->SetProgress(FDoneCount);
}

void TProgressBatchOutputer::End(long long total) {
    FMonitor->AppendStatus("Total Records: " + std::to_string(total));
}

void TProgressBatchOutputer::ShowMessage(const std::string& text) {
    FMonitor->SetMessage(text);
}

} // namespace velmora
