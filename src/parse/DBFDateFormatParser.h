#pragma once
#include "parse/DateFormatParser.h"

namespace velmora {

// Date texts for the DBF destination: hours spelled "hh", fraction digits "n".
class TDBFDateFormatParser : public TDateFormatParser {
public:
    TDBFDateFormatParser();

    void FillOwnFormats() override;
    void Rearrange() override;
    void PostProcess() override;
    std::string ConvertFormat(const std::string& format) const override;
};

} // namespace velmora
