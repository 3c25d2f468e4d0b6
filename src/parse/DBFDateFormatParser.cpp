#include "parse/DBFDateFormatParser.h"

namespace velmora {

namespace {

const char* const DBFOwnFormats[] = {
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
};

} // namespace

TDBFDateFormatParser::TDBFDateFormatParser() : TDateFormatParser(TNoInit{}) {
    Initialize();
}

void TDBFDateFormatParser::FillOwnFormats() {
    FOwnFormats.assign(std::begin(DBFOwnFormats), std::end(DBFOwnFormats));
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
