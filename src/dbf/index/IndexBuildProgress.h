#pragma once
// Lets a caller keep a window alive, and stop, while index keys are built
// outside any row loop: a bulk load's tags built as its table closes, and
// REINDEX. The build calls its thread's hook every few thousand keys; a hook
// that returns false ends the build with EStopped "Index build stopped", and
// the table goes on without its index (flag down, REINDEX builds it again).
//
//   TIndexBuildProgressScope scope([&] { pumpEvents(); return !stopAsked; });
//   table->Close();       // builds the deferred tags; may end stopped
#include <functional>

namespace velmora {

using TIndexBuildHook = std::function<bool()>;

// Installs a hook on this thread for the scope's lifetime; the previous hook
// comes back when it ends.
class TIndexBuildProgressScope {
public:
    explicit TIndexBuildProgressScope(TIndexBuildHook hook);
    ~TIndexBuildProgressScope();
    TIndexBuildProgressScope(const TIndexBuildProgressScope&) = delete;
    TIndexBuildProgressScope& operator=(const TIndexBuildProgressScope&) = delete;

private:
    TIndexBuildHook FPrevious;
};

// Keys between two calls of the hook.
constexpr unsigned kIndexBuildTickKeys = 4096;

// Counts keys (or records, or sorting steps) of a build; every
// kIndexBuildTickKeys of them it asks the hook, and throws when it says stop.
void IndexBuildTick(unsigned keys = 1);

} // namespace velmora
