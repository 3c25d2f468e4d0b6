/*
 * Runs a session's items one after another through a single grid converter and reports each item
 * as lines, batch rows and result records. Execute checks the source, starts the batch outputer
 * and binds a convert outputer to the converter's status, then calls ExecuteItems. For each item,
 * ExecuteItems configures it, converts it and runs its after-step, then judges it as Success,
 * Partly or Failed. After the loop it finishes the shared writer and prints the totals. Failed and
 * partly done items are collected by name for the summary and for Execute's result, and Stop ends
 * the loop after the current item.
 */
#include "engine/SessionExecutor.h"

#include "core/DebugHelper.h"
#include "core/Log.h"
#include "engine/ConvertItem.h"
#include "engine/Outputer.h"
#include "engine/RunInterrupt.h"
#include "platform/Exception.h"
#include "platform/Incomplete.h"

#include <algorithm>

namespace velmora {

// Each line goes to the outputer when one is set, and always to the debug log.
void TSessionExecutor::OutputLine(const std::string& text) {
    if (FOutputer) FOutputer->Output(text);
    TLog::Global().Debug(text);
}

TConvertSessionExecutor::TConvertSessionExecutor() : FConverter(std::make_unique<TGridDataConverter>()) {}
TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TExecutableSession* session) {
    TSessionExecutor::SetSession(session);
    // A null session also clears the converter's item.
    FConverter->SetConvertItem(session ? &session->ConvertItem() : nullptr);
}

bool TConvertSessionExecutor::Execute() {
    FFailed.clear();
    if (FGuiRun && FSession) FSession->DumpRecent();
    try {
        if (!FSession) throw Exception("No session to execute");
        FSession->RequireSource();
        FItemCount = FSession->GetItemCount();
        if (FBatchOutputer) {
            FBatchOutputer->Start();
            FBatchOutputer->SetItemCount(FItemCount);
        }
        // Only convert outputers receive status events; any other outputer gets only the lines
        // passed to OutputLine.
        if (auto* co = dynamic_cast<TConvertOutputer*>(FOutputer)) co->Bind(FConverter->Status());
        ExecuteItems();
    } catch (const std::exception& e) {
        // Covers failures before or around the item loop. Failures inside single items are caught
        // within ExecuteItems and do not end up here.
        OutputLine(e.what());
        TLog::Global().Error(std::string("In TConvertSessionExecutor.Execute, ") + e.what());
        if (FGuiRun) TExceptionStat::ReportIfErrors("Convert Has Exception.");
        return false;
    }
    // Errors logged by the run open the problem report in a window.
    if (FGuiRun) TExceptionStat::ReportIfErrors("Convert Has Exception.");
    // True only when no item was marked failed or partly done.
    return FFailed.empty();
}

void TConvertSessionExecutor::ItemFailed(const std::exception& e, const std::string& place) {
    OutputLine("Convert Failed");
    OutputLine("ConvertSessionExecutor.Convert " + place + " Exception");
    OutputLine(e.what());
    UpdateBatchRow("Failed");
    TLog::Global().Error("In " + place + ", " + e.what());
}

void TConvertSessionExecutor::UpdateBatchRow(const std::string& status) {
    if (!FBatchOutputer) return;
    FBatchOutputer->SetItemName(FSession->GetSourceName());
    FBatchOutputer->SetStatus(status);
    // A failed item's row count is left unset.
    if (status != "Failed") FBatchOutputer->SetRows(FConverter->Status().SucceededRows);
    FBatchOutputer->SetDestName(FSession->GetDestName());
}

