/*
 * Connects the DBF destination to the shared date format parser. Each override calls the base
 * class's database variant, passing false where the Access parser passes true.
 */
#include "parse/DBFDateFormatParser.h"

namespace velmora {

TDBFDateFormatParser::TDBFDateFormatParser() : TDateFormatParser(TNoInit{}) {
    Initialize();
}

void TDBFDateFormatParser::FillOwnFormats() {
    FillOwnFormatsForDatabase(false);
}

void TDBFDateFormatParser::Rearrange() {
    RearrangeForDatabase(false);
}

void TDBFDateFormatParser::PostProcess() {
    PostProcessForDatabase();
}

std::string TDBFDateFormatParser::ConvertFormat(const std::string& format) const {
    return ConvertFormatForDatabase(format);
}

} // namespace velmora
