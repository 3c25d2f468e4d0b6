#include "engine/IterativeConverter.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "engine/BadFileCreator.h"
#include "engine/ConvertItem.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "engine/RowPipeline.h"
#include "engine/RunInterrupt.h"
#include "engine/WriteVerifier.h"
#include "platform/Exception.h"
#include "platform/Incomplete.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <utility>

namespace velmora {

namespace {

std::function<void()>& ProcessMessages() {
    static std::function<void()> f;
    return f;
}

void Debug(const std::string& text) {
    TLog::Global().Debug(text);
}

// VELMORA_VALUES_AS_TEXT=1: numbers reach the writer as text only, as they
// did before they came typed; for comparing the two.
bool ValuesAsText() {
    static const bool asText = [] {
        const char* v = std::getenv("VELMORA_VALUES_AS_TEXT");
        return v && std::string_view(v) == "1";
    }();
    return asText;
}

std::string PositionText(int rowIndex) {
    return " Row " + std::to_string(rowIndex);
}

} // namespace

// --- TIterativeConverter ---

TIterativeConverter::TIterativeConverter() : FStatus(std::make_unique<TConvertStatus>()) {}
TIterativeConverter::~TIterativeConverter() = default;

TGridDataConverter::TGridDataConverter() = default;
TGridDataConverter::~TGridDataConverter() = default;

void TIterativeConverter::SetProcessMessages(std::function<void()> f) {
    ProcessMessages() = std::move(f);
}

bool TIterativeConverter::Execute() {
    struct TDone {
        TIterativeConverter* C;
        ~TDone() {
            try {
                C->DoneConvert();
            } catch (const std::exception& e) {
                TLog::Global().Error(e.what());
            }
        }
    } done{this};
    Init();
    StartConvert();
    LoopCount = 0;
    FRowsDone = 0;
    CurrentStep = "HasNext";
    ReachedEnd = false;
    while (CanGoOn()) {
        if (!HasNext()) {
            // HasNext may have waited for the source and seen a Stop.
            ReachedEnd = !Stopped;
            break;
        }
        CurrentStep = "ConvertOneRecord";
        ConvertOneRecord();
        CurrentStep = "DoAfterConvertOneRecord";
        DoAfterConvertOneRecord();
        CurrentStep = "Next";
        Next();
        ++LoopCount;
        CurrentStep = "HasNext";
    }
    EndConvert();
    return true;
}

bool TIterativeConverter::CanGoOn() {
    // A signal stops the run as the window's Stop does.
    if (InterruptSignal() != 0) Stopped = true;
    if (Stopped) return false;
    if (ErrorsToAllow > 0 && FStatus->ErrorCount > ErrorsToAllow) {
        FStatus->Message = "Maxinum error count (" + std::to_string(ErrorsToAllow) + ") exceeded. ";
        TLog::Global().Info(FStatus->Message);
        FStatus->FireMessage();
        return false;
    }
    // No stop by the row count: the count is a hint for progress, and a
    // source may hold more rows than it declares. A row window ends itself.
    return true;
}

void TIterativeConverter::DoAfterConvertOneRecord() {
    ++FRowsDone;
    FStatus->SucceededRows = std::max<long long>(FRowsDone - FStatus->ErrorCount, 0);
    FStatus->FireProgress();
    if (ProcessMessages()) ProcessMessages()();
}

// --- TGridDataConverter ---

void TGridDataConverter::Init() {
    if (!FConvertItem) throw Exception("TGridDataConverter: no convert item");
    FReaderOpened = false;
    FWriterStarted = false;
    FEnded = false;
    Incomplete = false;
    IncompleteReason.clear();
    FKeptBase = 0;
    FVerifier.reset();
    FVerifyResult.reset();
    FStatus->SucceededRows = FStatus->ErrorCount = 0;
    Debug("TGridDataConverter.Init ConvertItem.Prepare");
    FConvertItem->Prepare();
    for (const std::string& line : std::exchange(FConvertItem->Notices, {}))
        Notify(line);
    Debug("TGridDataConverter.Init DataReader");
    FDataReader = FConvertItem->DataReader();
    Debug("TGridDataConverter.Init DataWriter");
    FDataWriter = FConvertItem->DataWriter();
    Debug("TGridDataConverter.Init BadFileCreator");
    FBadFileCreator = &FConvertItem->BadFileCreator();
    ErrorsToAllow = FConvertItem->GetErrorsToAllow();
    FStatus->SourceText = FDataReader->GetSourceText();
    FStatus->DestText = FDataWriter->GetDescText();
    Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    Debug("TGridDataConverter.Init DataReader.Open");
    try {
        FDataReader->Open();
    } catch (const std::exception& e) {
        throw Exception(WithContext(FConvertItem->SourceContext(), e.what()));
    }
    FReaderOpened = true;
    Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    FConvertItem->DoAfterDataReaderOpen();
    Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
    FBadFileCreator->StartCreate();
    FFieldCount = FDataReader->GetFieldCount();
}

long long TGridDataConverter::CalcTotalRows() {
    long long n = FDataReader->GetRecordCount();
    Debug("CalcTotalRows: " + std::to_string(n));
    return n;
}

void TGridDataConverter::StartConvert() {
    Stopped = false;
    LoggedErrorCount = 0;
    FStatus->TotalRows = CalcTotalRows();
    FStatus->SucceededRows = FStatus->ErrorCount = 0;
    FStatus->Warnings.clear();
    FStatus->Message.clear();
    FStatus->LastError.clear();
    FStatus->StartTick = TickCount();
    FStatus->FireStart();
    try {
        bool startedNow = false;
        if (!FConvertItem->SharedDest || !FConvertItem->SharedWriterStarted) {
            startedNow = true;
            // Before anything is deleted.
            FConvertItem->CheckWindowBeforeReplace();
            Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            try {
                FDataWriter->BeforeWork();
            } catch (const std::exception& e) {
                throw Exception(WithContext(FConvertItem->DestContext(), e.what()));
            }
            // A file writer works out its file's name only now.
            FStatus->DestText = FDataWriter->GetDescText();
            if (FConvertItem->SharedDest)
                FConvertItem->SharedWriterStarted = true;
            else
                FWriterStarted = true;
        }
        FKeptBase = std::max(0LL, FDataWriter->KeptRows());
        if (FVerify) {
            FVerifier = FDataWriter->NewVerifier();
            if (FVerifier) FVerifier->Start(startedNow);
        }
        Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        FDataReader->GotoIndex(1);
        // From here the reader reads ahead on a thread of its own.
        FRow = nullptr;
        FPipeline = std::make_unique<TRowPipeline>(*FDataReader, !ValuesAsText());
        FPipeline->Start();
        Debug("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& e) {
        ReportException(e.what());
        throw Exception(e.what());
    }
}

bool TGridDataConverter::HasNext() {
    // While the reader is behind, the window stays responsive and a Stop or
    // a signal ends the wait.
    FRow = FPipeline->Next([this] {
        if (InterruptSignal() != 0) Stopped = true;
        if (!Stopped && ProcessMessages()) ProcessMessages()();
        return !Stopped;
    });
    return FRow != nullptr;
}

void TGridDataConverter::Next() {
    FRow = nullptr;
}

int TGridDataConverter::GetCurrentIndex() const {
    if (FRow) return FRow->Index();
    if (FPipeline) return FPipeline->NextIndex();
    return FDataReader ? FDataReader->GetRowIndex() : 0;
}

void TGridDataConverter::StopReading() {
    if (FPipeline) FPipeline->Stop();
}

void TGridDataConverter::ConvertOneRecord() {
    FDataWriter->BeginRecord();
    const int failed = FRow->FailedColumn();
    for (int i = 0; i < FFieldCount; ++i) {
        if (i == failed) {
            Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" + std::to_string(i) + ")");
            RecordError(reRead, i, {}, Exception(*FRow->ReadFailure()));
            return;
        }
        try {
            FDataWriter->SetSourceValue(i, FRow->Value(i), FRow->Number(i));
        } catch (const std::exception& e) {
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) + ")");
            RecordError(reSetValue, i, std::string(FRow->Value(i)), e);
            return;
        }
    }
    try {
        FDataWriter->Write();
        if (FVerifier) FVerifier->RowWritten(GetCurrentIndex());
    } catch (const EDestinationFailed& e) {
        ++FStatus->ErrorCount;
        ReportException(e.what());
        throw;
    } catch (const std::exception& e) {
        if (FStatus->ErrorCount < 20)
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + PositionText(GetCurrentIndex()) +
                  ": " + e.what());
        else if (FStatus->ErrorCount == 20)
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        RecordError(reWrite, -1, {}, e);
    }
}

