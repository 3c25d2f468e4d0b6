#include "engine/RowPipeline.h"

#include "engine/DataReader.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <utility>

namespace velmora {

namespace {

// Signals that ask the run to stop are taken by the thread that owns the
// run, which reads them between rows.
void KeepStopSignalsAway() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace

void TRowBatch::Clear() {
    Rows.clear();
    Text.clear();
    Ends.clear();
    Numbers.clear();
    Failures.clear();
    Error = nullptr;
    Last = false;
}

const TSourceNumber& TRowView::Number(int i) const {
    static const TSourceNumber none;
    const size_t cell = Row().FirstCell + static_cast<size_t>(i);
    return cell < FBatch->Numbers.size() ? FBatch->Numbers[cell] : none;
}

const std::string* TRowView::ReadFailure() const {
    const int f = Row().Failure;
    return f < 0 ? nullptr : &FBatch->Failures[static_cast<size_t>(f)];
}

TRowPipeline::TRowPipeline(TDataReader& reader, bool numbers, size_t batchRows, size_t batchBytes,
                           size_t batches)
    : FReader(reader), FColumns(reader.GetFieldCount()), FNumbers(numbers),
      FBatchRows(batchRows ? batchRows : 1), FBatchBytes(batchBytes) {
    // Two at least: one filled while the other is drained.
    for (size_t i = 0; i < std::max<size_t>(batches, 2); ++i) {
        FBatches.push_back(std::make_unique<TRowBatch>());
        FFree.push_back(FBatches.back().get());
    }
    FView.FColumns = FColumns;
}

TRowPipeline::~TRowPipeline() {
    Stop();
}

void TRowPipeline::Start() {
    FNextIndex = FReader.GetRowIndex();
    FStop = false;
    FDone = false;
    FFinished = false;
    FThread = std::thread([this] { Run(); });
}

void TRowPipeline::Stop() {
    FStop = true;
    FChanged.notify_all();
    if (!FThread.joinable()) return;
    {
        // A reader deep in one long step (a filter that passes few rows) is
        // asked to give it up, so that a Stop is not kept waiting.
        std::unique_lock lock(FLock);
        if (!FChanged.wait_for(lock, std::chrono::milliseconds(50), [this] { return FFinished; }))
            FReader.Interrupt();
    }
    FThread.join();
}

TRowBatch* TRowPipeline::TakeFree() {
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [this] { return FStop || !FFree.empty(); });
    if (FStop) return nullptr;
    TRowBatch* b = FFree.front();
    FFree.pop_front();
    return b;
}

void TRowPipeline::Run() {
    KeepStopSignalsAway();
    for (;;) {
        TRowBatch* b = TakeFree();
        if (!b) break;
        b->Clear();
        // A batch that once took a huge value lets its buffer go.
        if (b->Text.capacity() > 4 * FBatchBytes) b->Text.shrink_to_fit();
        Fill(*b);
        const bool last = b->Last;
        {
            std::lock_guard lock(FLock);
            FFull.push_back(b);
            FHungry = false;
        }
        FChanged.notify_all();
        if (last) break;
    }
    {
        std::lock_guard lock(FLock);
        FFinished = true;
    }
    FChanged.notify_all();
}

void TRowPipeline::Fill(TRowBatch& b) {
    try {
        while (b.Rows.size() < FBatchRows && b.Text.size() < FBatchBytes) {
            if (FStop || !FReader.HasNext()) {
                b.Last = true;
                return;
            }
            TRowBatch::TRow row;
            row.Index = FReader.GetRowIndex();
            row.FirstCell = b.Ends.size();
            for (int i = 0; i < FColumns; ++i) {
                try {
                    if (FNumbers)
                        FReader.ReadValue(i, b.Text, b.Numbers.emplace_back());
                    else
                        FReader.AppendFilteredValue(i, b.Text);
                } catch (const std::exception& e) {
                    row.Failure = static_cast<int>(b.Failures.size());
                    row.FailedColumn = i;
                    b.Failures.emplace_back(e.what());
                    break;
                }
                b.Ends.push_back(b.Text.size());
            }
            // The values after a failed one stay empty.
            b.Ends.resize(row.FirstCell + static_cast<size_t>(FColumns), b.Text.size());
            if (FNumbers) b.Numbers.resize(b.Ends.size());
            b.Rows.push_back(row);
            FReader.Next();
            // The owner waits for rows: a slow source hands over what it has.
            if (FHungry.load(std::memory_order_relaxed)) return;
        }
    } catch (...) {
        b.Error = std::current_exception();
        b.Last = true;
    }
}

void TRowPipeline::Release() {
    TRowBatch* done = std::exchange(FCurrent, nullptr);
    const bool last = done->Last;
    std::exception_ptr error = done->Error;
    {
        std::lock_guard lock(FLock);
        FFree.push_back(done);
    }
    FChanged.notify_all();
    if (last) {
        FDone = true;
        if (error) std::rethrow_exception(error);
    }
}

const TRowView* TRowPipeline::Next(const std::function<bool()>& poll) {
    for (;;) {
        if (FCurrent && ++FView.FRow < FCurrent->Rows.size()) break;
        // The batch is drained: back to the reader.
        if (FCurrent) Release();
        if (FDone) return nullptr;
        {
            std::unique_lock lock(FLock);
            if (FFull.empty()) FHungry = true;
            while (FFull.empty()) {
                if (FChanged.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout &&
                    FFull.empty()) {
                    lock.unlock();
                    if (poll && !poll()) return nullptr;
                    lock.lock();
                }
            }
            FCurrent = FFull.front();
            FFull.pop_front();
        }
        FView.FBatch = FCurrent;
        FView.FRow = 0;
        if (!FCurrent->Rows.empty()) break;
        Release(); // an empty batch only ends the rows
    }
    FNextIndex = FView.Index() + 1;
    return &FView;
}

} // namespace velmora
