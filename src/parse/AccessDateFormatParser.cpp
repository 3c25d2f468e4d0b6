#include "parse/AccessDateFormatParser.h"

namespace velmora {

namespace {

const char* const AccessOwnFormats[] = {
    "yyyy.mm.dd",
    "dd.mm.yyyy",
    "yyyymmdd",
    "yyyymm",
    "yymmdd",
    "dd/mm/yy",
    "dd.mm.yy",
    "dd-mm-yy",
    "yy.mm.dd",
    "yy/mm/dd",
    "dd mon yy",
    "mon dd, yy",
    "yyyy-mm-ddThh24:mi:ss.fff",
    "mm.dd.yyyy hh24.mi.ss",
    "dd.mm.yyyy hh24:mi:ss",
    "yyyy_mm_dd_hh24:mi:ss",
    "yyyy_mm_dd hh24:mi:ss",
    "yyyy_mm_dd hh24_mi_ss",
    "yyyymmdd hh24:mi:ss",
    "yyyy-mm-dd-hh24.mi.ss.ffffff",
    "yyyy-mm-dd hh24.mi.ss.ff",
    "yyyy.mm.dd hh24:mi:ss.fff",
    "yyyymmddhh24miss",
    "dd.mm.yyyy.",
    "dd.mm.yyyy. hh24:mi:ss",
    "yyyy:mm:dd",
    "yyyy:mm:dd hh24:mi:ss",
    "yyyy:mm:dd hh24:mi:ssTZR",
    "dy mon dd hh24:mi:ss TZR yyyy",
    "dd/mon/yyyy:hh24:mi:ss TZR",
};

} // namespace

TAccessDateFormatParser::TAccessDateFormatParser() : TDateFormatParser(TNoInit{}) {
    Initialize();
}

void TAccessDateFormatParser::FillOwnFormats() {
    FOwnFormats.assign(std::begin(AccessOwnFormats), std::end(AccessOwnFormats));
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
