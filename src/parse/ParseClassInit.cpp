/*
 * Registers both date format parsers under the qualified names that the factories use to construct
 * them by name.
 */
#include "parse/ParseClassInit.h"

#include "core/RttiUtil.h"
#include "parse/AccessDateFormatParser.h"
#include "parse/DBFDateFormatParser.h"

namespace velmora {

void RegisterParseClasses() {
    TRttiUtil::RegisterType<TAccessDateFormatParser>("UAccessDateFormatParser.TAccessDateFormatParser");
    TRttiUtil::RegisterType<TDBFDateFormatParser>("UDBFDateFormatParser.TDBFDateFormatParser");
}

} // namespace velmora
