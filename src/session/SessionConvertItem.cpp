/*
 * Connects a session's option objects to the generic convert item. SetOptions stores four pointers
 * that the item does not own. Prepare requires all four. It has the source prepare and hand over
 * its reader, and has the destination prepare a writer unless a shared writer already exists. It
 * then copies the row limits and error allowance, runs the base preparation and lets the writer
 * use the source structure and sample. The context methods forward the options' failure text, so
 * an error names the side where it happened.
 */
#include "session/SessionConvertItem.h"

#include "core/Log.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "platform/Exception.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/DestOptions.h"
#include "session/SourceOptions.h"
#include "session/TableDestOptions.h"

#include <climits>

namespace velmora {

namespace {

int ClampInt(long long v) {
    // The value saturates instead of wrapping: 3000000000 becomes 2147483647.
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

} // namespace

void TSessionConvertItem::SetOptions(TSourceOptions* source, TDestOptions* dest,
                                     TConvertRowsSelectOptions* rows, TConvertMiscOptions* misc) {
    SourceOptions = source;
    DestOptions = dest;
    RowsSelectOptions = rows;
    MiscOptions = misc;
}

void TSessionConvertItem::Prepare() {
    if (!SourceOptions || !DestOptions || !RowsSelectOptions || !MiscOptions)
        throw Exception("TConvertItem.Prepare: the session has not configured the item.");
    TLogger& log = TLog::Global();
    log.Debug("SourceOptions.PrepareConvert");
    try {
        SourceOptions->PrepareConvert();
    } catch (const std::exception& e) {
        // The source's failure line prefixes the error, so the message says which side failed.
        throw Exception(WithContext(SourceContext(), e.what()));
    }
    // The selection notice is taken from the source and kept in Notices for the user.
    if (std::string notice = SourceOptions->TakeSelectionNotice(); !notice.empty()) Notices.push_back(notice);
    log.Debug("SourceOptions.DataReader");
    SetReader(SourceOptions->DataReader());
    SourceSelectedColumnCount = SourceOptions->SelectedCount();
    SourceOriginColumnCount = SourceOptions->OriginCount();

    SharedDest = DestOptions->InNTo1Set;
    // An item outside an N-to-1 set is always its own last item; inside a set, DestOptions tells
    // whether this item is the final one.
    LastItem = !SharedDest || DestOptions->LastItem;
    // A shared destination keeps the writer of the item that prepared it.
    if (!SharedDest || !SharedWriterStarted || !DataWriter()) {
        log.Debug("DestOptions.PrepareConvert");
        try {
            DestOptions->PrepareConvert();
        } catch (const std::exception& e) {
            throw Exception(WithContext(DestContext(), e.what()));
        }
        log.Debug("DestOptions.DataWriter");
        SetWriter(DestOptions->DataWriter());
    }

    LoadRowsType = RowsSelectOptions->LoadRowsType;
    SkipRows = RowsSelectOptions->SkipRows;
    LoadRows = RowsSelectOptions->LoadRows;
    // The allowance is clamped to the int range before the base preparation runs.
    ErrorsToAllow = ClampInt(MiscOptions->ErrorsToAllow);
    // Base preparation runs only once the reader, the writer and the copied settings are in place.
    TConvertItem::Prepare();

    // "Auto Detect" date formats read the sample of the source column mapped
    // to each field.
    if (auto* table = dynamic_cast<TTableDestOptions*>(DestOptions))
        table->ResolveAutoDetect(SourceOptions->SampleRows(), SourceOptions->SelectedColumns());
    TDataWriter* writer = DataWriter();
    // Each of the two writer steps runs only when the writer asks for it.
    if (writer->NeedInitBySourceTableStruct()) {
        log.Debug("FDataWriter.InitBySourceTableStruct");
        writer->InitBySourceTableStruct(&SourceOptions->TableStruct());
    }
    if (writer->NeedReadSourceSample()) {
        log.Debug("FDataWriter.ReadSourceSample");
        writer->ReadSourceSample(SourceOptions->SampleRows());
    }
    // The combined description of the options, reader and writer goes to the debug log.
    log.Debug(DescribeOptions());
}

std::string TSessionConvertItem::SourceContext() const {
    // Missing options give an empty context instead of raising, so these methods also work before
    // SetOptions.
    return SourceOptions ? SourceOptions->FailureContext() : std::string();
}

std::string TSessionConvertItem::DestContext() const {
    return DestOptions ? DestOptions->FailureContext() : std::string();
}

std::string TSessionConvertItem::ColumnCountContext(int readCount, int writeCount) const {
    return DestOptions ? DestOptions->ColumnCountContext(readCount, writeCount) : std::string();
}

std::string TSessionConvertItem::DescribeOptions() const {
    // The parts are joined with CR LF, and any part that is missing is skipped.
    std::string text = SourceOptions ? SourceOptions->GetDescription() : std::string();
    if (DestOptions) text += "\r\n" + DestOptions->GetDescription();
    if (DataReader()) text += "\r\n" + DataReader()->GetDescription();
    if (DataWriter()) text += "\r\n" + DataWriter()->GetDescription();
    return text;
}

} // namespace velmora
