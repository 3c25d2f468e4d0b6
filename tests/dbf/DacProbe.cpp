// Compiled with velmora_dbf's include settings: the data-access header below
// must not be reachable from there, so building this file fails.
#include "dac/DacTypes.h"

int DacProbeUse() {
    return static_cast<int>(sizeof(velmora::TDacValue));
}
