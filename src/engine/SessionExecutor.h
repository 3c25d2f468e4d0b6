#pragma once
// Runs a conversion session item by item: configures the session for item i,
// runs the row converter, classifies the item ("Success", "Partly",
// "Failed") and writes start, per-item, total and summary lines through an
// outputer.
//
//   TConvertSessionExecutor ex; ex.SetSession(&session); ex.SetOutputer(&out);
//   bool ok = ex.Execute();   // true only when every item succeeded
#include "core/Object.h"
#include "core/RttiUtil.h"
#include "engine/IterativeConverter.h"
#include "engine/VerifyResult.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class TBatchOutputer;
class TConvertItem;
class TConvertOutputer;
class TOutputer;

// What the executor asks of a session.
class TExecutableSession {
public:
    virtual ~TExecutableSession() = default;
    // Raises when the session chooses nothing to convert; nothing runs then.
    virtual void RequireSource() {}
    virtual int GetItemCount() = 0;
    // Configures the convert item for item i.
    virtual void ConfigOne(int i) = 0;
    virtual void AfterConvertOne(int i) { (void)i; }
    virtual std::string GetItemDisplayName() = 0;
    virtual std::string GetSourceName() = 0;
    virtual std::string GetDestName() = 0;
    // The source and destination tables of item i as the session plans them,
    // also when configuring the item failed.
    virtual void GetItemTables(int i, std::string& source, std::string& dest) {
        (void)i;
        source = GetSourceName();
        dest = GetDestName();
    }
    // "tables" for table sets.
    virtual std::string GetSetItemWord() { return "tables"; }
    virtual TConvertItem& ConvertItem() = 0;
    // Writes the session's options to the recent template and logs them
    // (graphical runs do this before they start).
    virtual void DumpRecent() {}
};

// What one item of a run came to, for a report a script reads.
struct TItemResult {
    std::string Source, Dest;
    std::string Status; // "Success", "Partly", "Failed"
    long long RowsRead = 0, RowsWritten = 0, RowsFailed = 0;
    std::vector<std::string> Warnings;
    double ElapsedMs = 0;
    std::string BadFile;                       // "" when no row went there
    std::string Message;                       // why it failed or stopped early
    std::optional<TVerifyResult> Verification; // verify=1: how the read-back compared
};

class TSessionExecutor : public TObject {
public:
    virtual void SetSession(TExecutableSession* session) { FSession = session; }
    virtual bool Execute() = 0;
    virtual void Stop() = 0;
    void SetOutputer(TOutputer* outputer) { FOutputer = outputer; }

protected:
    void OutputLine(const std::string& text);
    TExecutableSession* FSession = nullptr; // not owned
    TOutputer* FOutputer = nullptr;         // not owned
};

class TConvertSessionExecutor : public TSessionExecutor {
public:
    TConvertSessionExecutor();
    explicit TConvertSessionExecutor(const TClassArgs&) : TConvertSessionExecutor() {}
    ~TConvertSessionExecutor() override;

    void SetSession(TExecutableSession* session) override;
    // True when the run got through and every item succeeded.
    bool Execute() override;
    void Stop() override;
    void SetBatchOutputer(TBatchOutputer* outputer) { FBatchOutputer = outputer; }
    // A run started from a window: the session is dumped to the recent
    // template before it starts.
    void SetGuiRun(bool on) { FGuiRun = on; }
    // verify=1: each item's written rows are read back and compared; a
    // difference makes the item "Partly". A run option, never saved.
    void SetVerify(bool on) { FConverter->SetVerify(on); }

    TGridDataConverter& Converter() const { return *FConverter; }
    long long TotalRecords() const { return FTotalRecords; }
    int ItemCount() const { return FItemCount; }
    const std::vector<std::string>& FailedItems() const { return FFailed; }
    const std::vector<TItemResult>& Results() const { return FResults; }

protected:
    virtual void ExecuteItems();

private:
    void ItemFailed(const std::exception& e, const std::string& place);
    void UpdateBatchRow(const std::string& status);
    void RecordResult(const std::string& status, const std::string& message);
    // "Item on index: " + i + the source and destination tables, for an
    // item that failed before it had a display name.
    std::string IndexName(int i);
    // Lists item i as failed (or partly) unless it is listed already.
    void MarkFailed(int i, const std::string& name);

    std::unique_ptr<TGridDataConverter> FConverter;
    TBatchOutputer* FBatchOutputer = nullptr; // not owned
    int FItemCount = 0;
    bool FGuiRun = false;
    bool FStopping = false;
    long long FTotalRecords = 0;
    std::vector<std::string> FFailed;
    std::vector<int> FFailedIndexes; // the items of FFailed
    std::vector<TItemResult> FResults;
    double FItemStartTick = 0;
};

} // namespace velmora
