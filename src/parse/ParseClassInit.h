#pragma once

namespace velmora {

// Makes the date format parsers constructible by name for the factories:
// "UAccessDateFormatParser.TAccessDateFormatParser" and
// "UDBFDateFormatParser.TDBFDateFormatParser".
void RegisterParseClasses();

} // namespace velmora
