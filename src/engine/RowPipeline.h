#pragma once
// Reading ahead on a thread of its own: while the thread that owns the run
// writes a row, a reader thread reads the rows after it into batches. A few
// batches circulate between the two (a bounded queue), so memory stays the
// same however many rows the source has, and the rows come out in source
// order.
//
//   TRowPipeline p(reader);   // the reader open and on its first row
//   p.Start();
//   while (const TRowView* row = p.Next(poll)) { use(row->Value(i)); }
//   p.Stop();                 // also by the destructor
//
// A value that fails to read fails its row alone (TRowView::ReadFailure); a
// failure of the reader's HasNext or Next ends the rows and is raised by Next
// at its place in the order. The reader thread touches the reader only:
// events, counters, the writer and the bad-row file stay with the owner.
#include "engine/DataReader.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora {

// Rows read in one go: their values back to back in one buffer that keeps
// its capacity when the batch comes round again.
struct TRowBatch {
    struct TRow {
        int Index = 0;         // the reader's row index
        int Failure = -1;      // index into Failures when a value did not read
        int FailedColumn = -1; // the column of that value
        size_t FirstCell = 0;  // into Ends
    };
    std::vector<TRow> Rows;
    std::string Text;
    std::vector<size_t> Ends;           // end of each cell's text in Text
    std::vector<TSourceNumber> Numbers; // per cell, when the pipeline reads them
    std::vector<std::string> Failures;
    std::exception_ptr Error; // HasNext or Next failed after these rows
    bool Last = false;        // no rows follow
    void Clear();
};

// One row of a batch as the owner sees it.
class TRowView {
public:
    int Index() const { return Row().Index; }
    int Count() const { return FColumns; }
    std::string_view Value(int i) const {
        const size_t cell = Row().FirstCell + static_cast<size_t>(i);
        const size_t begin = cell == 0 ? 0 : FBatch->Ends[cell - 1];
        return std::string_view(FBatch->Text).substr(begin, FBatch->Ends[cell] - begin);
    }
    // The number behind the value (snNone when the pipeline reads text only).
    const TSourceNumber& Number(int i) const;
    // The reader's message when a value of the row failed to read, else null.
    const std::string* ReadFailure() const;
    // The column whose value failed to read, -1 when all did.
    int FailedColumn() const { return Row().FailedColumn; }

private:
    friend class TRowPipeline;
    const TRowBatch::TRow& Row() const { return FBatch->Rows[FRow]; }
    const TRowBatch* FBatch = nullptr;
    size_t FRow = 0;
    int FColumns = 0;
};

class TRowPipeline {
public:
    // With `numbers` the values come with the numbers behind them
    // (TDataReader::ReadValue). A batch ends at `batchRows` rows or once its
    // texts reach `batchBytes`; `batches` of them circulate.
    explicit TRowPipeline(TDataReader& reader, bool numbers = false, size_t batchRows = 256,
                          size_t batchBytes = 1 << 20, size_t batches = 4);
    ~TRowPipeline();
    TRowPipeline(const TRowPipeline&) = delete;
    TRowPipeline& operator=(const TRowPipeline&) = delete;

    void Start();
    // The next row; null when the source has no more rows or when `poll`
    // (called about every 20 ms while the reader is behind) returns false.
    // Raises the reader's failure once the rows before it are handed out.
    const TRowView* Next(const std::function<bool()>& poll);
    // Ends the reader thread (the rows it read ahead are given up) and waits
    // for it; afterwards the reader is only to be closed.
    void Stop();
    // The reader's row index after the last row handed out, as the reader
    // itself would tell it.
    int NextIndex() const { return FNextIndex; }

private:
    void Run();
    void Fill(TRowBatch& batch);
    TRowBatch* TakeFree();
    // Hands the drained batch back; at the last one raises the reader's failure.
    void Release();

    TDataReader& FReader;
    const int FColumns;
    const bool FNumbers;
    const size_t FBatchRows, FBatchBytes;
    std::vector<std::unique_ptr<TRowBatch>> FBatches;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TRowBatch*> FFree, FFull; // guarded by FLock
    bool FFinished = false;              // guarded by FLock
    std::atomic<bool> FStop{false};
    std::atomic<bool> FHungry{false}; // the owner waits: hand over a batch as soon as it has a row
    std::thread FThread;
    // The owner's side.
    TRowBatch* FCurrent = nullptr;
    TRowView FView;
    int FNextIndex = 0;
    bool FDone = false;
};

} // namespace velmora
