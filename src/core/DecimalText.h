// Decimal number text without a detour through binary floating point.
//
// Shortest decimal text of a double without the general search, for the
// common case of a value that came from a short decimal (prices, amounts):
//   char buf[24]; int significant;
//   int n = ShortDecimalText(v, buf, significant); // 0: use std::to_chars
//
// Fixed-point text for a number field of a given width and decimals, rounded
// digit by digit (half away from zero, as xBase rounds):
//   std::string out;
//   FixedPointText("922337203685477.5807", 20, 4, out); // fpExact, the same digits
//   FixedPointText("1.27413e-10", 20, 6, out);          // fpRounded, "0"
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// When v is the double nearest to a decimal m / 10^k of at most 15 significant
// digits, that decimal is the shortest text reading back as v (two such
// decimals never share a double), which is what std::to_chars gives in fixed
// form. Writes it to `out` (24 bytes) and returns its length with its count
// of significant digits (trailing zeros of an integer not counted), or 0 when
// v is not such a value or |v| lies outside [1e-5, 1e15).
int ShortDecimalText(double v, char* out, int& significant);

// The shortest text that reads back as v (fixed form where the fast path
// finds one, else std::to_chars' shortest form, which may carry an exponent).
// v must be finite.
std::string ShortestDoubleText(double v);

enum TFixedPoint {
    fpExact,      // every digit kept
    fpRounded,    // fraction digits beyond the field's decimals (or width) rounded away
    fpTooWide,    // the integer digits (and sign) need more than the width
    fpNotANumber, // not [+-]digits[.digits][e[+-]digits]
};

// `number` as fixed-point text of at most `width` characters with at most
// `decimals` fraction digits: no exponent, no leading zeros, no trailing
// fraction zeros (12.50 gives "12.5"), "0" for any zero. When the integer part
// leaves too little room for the decimals, fewer are kept. `out` holds the
// text for fpExact and fpRounded; `keptDecimals` (optional) the fraction
// digits the rounding kept.
TFixedPoint FixedPointText(std::string_view number, int width, int decimals, std::string& out,
                           int* keptDecimals = nullptr);

} // namespace velmora
