/*
 * One shared set of published pointers, created on first call.
 */
#include "app/AppGlobals.h"

namespace velmora {

TAppGlobals& AppGlobals() {
    static TAppGlobals globals;
    return globals;
}

} // namespace velmora