void TGridDataConverter::RecordError(TRowError kind, int col, const std::string& value,
                                     const std::exception& e) {
    ++FStatus->ErrorCount;
    std::string pos = PositionText(GetCurrentIndex());
    std::string text;
    switch (kind) {
    case reRead:
        text = "Read Data Error, at: " + pos;
        break;
    case reSetValue:
        text = "Set Value Error, at " + pos + ", Col: " + std::to_string(col) + " [" +
               FDataReader->GetFieldName(col) + "]" + ", Value: " + value;
        FBadFileCreator->WriteRow(*FRow);
        break;
    case reWrite:
        text = "Write Data Error, at: " + pos + "\r\n";
        for (int i = 0; i < FFieldCount; ++i) {
            std::string raw = Trim(std::string(FRow->Value(i)));
            text += "Col: " + std::to_string(i) + "  Value: " + raw +
                    "  Length: " + std::to_string(raw.size()) + "\r\n";
        }
        FBadFileCreator->WriteRow(*FRow);
        break;
    }
    FStatus->LastError = text + "\r\n" + e.what();
    FStatus->FireError();
    if (LoggedErrorCount < 5) {
        TLog::Global().Error(e.what());
        ++LoggedErrorCount;
    }
}

void TGridDataConverter::ReportException(const std::string& message) {
    FStatus->LastError = "On record index " + std::to_string(GetCurrentIndex()) + ", " + message;
    FStatus->FireError();
    TLog::Global().Error(message);
}

