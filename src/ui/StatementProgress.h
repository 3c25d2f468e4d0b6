// Keeps the window alive while a statement runs: installs an SQLite progress
// handler on the connection that lets pending window events through at most
// every ~20 ms, and ends the statement when Stop is called (the statement
// then fails with SQLite's "interrupted").
//
//   TStatementProgress progress(connection);   // for the run's duration
//   query.Open();                              // a Stop click interrupts it
//
// A statement stepped on another thread (a run's reader thread) only looks
// at Stop there: events are let through on the thread that made the object.
#pragma once
#include <QElapsedTimer>

#include <atomic>
#include <thread>

struct sqlite3;

namespace velmora {

class TDacConnection;

class TStatementProgress {
public:
    explicit TStatementProgress(TDacConnection* connection);
    ~TStatementProgress();
    TStatementProgress(const TStatementProgress&) = delete;
    TStatementProgress& operator=(const TStatementProgress&) = delete;

    void Stop();
    // Ends the statements running now on the connection; later ones run.
    void Interrupt();
    // Lets pending events through when ~20 ms passed since the last time
    // (for loops that run many short statements).
    void Poll();
    bool Stopped() const { return FStopped; }
    // The run in progress on this thread, or null.
    static TStatementProgress* Current();

private:
    static int Handler(void* self);
    sqlite3* FDb = nullptr;
    TStatementProgress* FOuter = nullptr;
    QElapsedTimer FTick;
    std::thread::id FOwner = std::this_thread::get_id();
    std::atomic<bool> FStopped{false};
};

} // namespace velmora
