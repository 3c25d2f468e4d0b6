#pragma once
// The value encodings of session files, shared by every option class:
//
//   EncodeLineBreaks("a\r\nb")            -> "a{<br>}b"   (CR LF, LF and CR alike)
//   FormatDelimitedList({"a", "b c"})     -> a,"b c"
//   ParseDelimitedList("a b,\"c d\"")     -> {"a", "b", "c d"}
//   ParseMapBool("-1") / FormatMapBool    -> booleans inside map strings
//   ParseSessionInt("12")                 -> 12; raises for anything else
//
// Parse failures raise with the platform's conversion texts
// ("'x' is not a valid integer value", "'x' is not a valid boolean value").
#include <string>
#include <vector>

namespace velmora {

// Every line break (CR LF, a bare LF, a bare CR) becomes "{<br>}".
std::string EncodeLineBreaks(const std::string& text);
// Every "{<br>}" becomes CR LF.
std::string DecodeLineBreaks(const std::string& text);

// Names joined by ","; a name holding a blank, comma, double quote or control
// character (or an empty one) is enclosed in double quotes, inner quotes doubled.
std::string FormatDelimitedList(const std::vector<std::string>& names);
// The reverse: blanks and commas both separate unquoted names (only commas
// when `blanksSeparate` is false; unquoted names are then trimmed); a quoted
// name keeps its blanks and commas, doubled quotes become one.
std::vector<std::string> ParseDelimitedList(const std::string& text, bool blanksSeparate = true);

// "-1" / "0".
std::string FormatMapBool(bool value);
// "-1", "0", any other integer (non-zero is true), "True" and "False" (any
// case); anything else, the empty text included, raises.
bool ParseMapBool(const std::string& text);

// A decimal integer (optional sign); anything else raises.
long long ParseSessionInt(const std::string& text);

// "#" stands for ";" in map strings that hold no ";" at all.
std::string NormalizeMapSeparators(const std::string& text);

// Splits at `separator`, keeping empty pieces; an empty text gives no piece.
std::vector<std::string> SplitKeepEmpty(const std::string& text, char separator);
std::string JoinTexts(const std::vector<std::string>& parts, const std::string& separator);

} // namespace velmora
