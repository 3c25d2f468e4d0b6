/*
 * Keeps a chain of progress objects through gCurrent: each constructor remembers the current one
 * and its destructor restores it, so nested objects must end in reverse order of creation. SQLite
 * calls Handler every kSteps virtual-machine steps; it lets events through only on the creating
 * thread and returns nonzero after Stop, which makes SQLite abort the statement. Without a
 * connected connection FDb stays null, nothing is installed and Stop only sets the flag.
 */
#include "ui/StatementProgress.h"

#include "dac/DacConnection.h"

#include <QCoreApplication>
#include <sqlite3.h>

namespace velmora {

namespace {

TStatementProgress* gCurrent = nullptr;
constexpr int kSteps = 2000; // virtual-machine steps between two looks at the clock

} // namespace

TStatementProgress::TStatementProgress(TDacConnection* connection) : FOuter(gCurrent) {
    if (connection && connection->Connected()) FDb = connection->ProviderConnection()->Sqlite().Handle();
    if (FDb) sqlite3_progress_handler(FDb, kSteps, &TStatementProgress::Handler, this);
    FTick.start();
    gCurrent = this;
}

TStatementProgress::~TStatementProgress() {
    if (FDb) sqlite3_progress_handler(FDb, 0, nullptr, nullptr);
    gCurrent = FOuter;
}

TStatementProgress* TStatementProgress::Current() {
    return gCurrent;
}

void TStatementProgress::Stop() {
    FStopped = true;
    if (FDb) sqlite3_interrupt(FDb);
}

void TStatementProgress::Interrupt() {
    if (FDb) sqlite3_interrupt(FDb);
}

void TStatementProgress::Poll() {
    // After Stop no more events are let through; the 10 ms cap bounds how long one pass may hold
    // up the statement.
    if (!FStopped && FTick.elapsed() >= 20) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        FTick.restart();
    }
}

int TStatementProgress::Handler(void* self) {
    auto* p = static_cast<TStatementProgress*>(self);
    if (std::this_thread::get_id() == p->FOwner) p->Poll();
    return p->FStopped ? 1 : 0;
}

} // namespace velmora
