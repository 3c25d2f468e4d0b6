#pragma once
// The row converter: runs one item's row loop from a reader into a writer,
// with the error allowance, the bad-row file, counters and status events.
// The reader reads ahead on a thread of its own (TRowPipeline); everything
// else, events included, happens on the thread that calls Execute.
//
//   TGridDataConverter c; c.SetConvertItem(&item);
//   c.Execute();   // raises when the item cannot be prepared, started or ended
#include "core/Object.h"
#include "engine/ConvertStatus.h"
#include "engine/VerifyResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class TConvertItem;
class TDataReader;
class TDataWriter;
class TBadFileCreator;
class TRowPipeline;
class TRowView;
class TWriteVerifier;

class TIterativeConverter : public TObject {
public:
    TIterativeConverter();
    ~TIterativeConverter() override;

    // Init, StartConvert, the row loop, EndConvert; DoneConvert always.
    bool Execute();
    void Stop() { Stopped = true; }
    bool IsStopped() const { return Stopped; }
    // The rows all arrived, but the destination could not finish (an index
    // not built): the item ends "Partly".
    bool IsIncomplete() const { return Incomplete; }

    TConvertStatus& Status() const { return *FStatus; }
    int LoopCount = 0;
    std::string CurrentStep;
    int ErrorsToAllow = 0; // 0: no limit
    bool Stopped = false;
    // The row loop ended because the source had no more rows (not by a
    // Stop or the error limit).
    bool ReachedEnd = false;
    bool Incomplete = false;
    std::string IncompleteReason;

    // Called after every row so that a window stays responsive (and a Stop
    // click arrives); the window layer installs it, throttled to its taste.
    static void SetProcessMessages(std::function<void()> f);

protected:
    virtual void Init() {}
    virtual void StartConvert() = 0;
    virtual void EndConvert() = 0;
    virtual void DoneConvert() {}
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual long long CalcTotalRows() = 0;
    virtual int GetCurrentIndex() const = 0;
    // False when a stop condition holds.
    bool CanGoOn();
    void DoAfterConvertOneRecord();

    std::unique_ptr<TConvertStatus> FStatus;
    int LoggedErrorCount = 0;
    long long FRowsDone = 0;
};

class TGridDataConverter : public TIterativeConverter {
public:
    TGridDataConverter();
    ~TGridDataConverter() override;
    void SetConvertItem(TConvertItem* item) { FConvertItem = item; }
    TConvertItem* ConvertItem() const { return FConvertItem; }
    // verify=1: after each item its written rows are read back and compared
    // (see WriteVerifier.h); the outcome of the last item, none when it was
    // not verified (not asked, or the item failed).
    void SetVerify(bool on) { FVerify = on; }
    bool Verify() const { return FVerify; }
    const std::optional<TVerifyResult>& VerifyResult() const { return FVerifyResult; }

protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void DoneConvert() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    long long CalcTotalRows() override;
    int GetCurrentIndex() const override;

private:
    enum TRowError { reRead, reSetValue, reWrite };
    void RecordError(TRowError kind, int col, const std::string& value, const std::exception& e);
    void ReportException(const std::string& message);
    // One line into the output and the log, without changing the message the
    // end of the item shows.
    void Notify(const std::string& line);
    // Ends the reader thread and waits for it.
    void StopReading();
    void VerifyItem();

    TConvertItem* FConvertItem = nullptr;
    TDataReader* FDataReader = nullptr;
    TDataWriter* FDataWriter = nullptr;
    TBadFileCreator* FBadFileCreator = nullptr;
    // The rows as the reader thread hands them over; FRow is the row in hand.
    std::unique_ptr<TRowPipeline> FPipeline;
    const TRowView* FRow = nullptr;
    int FFieldCount = 0;
    bool FReaderOpened = false;
    bool FWriterStarted = false; // a writer of its own, started and not yet ended
    bool FEnded = false;         // EndConvert finished: the run did not fail
    long long FKeptBase = 0;     // the writer's kept rows before this item (a shared writer)
    bool FVerify = false;
    std::unique_ptr<TWriteVerifier> FVerifier;
    std::optional<TVerifyResult> FVerifyResult;
};

} // namespace velmora
