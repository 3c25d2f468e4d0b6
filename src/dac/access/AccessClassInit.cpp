/*
 * Registers TAccessDacProvider in two registries: under its provider name and under its qualified
 * class name.
 */
#include "dac/access/AccessClassInit.h"

#include "core/RttiUtil.h"
#include "dac/access/AccessDacProvider.h"

namespace velmora {

void RegisterAccessProvider() {
    TDacProviders::Register<TAccessDacProvider>("Access");
    TRttiUtil::RegisterType<TAccessDacProvider>("AccessDacProvider.TAccessDacProvider");
}

} // namespace velmora
