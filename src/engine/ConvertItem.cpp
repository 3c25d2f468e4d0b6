#include "engine/ConvertItem.h"

#include "app/core/Log.h"
#include "app/core/TextUtils.h"
#include "engine/DataReader.h"
#include "platform/Exception.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/DataWriter.h"
#include "session/DestOptions.h"
#include "session/SourceOptions.h"

#include <cstdio>

namespace velmora {

TConvertItem::TConvertItem() : FBadFileCreator(std::make_unique<TBadFileCreator>()) {}
TConvertItem::~TConvertItem() = default;

int TConvertItem::GetErrorsToAllow() const {
    return MiscOptions ? static_cast<int>(MiscOptions->ErrorsToAllow) : ErrorsToAllow;
}

void TConvertItem::PrepareFromOptions() {
    TLogger& log = TLog::Global();
    log.Debug("SourceOptions.PrepareConvert");
    SourceOptions->PrepareConvert();
    log.Debug("SourceOptions.DataReader");
    FBaseReader = SourceOptions->DataReader();
    SourceSelectedColumnCount = SourceOptions->SelectedCount();
    SourceOriginColumnCount = SourceOptions->OriginCount();
    SharedDest = DestOptions->InNTo1Set;
    LastItem = !SharedDest || DestOptions->LastItem;
    // A shared destination keeps the writer of the first item that got
    // here: an earlier item may have failed before it made one.
    if (!SharedDest || !FDataWriter || DestOptions->FirstItem && !SharedWriterStarted) {
        log.Debug("DestOptions.PrepareConvert");
        DestOptions->PrepareConvert();
        log.Debug("DestOptions.DataWriter");
        FDataWriter = DestOptions->DataWriter();
    }
    if (RowsSelectOptions) {
        LoadRowsType = RowsSelectOptions->LoadRowsType;
        SkipRows = static_cast<int>(RowsSelectOptions->SkipRows);
        LoadRows = static_cast<int>(RowsSelectOptions->LoadRows);
    }
}

void TConvertItem::Prepare() {
    if (SourceOptions && DestOptions) PrepareFromOptions();
    if (!FBaseReader) throw Exception("TConvertItem.Prepare: no data reader");
    if (!FDataWriter) throw Exception("TConvertItem.Prepare: no data writer");
    FDataReader = FBaseReader;
    TLog::Global().Debug("ConfigDataReaderWithConvertRowsSelectOptions");
    FRowWindow.reset();
    if (LowerCase(LoadRowsType) == "part") {
        long long count = FBaseReader->GetRecordCount();
        if (count > 0 && count <= SkipRows)
            throw Exception("Error: Skip rows (" + std::to_string(SkipRows) + ") >= Total rows (" +
                            std::to_string(count) + ")");
        FRowWindow = std::make_unique<TPartRowDataReader>(FBaseReader, SkipRows + 1, LoadRows);
        FDataReader = FRowWindow.get();
    }
    if (SourceOptions && FDataWriter->NeedInitBySourceTableStruct()) {
        TLog::Global().Debug("FDataWriter.InitBySourceTableStruct");
        FDataWriter->InitBySourceTableStruct(&SourceOptions->TableStruct());
    }
    if (SourceOptions && FDataWriter->NeedReadSourceSample()) {
        TLog::Global().Debug("FDataWriter.ReadSourceSample");
        FDataWriter->ReadSourceSample(SourceOptions->SampleRows());
    }
    if (SourceOptions) TLog::Global().Debug(SourceOptions->GetDescription());
    if (DestOptions) TLog::Global().Debug(DestOptions->GetDescription());
    TLog::Global().Debug(FDataReader->GetDescription());
    TLog::Global().Debug(FDataWriter->GetDescription());
}

void TConvertItem::DoAfterDataReaderOpen() {
    FBadFileCreator->Configure(FDataReader);
    int r = FDataReader->GetFieldCount(), w = FDataWriter->GetFieldCount();
    if (r > w) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: %d, "
                      "SourceOptions.OriginColumnCount: %d. ",
                      r, w, SourceSelectedColumnCount, SourceOriginColumnCount);
        throw Exception(buf);
    }
}

void TConvertItem::StartRun() {
    SharedWriterStarted = false;
    if (SourceOptions && DestOptions) FDataWriter = nullptr;
}

void TConvertItem::FinishSharedWriter() {
    if (!SharedDest || !SharedWriterStarted || !FDataWriter) return;
    SharedWriterStarted = false;
    TLog::Global().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
    FDataWriter->AfterWork();
}

} // namespace velmora
