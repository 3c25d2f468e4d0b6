/*
 * Byte-wise ASCII case and blank helpers; ContainsText compares lowered copies, while StartsText
 * and EndsText compare equal-length slices with SameText.
 */
#include "platform/StringUtil.h"

#include <algorithm>
#include <strings.h>

namespace velmora {

std::string LowerCase(std::string s) {
    // The unsigned char parameter keeps bytes above 0x7F from reaching tolower as negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string UpperCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

static bool IsBlank(unsigned char c) {
    // Every byte up to 0x20 counts, so tabs and line ends are blanks but bytes of 0x80 and above
    // never are.
    return c <= ' ';
}

std::string TrimLeft(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1]))
        --e;
    return s.substr(0, e);
}

std::string Trim(const std::string& s) {
    return TrimLeft(TrimRight(s));
}

bool SameText(std::string_view a, std::string_view b) {
    // Lengths are compared first, so strncasecmp only runs over views of equal size.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool ContainsText(const std::string& s, const std::string& sub) {
    // An empty sub is found in any text.
    return LowerCase(s).find(LowerCase(sub)) != std::string::npos;
}

bool StartsText(std::string_view prefix, std::string_view s) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

} // namespace velmora
