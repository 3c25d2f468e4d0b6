/*
 * Keeps one progress hook and one key count per thread; scopes swap hooks in and out like a stack,
 * and each tick adds keys and asks the hook once 4096 accumulate.
 */
#include "dbf/index/IndexBuildProgress.h"

#include "platform/Exception.h"

namespace velmora {

namespace {

thread_local TIndexBuildHook gHook;
thread_local unsigned gKeys = 0;

} // namespace

TIndexBuildProgressScope::TIndexBuildProgressScope(TIndexBuildHook hook) : FPrevious(std::move(gHook)) {
    gHook = std::move(hook);
}

TIndexBuildProgressScope::~TIndexBuildProgressScope() {
    gHook = std::move(FPrevious);
}

void IndexBuildTick(unsigned keys) {
    gKeys += keys;
    if (gKeys < kIndexBuildTickKeys) return;
    gKeys = 0;
    if (gHook && !gHook()) throw EStopped("Index build stopped");
}

} // namespace velmora
