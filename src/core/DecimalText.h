// Shortest decimal text of a double without the general search, for the
// common case of a value that came from a short decimal (prices, amounts):
//   char buf[24]; int significant;
//   int n = ShortDecimalText(v, buf, significant); // 0: use std::to_chars
#pragma once

namespace velmora {

// When v is the double nearest to a decimal m / 10^k of at most 15 significant
// digits, that decimal is the shortest text reading back as v (two such
// decimals never share a double), which is what std::to_chars gives in fixed
// form. Writes it to `out` (24 bytes) and returns its length with its count
// of significant digits (trailing zeros of an integer not counted), or 0 when
// v is not such a value or |v| lies outside [1e-5, 1e15).
int ShortDecimalText(double v, char* out, int& significant);

} // namespace velmora
