#pragma once
// One conversion item as the row converter sees it: a prepared reader and
// writer, the error allowance, the bad-row file, and whether the writer is
// shared by the items of a set (several tables into one).
//
// The session hands it the options of the current item (it is created by the
// session as "UConvertItem.TConvertItem"); Prepare then takes reader and
// writer from them. Tests derive from it and hand in their own reader and
// writer instead.
#include "engine/BadFileCreator.h"
#include "session/ConvertItemOptions.h"

#include <memory>
#include <string>

namespace velmora {

class TDataReader;
class TDataWriter;
class TPartRowDataReader;

class TConvertItem : public TConvertItemOptions {
public:
    TConvertItem();
    explicit TConvertItem(const TClassArgs&) : TConvertItem() {}
    ~TConvertItem() override;

    // Takes reader and writer for the current item from the options (or
    // those given by SetReader/SetWriter) and wraps the reader in the row
    // window of the row settings.
    virtual void Prepare();
    // Configures the bad-row file and checks the column counts.
    virtual void DoAfterDataReaderOpen();
    virtual int GetErrorsToAllow() const;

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
    // Called before the first item of a run: a writer taken from options in
    // an earlier run is not reused.
    void StartRun();

    // Row settings without options: LoadRowsType "Part" converts LoadRows
    // rows from row SkipRows + 1.
    std::string LoadRowsType = "All";
    int SkipRows = 0;
    int LoadRows = 0;
    int ErrorsToAllow = 0;
    int SourceSelectedColumnCount = 0;
    int SourceOriginColumnCount = 0;

protected:
    // The plain reader and the writer of the item (not owned).
    void SetReader(TDataReader* reader) { FBaseReader = reader; }
    void SetWriter(TDataWriter* writer) { FDataWriter = writer; }

private:
    void PrepareFromOptions();

    TDataReader* FBaseReader = nullptr;
    TDataReader* FDataReader = nullptr;
    TDataWriter* FDataWriter = nullptr;
    std::unique_ptr<TPartRowDataReader> FRowWindow;
    std::unique_ptr<TBadFileCreator> FBadFileCreator;
};

} // namespace velmora