void TGridDataConverter::Notify(const std::string& line) {
    TLog::Global().Info(line);
    std::string shown = std::exchange(FStatus->Message, line);
    FStatus->FireMessage();
    FStatus->Message = std::move(shown);
}

void TGridDataConverter::EndConvert() {
    // The rows the reader read past a Stop or the error limit are not needed.
    StopReading();
    bool finish = !FConvertItem->SharedDest || FConvertItem->LastItem;
    std::vector<std::string> warnings;
    if (finish) {
        try {
            Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
            if (FConvertItem->SharedDest) {
                FConvertItem->FinishSharedWriter();
            } else {
                FWriterStarted = false;
                FDataWriter->AfterWork();
            }
            warnings = FDataWriter->TakeWarnings();
            // Only a complete run lets go of what the replaced rows left:
            // one that ended early keeps them (marked deleted) beside the
            // rows it wrote.
            if (ReachedEnd && !Stopped) {
                Debug("TGridDataConverter.EndConvert DataWriter.Compact");
                FDataWriter->Compact();
            }
            Debug("TGridDataConverter.EndConvert Done");
        } catch (const EStopped& e) {
            // Stopped while the destination built its indexes: the rows are
            // all there, the index comes with REINDEX. The item ends partly.
            Stopped = true;
            TLog::Global().Info(e.what());
            FStatus->Message = e.what();
            FStatus->FireMessage();
        } catch (const EIncomplete& e) {
            // The rows are all there but an index could not be built.
            Incomplete = true;
            IncompleteReason = e.what();
            TLog::Global().Error(e.what());
            FStatus->Message = e.what();
            FStatus->FireMessage();
        } catch (const std::exception& e) {
            // The rows since the last commit did not reach the destination:
            // the item failed.
            ReportException(e.what());
            throw Exception(e.what());
        }
        // Also when the rows all arrived but the item ends partly.
        if (warnings.empty()) warnings = FDataWriter->TakeWarnings();
        FStatus->Warnings = warnings;
    }
    if (FBadFileCreator->HasBadRows()) {
        ReportException("Please see the Bad File: " + FBadFileCreator->FileName() + ".");
        Notify(FBadFileCreator->ColumnsText(FDataWriter->GetFieldNames()));
    }
    if (!Stopped && FStatus->ErrorCount == 0 && FStatus->SucceededRows != FStatus->TotalRows)
        FStatus->TotalRows = FStatus->SucceededRows;
    FStatus->EndTick = TickCount();
    FEnded = true;
    if (!warnings.empty()) FStatus->Message = warnings.back();
    FStatus->FireEnd();
    // The warnings of values that arrived changed follow the item's lines
    // (From ..., To ..., the row count) that the end writes.
    for (const std::string& line : warnings) {
        TLog::Global().Info(line);
        FStatus->Message = line;
        FStatus->FireMessage();
    }
    if (FVerify) VerifyItem();
}

void TGridDataConverter::VerifyItem() {
    TVerifyResult r;
    if (Stopped) {
        r.Status = TVerifyResult::vsSkipped;
        r.Message = "the item was stopped";
    } else if (!FVerifier) {
        r.Status = TVerifyResult::vsFailed;
        r.Message = "this destination cannot be read back";
    } else {
        r = FVerifier->Verify(*FDataReader);
    }
    FVerifier.reset();
    // Differences are the data's, not the program's: no error lines (which
    // would open a problem report after a graphical run).
    for (const std::string& line : r.Lines()) {
        TLog::Global().Info(line);
        FStatus->Message = line;
        FStatus->FireMessage();
    }
    FVerifyResult = std::move(r);
}

void TGridDataConverter::DoneConvert() {
    // However the item ended, the reader thread is gone before the reader closes.
    StopReading();
    FRow = nullptr;
    if (FWriterStarted) {
        // The item ended early by a failure: what was written stays, and the
        // writer is left closed.
        FWriterStarted = false;
        try {
            FDataWriter->AfterWork();
        } catch (const std::exception& e) {
            TLog::Global().Error(e.what());
        }
    }
    // A failed run counts the rows the destination kept, not the rows it took.
    long long kept = !FEnded && FDataWriter ? FDataWriter->KeptRows() : -1;
    if (kept >= 0) FStatus->SucceededRows = std::max(0LL, kept - FKeptBase);
    FVerifier.reset();
    if (FBadFileCreator) FBadFileCreator->EndCreate();
    if (FDataReader && FReaderOpened) FDataReader->Close();
    FReaderOpened = false;
    FPipeline.reset();
}

} // namespace velmora
