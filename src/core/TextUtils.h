#pragma once
// Cutting, splitting, quoting and replacing text. Case, blanks and the
// case-blind comparisons come from platform/StringUtil.h, included here.
#include "platform/StringUtil.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Text before / after the first occurrence of `sub`; "" when it does not occur.
std::string TextBefore(const std::string& s, const std::string& sub);
std::string TextAfter(const std::string& s, const std::string& sub);
std::string TextBetween(const std::string& s, const std::string& a, const std::string& b);
std::string RightChars(const std::string& s, size_t n);
std::string DropRight(const std::string& s, size_t n);
std::string StripTrailingChar(const std::string& s, char c);
// Clears `list`, trims `s` and adds the pieces between the one-character
// separators, the last piece included.
void SplitText(const std::string& s, char separator, std::vector<std::string>& list);
// Removes the quote `q` around `s`; doubled inner quotes become single, a lone
// leading or trailing quote is dropped.
std::string Dequote(const std::string& s, char q);
std::string BytesToHex(std::string_view bytes);

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to);
// Digits of number text from its first non-zero digit on ("0012.50" has 4):
// more than 15 cannot pass through a double unchanged.
int SignificantDigits(std::string_view number);

} // namespace velmora