void TConvertSessionExecutor::RecordResult(const std::string& status, const std::string& message) {
    TItemResult r;
    try {
        r.Source = FSession->GetSourceName();
        r.Dest = FSession->GetDestName();
    } catch (const std::exception&) {
        // An item that failed to configure may have no names to give.
    }
    r.Status = status;
    const TConvertStatus& st = FConverter->Status();
    // The counters are this item's only when its conversion started.
    if (st.StartTick >= FItemStartTick) {
        r.RowsWritten = st.SucceededRows;
        r.RowsFailed = st.ErrorCount;
        r.RowsRead = st.SucceededRows + st.ErrorCount;
        r.Warnings = st.Warnings;
        // An item still running has no end tick, so the current tick is used instead.
        r.ElapsedMs = (st.EndTick > 0 ? st.EndTick : TickCount()) - st.StartTick;
        r.Verification = FConverter->VerifyResult();
    }
    TBadFileCreator& bad = FSession->ConvertItem().BadFileCreator();
    if (bad.HasBadRows()) r.BadFile = bad.FileName();
    // An explicit message wins over the converter's status message.
    r.Message = message.empty() ? st.Message : message;
    FResults.push_back(std::move(r));
}

// For item 2 with source "orders" only, the result is "Item on index: 2 (source: orders)". With no
// tables it is just "Item on index: 2".
std::string TConvertSessionExecutor::IndexName(int i) {
    // Which tables the item joins, so that a failure before it had a name can be found.
    std::string source, dest;
    FSession->GetItemTables(i, source, dest);
    std::vector<std::string> parts;
    if (!source.empty()) parts.push_back("source: " + source);
    if (!dest.empty()) parts.push_back("destination: " + dest);
    std::string name = "Item on index: " + std::to_string(i);
    for (size_t k = 0; k < parts.size(); ++k)
        name += (k ? ", " : " (") + parts[k] + (k + 1 == parts.size() ? ")" : "");
    return name;
}

// Both the loop and the shared-writer finish may mark the last item; the index check keeps it at
// one entry in FFailed.
void TConvertSessionExecutor::MarkFailed(int i, const std::string& name) {
    // An item counts once, however many of its steps failed.
    if (std::find(FFailedIndexes.begin(), FFailedIndexes.end(), i) != FFailedIndexes.end()) return;
    FFailedIndexes.push_back(i);
    FFailed.push_back(name);
}

