/*
 * Reads the two session values that steer a run, a row count and a load type, and raises with the
 * key named when the value is unusable. Both readers trim the raw text and share IsWholeNumber as
 * the first gate, so a value that is no number is caught before any conversion runs. ReadLoadType
 * matches a name before it tries a number, so a name wins whichever numbering is passed in.
 */
#include "session/SessionValues.h"

#include "core/TextUtils.h"
#include "platform/Exception.h"

#include <charconv>

namespace velmora {

namespace {

// A decimal number with an optional minus sign and nothing else.
bool IsWholeNumber(const std::string& text) {
    // Skips a leading minus; an empty text or a lone "-" leaves i at the end and is refused by the
    // next line.
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

} // namespace

long long ReadRowCount(const TSessionKeys& keys, const std::string& key) {
    const std::string text = Trim(keys.Read(key));
    // Text that is no number reads as 0, as it always has.
    if (!IsWholeNumber(text)) return 0;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "-5" passes IsWholeNumber but is refused here as below 0; a value too large for long long
    // makes from_chars report out of range and is refused the same way.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > kMaxRowCount)
        throw Exception("The session value " + key + "=" + text +
                        " is out of range: use a whole number from 0 to " + std::to_string(kMaxRowCount));
    return value;
}

const std::vector<std::string>& TableLoadTypeNumbers() {
    static const std::vector<std::string> names = {"Append", "Replace", "Update", "Upsert"};
    return names;
}

const std::vector<std::string>& BatchLoadTypeNumbers() {
    static const std::vector<std::string> names = {"Replace", "Append"};
    return names;
}

std::string ReadLoadType(const TSessionKeys& keys, const std::vector<std::string>& numbers) {
    const std::string text = Trim(keys.Read("LoadType"));
    if (text.empty()) return {};
    // Names are always checked against the table list, whichever numbering is passed, and are
    // returned as spelled there ("replace" gives "Replace").
    for (const std::string& name : TableLoadTypeNumbers())
        if (SameText(text, name)) return name;
    // The length limit keeps std::stoi in range. "1" gives "Replace" with TableLoadTypeNumbers and
    // "Append" with BatchLoadTypeNumbers; "-1" and "7" fall through to the error.
    if (IsWholeNumber(text) && text.size() < 4) {
        int number = std::stoi(text);
        if (number >= 0 && number < static_cast<int>(numbers.size()))
            return numbers[static_cast<size_t>(number)];
    }
    std::string numbered;
    // Builds the numbering hint of the message, e.g. "0 Replace, 1 Append" for the batch list.
    for (size_t i = 0; i < numbers.size(); ++i)
        numbered += (i ? ", " : "") + std::to_string(i) + " " + numbers[i];
    throw Exception("The session value LoadType=" + text +
                    " is not a load type: use Append, Replace, Update or Upsert (or " + numbered + ")");
}

} // namespace velmora
