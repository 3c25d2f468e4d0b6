/*
 * Adds typed integer and boolean access to the profile-file interface, built only on its virtual
 * ReadString and WriteString, so any file-backed implementation stores these values as decimal
 * text. Booleans are written as "1"/"0" and read back through ReadInteger.
 */
#include "db/CustomIniFile.h"

#include "core/TextUtils.h"

#include <charconv>

namespace velmora {

long long TCustomIniFile::ReadInteger(const std::string& section, const std::string& key,
                                      long long def) const {
    // Whitespace is trimmed first. An empty value, a non-number, a value too large for long long,
    // or trailing characters such as "12abc" all give def. So " 42 " reads as 42, but "4 2" gives
    // def.
    std::string text = Trim(ReadString(section, key, ""));
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return def;
    return v;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
    WriteString(section, key, std::to_string(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    std::string text = Trim(ReadString(section, key, ""));
    if (SameText(text, "true")) return true;
    if (SameText(text, "false")) return false;
    // When the text is neither word, integer parsing decides: "2" is true, "0" is false, and "yes"
    // falls back to def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

} // namespace velmora
