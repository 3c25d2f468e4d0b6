/*
 * Prepares one conversion item for the row converter. Prepare checks that a reader and a writer
 * were given and, for a "Part" load, puts a row window over the plain reader.
 * CheckWindowBeforeReplace then walks that window before a replacing writer starts, and
 * DoAfterDataReaderOpen sets up the bad-row file and compares column counts. Prepare must run
 * first, because the other methods use the reader and window it sets. FinishSharedWriter ends a
 * writer shared by a set exactly once.
 */
#include "engine/ConvertItem.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "platform/Exception.h"

#include <climits>
#include <cstdio>

namespace velmora {

std::string WithContext(const std::string& context, const std::string& message) {
    // With a context, the result is the context, CRLF, then the message. With an empty context,
    // the message is returned as it is.
    return context.empty() ? message : context + "\r\n" + message;
}

TConvertItem::TConvertItem() : FBadFileCreator(std::make_unique<TBadFileCreator>()) {}
TConvertItem::~TConvertItem() = default;

void TConvertItem::Prepare() {
    if (!FBaseReader) throw Exception("TConvertItem.Prepare: no data reader");
    if (!FDataWriter) throw Exception("TConvertItem.Prepare: no data writer");
    // Every call starts again from the plain reader, so a window from an earlier Prepare is not
    // kept.
    FDataReader = FBaseReader;
    TLog::Global().Debug("ConfigDataReaderWithConvertRowsSelectOptions");
    // FDataReader was pointed back to the base reader just before this line, so freeing the old
    // window leaves nothing pointing at it.
    FRowWindow.reset();
    // The comparison is case-insensitive, so "Part", "part" and "PART" all select the window.
    if (LowerCase(LoadRowsType) == "part") {
        long long count = FBaseReader->GetRecordCount();
        // A count of zero or below, which covers unknown (-1) and empty sources, skips this check.
        // With 10 rows and SkipRows 10 it raises; with SkipRows 9 the window starts at row 10.
        if (count > 0 && count <= SkipRows)
            throw Exception("Error: Skip rows (" + std::to_string(SkipRows) + ") >= Total rows (" +
                            std::to_string(count) + ")");
        FRowWindow = std::make_unique<TPartRowDataReader>(
            FBaseReader, SkipRows < LLONG_MAX ? SkipRows + 1 : SkipRows, LoadRows);
        // FRowWindow owns the window; FDataReader only points at it.
        FDataReader = FRowWindow.get();
    }
}

void TConvertItem::CheckWindowBeforeReplace() {
    // Only a "Part" window in front of a writer that replaces rows is checked.
    if (!FRowWindow || !FDataWriter->ReplacesRows()) return;
    // Counted by walking to the window: the count a source declares may be
    // unknown or wrong.
    FRowWindow->GotoIndex(1);
    // The window holds at least one row, so the check passes.
    if (FRowWindow->HasNext()) return;
    if (!FBaseReader->HasNext()) {
        // Row indexes start at 1. A reader that ends at index 6 has walked past 5 rows.
        const long long total = FBaseReader->GetRowIndex() - 1LL; // the rows walked past
        if (total <= 0) return;
        throw Exception("Error: Skip rows (" + std::to_string(SkipRows) + ") >= Total rows (" +
                        std::to_string(total) + ")");
    }
    // The skip still leaves rows in the source, yet the window yields none. The load count is
    // therefore what selected nothing, and it is named in the message.
    throw Exception("Error: Load rows (" + std::to_string(LoadRows) +
                    ") selects no row of the source; the rows of the destination are not replaced");
}

void TConvertItem::DoAfterDataReaderOpen() {
    // The bad-row file is set up from the reader actually in use, which is the window when there
    // is one.
    FBadFileCreator->Configure(FDataReader);
    int r = FDataReader->GetFieldCount(), w = FDataWriter->GetFieldCount();
    // More read columns than write columns fails the item; fewer read columns pass.
    if (r > w) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: %d, "
                      "SourceOptions.OriginColumnCount: %d. ",
                      r, w, SourceSelectedColumnCount, SourceOriginColumnCount);
        // The derived item's context line is put in front of the counts.
        throw Exception(WithContext(ColumnCountContext(r, w), buf));
    }
}

void TConvertItem::FinishSharedWriter() {
    if (!SharedDest || !SharedWriterStarted || !FDataWriter) return;
    // The flag is cleared before AfterWork runs. A failing AfterWork therefore still leaves the
    // writer marked as ended, and a second call does nothing.
    SharedWriterStarted = false;
    TLog::Global().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
    FDataWriter->AfterWork();
}

} // namespace velmora
