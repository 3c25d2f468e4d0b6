/*
 * Registers the engine's database reader and writers, session executor and log outputer with
 * TRttiUtil, each under a name built by SessionClassName or DBClassName.
 */
#include "engine/EngineClassInit.h"

#include "core/DBNames.h"
#include "core/RttiUtil.h"
#include "engine/DacDBReader.h"
#include "engine/DacDBWriter.h"
#include "engine/Outputer.h"
#include "engine/SessionExecutor.h"

namespace velmora {

void RegisterEngineClasses() {
    TRttiUtil::RegisterType<TDacDBReader>(SessionClassName("DacDBReader"));
    TRttiUtil::RegisterType<TDacDBWriter>(SessionClassName("DacDBWriter"));
    // The DBF and Access writers get database-qualified names while sharing TDacDBWriter's
    // behaviour unchanged.
    TRttiUtil::RegisterType<TDBFWriter>(DBClassName("DBF", "Writer"));
    TRttiUtil::RegisterType<TAccessWriter>(DBClassName("Access", "Writer"));
    TRttiUtil::RegisterType<TConvertSessionExecutor>(SessionClassName("ConvertSessionExecutor"));
    TRttiUtil::RegisterType<TLogConvertOutputer>(SessionClassName("LogConvertOutputer"));
}

} // namespace velmora
