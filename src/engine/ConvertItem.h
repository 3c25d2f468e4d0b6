#pragma once
// One conversion item as the row converter sees it: a prepared reader and
// writer, the error allowance, the bad-row file, and whether the writer is
// shared by the items of a set (several tables into one).
//
// The session configures an item per run (TSessionConvertItem binds it to
// the session's options); tests derive from it and hand in their own reader
// and writer.
#include "core/Object.h"
#include "engine/BadFileCreator.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDataReader;
class TDataWriter;
class TPartRowDataReader;

// The message with a line of context in front (none when the line is empty).
std::string WithContext(const std::string& context, const std::string& message);

class TConvertItem : public TObject {
public:
    TConvertItem();
    ~TConvertItem() override;

    // Builds reader and writer for the current item. The base wraps the
    // reader given by SetReader in the row window of the row settings.
    virtual void Prepare();
    // Configures the bad-row file and checks the column counts.
    virtual void DoAfterDataReaderOpen();
    // Before a writer that replaces the destination's rows starts: a row
    // window that selects none of the rows the source has fails the item,
    // so that the destination is left as it was ("Error: Skip rows (n) >=
    // Total rows (m)" when the skip passes the source's rows). An empty
    // source passes: it empties the destination. Leaves the reader on the
    // window's first row. Called with the reader open.
    void CheckWindowBeforeReplace();
    virtual int GetErrorsToAllow() const { return ErrorsToAllow; }
    // Descriptions logged at debug level after Prepare.
    virtual std::string DescribeOptions() const { return {}; }
    // Lines put in front of a failure of the reader, of the writer, and of
    // the column-count check: which side, table and database, in the user's
    // terms. Empty when the item cannot tell.
    virtual std::string SourceContext() const { return {}; }
    virtual std::string DestContext() const { return {}; }
    virtual std::string ColumnCountContext(int readCount, int writeCount) const {
        (void)readCount;
        (void)writeCount;
        return {};
    }

    TDataReader* DataReader() const { return FDataReader; }
    TDataWriter* DataWriter() const { return FDataWriter; }
    TBadFileCreator& BadFileCreator() const { return *FBadFileCreator; }

    // Several items writing into one destination: the writer starts with
    // the first item that reaches its start and ends once, at the end of the
    // set (FinishSharedWriter).
    bool SharedDest = false;
    bool LastItem = true;
    bool SharedWriterStarted = false;
    // Ends the shared writer when it was started; raises its failure.
    void FinishSharedWriter();

    // Row settings: LoadRowsType "Part" converts LoadRows rows from row
    // SkipRows + 1.
    std::string LoadRowsType = "All";
    long long SkipRows = 0;
    long long LoadRows = 0;
    int ErrorsToAllow = 0;
    int SourceSelectedColumnCount = 0;
    int SourceOriginColumnCount = 0;
    // Lines for the run's output that preparing the item gave (how the
    // columns were chosen); the converter passes them on and empties the list.
    std::vector<std::string> Notices;

protected:
    // The plain reader and the writer of the item (not owned).
    void SetReader(TDataReader* reader) { FBaseReader = reader; }
    void SetWriter(TDataWriter* writer) { FDataWriter = writer; }

private:
    TDataReader* FBaseReader = nullptr;
    TDataReader* FDataReader = nullptr;
    TDataWriter* FDataWriter = nullptr;
    std::unique_ptr<TPartRowDataReader> FRowWindow;
    std::unique_ptr<TBadFileCreator> FBadFileCreator;
};

} // namespace velmora
