/*
 * Keeps the signal number of the first stop request in one process-wide lock-free atomic, which
 * the run polls. It stays until ClearInterrupt sets it back to 0.
 */
#include "engine/RunInterrupt.h"

#include <atomic>

namespace velmora {

namespace {

std::atomic<int> gSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

} // namespace

void RequestInterrupt(int signal) {
    int none = 0;
    // Only replaces 0, so later signals do not overwrite the first one.
    gSignal.compare_exchange_strong(none, signal);
}

int InterruptSignal() {
    return gSignal.load();
}

void ClearInterrupt() {
    gSignal.store(0);
}

} // namespace velmora
