#pragma once
// The small text helpers every layer uses: ASCII letter case, blanks around
// text, and comparisons that ignore case. Byte text; letters outside ASCII
// are left alone.
//
//   if (SameText(Trim(line), "[dbf]")) ...
//   std::string key = LowerCase(name);
//
// Blanks are the bytes up to and including the space (tabs, line ends and the
// other control characters). core/TextUtils.h includes this header and adds
// the helpers that cut, split and quote text.
#include <string>
#include <string_view>

namespace velmora {

std::string LowerCase(std::string s);
std::string UpperCase(std::string s);
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
bool SameText(std::string_view a, std::string_view b);
bool ContainsText(const std::string& s, const std::string& sub); // ignores case
bool StartsText(std::string_view prefix, std::string_view s);    // ignores case
bool EndsText(std::string_view suffix, std::string_view s);      // ignores case

} // namespace velmora
