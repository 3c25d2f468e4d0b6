#pragma once
#include <string>
#include <string_view>

namespace velmora {

// Spellings of numeric text; nfUndefined is the caller's "not decided yet".
enum class TNumberFormat {
    nfUndefined,
    nfNethedland,
    nfBoolean,
    nfHex,
    nfDollar,
    nfNumberInt,
    nfNumberLong,
    nfNormal
};
using enum TNumberFormat;

// Recognises how a numeric text is spelled and rewrites it as plain number
// text: the canonical form (decimal point, for statement text) or, for the
// target "DB", the locale's form (for bound parameters).
class TNumberFormatParser {
public:
    // Uses the locale's decimal separator, read once per process.
    TNumberFormatParser();
    explicit TNumberFormatParser(char decimalSeparator);

    char DecimalSeparator() const { return FDecimalSeparator; }

    TNumberFormat Classify(std::string_view text) const;
    // Raises EParseError for a hexadecimal text beyond 64 bits.
    std::string Convert(std::string_view text, TNumberFormat kind, std::string_view target) const;

private:
    char FDecimalSeparator;
};

} // namespace velmora