void TConvertSessionExecutor::ExecuteItems() {
    FTotalRecords = 0;
    FFailed.clear();
    FFailedIndexes.clear();
    FResults.clear();
    std::string word = FSession->GetSetItemWord();
    OutputLine("Start Convert");
    TConvertItem& item = FSession->ConvertItem();
    // Counts the items entered. It feeds the "Converted" line, and reached - 1 names the last item
    // for the shared-writer failure.
    int reached = 0;
    std::string lastName;
    // FStopping is set by Stop and ends the loop before the next item starts.
    for (int i = 0; i < FItemCount && !FStopping; ++i) {
        // Checked before each item, so the items after the signal are never reached.
        if (InterruptSignal() != 0) {
            OutputLine("Stopped");
            break;
        }
        FItemStartTick = TickCount();
        reached = i + 1;
        try {
            FSession->ConfigOne(i);
        } catch (const std::exception& e) {
            ItemFailed(e, "ConvertSession.ConfigOne(" + std::to_string(i) + ")");
            lastName = IndexName(i);
            MarkFailed(i, lastName);
            RecordResult("Failed", e.what());
            // A configuration failure fails only this item; the loop goes on with the next one.
            continue;
        }
        std::string name = FSession->GetItemDisplayName();
        if (name.empty()) name = IndexName(i);
        lastName = name;
        try {
            FConverter->Execute();
        } catch (const std::exception& e) {
            // The converter's current step, when set, tells more than the exception text.
            std::string reason =
                FConverter->CurrentStep.empty() ? std::string(e.what()) : FConverter->CurrentStep;
            TLog::Global().Debug("MaybeExceptReason: " + reason +
                                 " , DataIndex: " + std::to_string(FConverter->LoopCount) + ". ");
            ItemFailed(e, "GridDataConverter.Execute");
            MarkFailed(i, name);
            RecordResult("Failed", e.what());
            // The rows the destination kept before the failure.
            FTotalRecords += FConverter->Status().SucceededRows;
            continue;
        }
        try {
            FSession->AfterConvertOne(i);
        } catch (const std::exception& e) {
            // A failure in the after-step is only logged; the item is still judged by its
            // conversion.
            TLog::Global().Debug("ConvertSession.AfterConvertOne(" + std::to_string(i) + "): " + e.what());
        }
        FTotalRecords += FConverter->Status().SucceededRows;
        const auto& verified = FConverter->VerifyResult();
        const bool differs = verified && !verified->Passed();
        // Being stopped, incomplete, having any failed row or failing verification makes the item
        // only partly done.
        bool partly = FConverter->IsStopped() || FConverter->IsIncomplete() ||
                      FConverter->Status().ErrorCount > 0 || differs;
        if (partly) MarkFailed(i, name);
        UpdateBatchRow(partly ? "Partly" : "Success");
        // The message is chosen in this order: "Stopped" for a signal, then the incomplete reason,
        // then the first verification line. Otherwise it is empty, and RecordResult takes the
        // status message.
        RecordResult(partly ? "Partly" : "Success",
                     FConverter->IsStopped() && InterruptSignal() != 0 ? "Stopped"
                     : FConverter->IsIncomplete()                      ? FConverter->IncompleteReason
                     : differs                                         ? verified->Lines().front()
                                                                       : std::string());
    }
    // A writer shared by the items of a set is finished once, however the
    // last item ended; its failure is the last item's.
    try {
        // Runs even when the loop ended early through a stop or a signal.
        item.FinishSharedWriter();
    } catch (const EStopped& e) {
        // The shared destination keeps every row; its index waits for REINDEX.
        OutputLine(e.what());
        TLog::Global().Info(e.what());
        MarkFailed(reached - 1, lastName);
        UpdateBatchRow("Partly");
        // No result exists when no item was recorded.
        if (!FResults.empty()) {
            FResults.back().Status = "Partly";
            FResults.back().Message = e.what();
        }
    } catch (const EIncomplete& e) {
        // The shared destination keeps every row; an index could not be built.
        OutputLine(e.what());
        TLog::Global().Error(e.what());
        MarkFailed(reached - 1, lastName);
        UpdateBatchRow("Partly");
        if (!FResults.empty()) {
            FResults.back().Status = "Partly";
            FResults.back().Message = e.what();
        }
    } catch (const std::exception& e) {
        // ItemFailed also sets the batch row to "Failed".
        ItemFailed(e, "DataWriter.AfterWork");
        MarkFailed(reached - 1, lastName);
        if (!FResults.empty()) {
            FResults.back().Status = "Failed";
            FResults.back().Message = e.what();
        }
    }
    // Cleared so that the next run is not stopped at its start.
    FStopping = false;
    OutputLine("Total Convert Records: " + std::to_string(FTotalRecords));
    OutputLine("End Convert");
    // With 5 items, 4 reached and 1 marked, the lines read: Total 5, Converted 4, Succeeded 3,
    // Failed (partly) 1.
    if (FItemCount > 1) {
        int f = static_cast<int>(FFailed.size());
        OutputLine("Total " + std::to_string(FItemCount) + " " + word);
        OutputLine("Converted " + std::to_string(reached) + " " + word);
        OutputLine("Succeeded " + std::to_string(reached - f) + " " + word);
        OutputLine("Failed (partly) " + std::to_string(f) + " " + word);
        if (f > 0) {
            OutputLine("Failed (partly) " + word + ":");
            for (const std::string& n : FFailed)
                OutputLine(n);
        }
    }
    if (FBatchOutputer) FBatchOutputer->End(FTotalRecords);
}

void TConvertSessionExecutor::Stop() {
    FStopping = true;
    // The converter is asked to stop the running item; FStopping then keeps the loop from starting
    // another one.
    FConverter->Stop();
    OutputLine("Stopped");
}

} // namespace velmora
