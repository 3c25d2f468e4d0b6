#pragma once
#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TRegex;

// Sample rows of a source: one list of texts per row, one text per column.
using TSampleRows = std::vector<std::vector<std::string>>;

inline constexpr const char* CannotDetectFormat = "Cannot Detect";
inline constexpr const char* ExcelTimeFormat = "Excel Time";
inline constexpr const char* ExcelDateFormat = "Excel Date";
inline constexpr const char* ExcelDateTimeFormat = "Excel DateTime";
inline constexpr const char* ISODateFormat = "ISODate";

// One detector entry: the expression tried and the format it names.
struct TDateFormatEntry {
    std::string Expression;
    std::string FormatName;
    const TRegex* Regex = nullptr; // shared, compiled once per process
    // Cheap pre-checks: texts shorter than MinLength, or starting with a byte
    // outside FirstBytes, cannot match.
    size_t MinLength = 0;
    std::bitset<256> FirstBytes;
};

// Tells which of a fixed, ordered list of date and time spellings a text is
// written in. The first expression that matches the trimmed, upper-cased text
// wins, so the order of the list settles every ambiguity.
class TDateFormatDetector {
public:
    TDateFormatDetector();

    // The format name, or "Cannot Detect".
    std::string Detect(std::string_view text) const;
    // Index of the matching entry, or -1.
    int DetectIndex(std::string_view text) const;

    const std::vector<TDateFormatEntry>& Entries() const { return *FEntries; }

    // The expression that the token rules give for a format name; `compact`
    // asks for the two-digit month and day pieces.
    static std::string BuildExpression(const std::string& format, bool compact);

private:
    const std::vector<TDateFormatEntry>* FEntries;
};

} // namespace velmora
