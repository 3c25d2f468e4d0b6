#pragma once
// Value helpers shared by the SQL functions of the "Access" provider:
// argument access, results, text as code points, case folding, date serials
// and exact decimals.
//
//   double serial;
//   if (accsql::SerialOf(argv[0], serial)) accsql::ResultDate(ctx, serial + 1);
//   accsql::TDecimal d; if (accsql::DecimalOf(argv[0], d)) ...
#include "dac/access/MdbValueDecoder.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace velmora::accsql {

bool IsNull(sqlite3_value* v);
std::string Text(sqlite3_value* v);
void ResultText(sqlite3_context* ctx, const std::string& s);
// A whole number as an integer, else a double.
void ResultNumber(sqlite3_context* ctx, double d);
// The value as a number: numbers as they are, numeric text read, dates as day serials.
bool NumberOf(sqlite3_value* v, double& d);
double Number(sqlite3_value* v); // 0 when no number

// UTF-8 <-> code points, so that lengths and positions count characters.
std::u32string Decode(const std::string& s);
std::string Encode(const std::u32string& s);
// Case mapping through the C library's Unicode tables.
std::u32string MapCase(std::u32string s, bool upper);
// Text folded for comparison without regard to case (Latin, Greek, Cyrillic, ...).
std::string FoldCase(const std::string& s);

// Date values travel as "yyyy-mm-dd hh:nn:ss" text.
bool LooksLikeDate(sqlite3_value* v);
// Day serial (days since 1899-12-30) of date text or of a number.
bool SerialOf(sqlite3_value* v, double& serial);
bool PartsOf(sqlite3_value* v, mdbdecode::TDateParts& p);
void ResultDate(sqlite3_context* ctx, double serial);
// A date as Format writes it: "General Date", "Short Date", ... or a pattern
// such as "yyyy-mm-dd hh:nn".
std::string FormatDate(double serial, const std::string& format);
// A value as & and + join it: dates in the general date format, the rest as text.
std::string JoinText(sqlite3_value* v);

// An exact decimal: Mantissa / 10^Scale. Doubles enter as their shortest
// text, so 0.1 is exactly one tenth; arithmetic then carries no binary error.
struct TDecimal {
    __int128 Mantissa = 0;
    int Scale = 0;
};
bool DecimalOf(sqlite3_value* v, TDecimal& out);
bool DecimalFromDouble(double d, TDecimal& out);
bool DecimalFromText(const std::string& s, TDecimal& out);
bool DecimalAdd(const TDecimal& a, const TDecimal& b, TDecimal& out); // false on overflow
bool DecimalMul(const TDecimal& a, const TDecimal& b, TDecimal& out);
// Rounds to `digits` decimals, halves to the even neighbour.
TDecimal DecimalRound(const TDecimal& a, int digits);
std::string DecimalText(const TDecimal& a);
// An integer when it is whole and fits, else the nearest double.
void ResultDecimal(sqlite3_context* ctx, const TDecimal& a);

// Booleans made by True, False and comparisons carry this subtype, so that
// CStr and Format can write them as Access does.
constexpr unsigned kBooleanSubtype = 'B';

// Registration of the function groups (one per source file).
void RegisterFormatFunctions(sqlite3* db);   // Format, CStr
void RegisterOperatorFunctions(sqlite3* db); // + - * /, Sum, Avg, Round, LIKE, text collation
void RegisterDateFunctions(sqlite3* db);     // DateAdd, DateDiff, DatePart, Weekday

} // namespace velmora::accsql
