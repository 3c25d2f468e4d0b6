#include "parse/AccessDateFormatParser.h"

namespace velmora {

TAccessDateFormatParser::TAccessDateFormatParser() : TDateFormatParser(TNoInit{}) {
    Initialize();
}

void TAccessDateFormatParser::FillOwnFormats() {
    FillOwnFormatsForDatabase(true);
}

// Access keeps the time zone of the year-last spelling and also takes the
// underscore and "dd/mon/yyyy:" spellings apart.
void TAccessDateFormatParser::Rearrange() {
    RearrangeForDatabase(true);
}

void TAccessDateFormatParser::PostProcess() {
    PostProcessForDatabase();
}

std::string TAccessDateFormatParser::ConvertFormat(const std::string& format) const {
    return ConvertFormatForDatabase(format);
}

} // namespace velmora
