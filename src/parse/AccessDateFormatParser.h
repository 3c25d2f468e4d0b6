#pragma once
#include "parse/DateFormatParser.h"

namespace velmora {

// Date texts for the Access destination: hours spelled "hh", fraction digits "n".
class TAccessDateFormatParser : public TDateFormatParser {
public:
    TAccessDateFormatParser();

    void FillOwnFormats() override;
    void Rearrange() override;
    void PostProcess() override;
    std::string ConvertFormat(const std::string& format) const override;
};

} // namespace velmora
