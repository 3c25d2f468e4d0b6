/*
 * Registers the DBF data-access provider under the name "DBF", and its type under a qualified name
 * for runtime lookup.
 */
#include "dbf/DBFClassInit.h"

#include "app/core/RttiUtil.h"
#include "dbf/DBFDacProvider.h"

namespace velmora {

void RegisterDBFProvider() {
    TDacProviders::Register<TDBFDacProvider>("DBF");
    TRttiUtil::RegisterType<TDBFDacProvider>("DBFDacProvider.TDBFDacProvider");
}

} // namespace velmora
