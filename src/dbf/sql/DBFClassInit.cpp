/*
 * Registers TDBFDacProvider under the provider name "DBF" and under its class name.
 */
#include "dbf/sql/DBFClassInit.h"

#include "core/RttiUtil.h"
#include "dbf/sql/DBFDacProvider.h"

namespace velmora {

void RegisterDBFProvider() {
    TDacProviders::Register<TDBFDacProvider>("DBF");
    TRttiUtil::RegisterType<TDBFDacProvider>("DBFDacProvider.TDBFDacProvider");
}

} // namespace velmora
