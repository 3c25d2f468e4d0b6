#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The unit of exchange between the DBF engine and its callers: one column
// value. Values handed in use the kinds 0-4; values read back from a table
// also use the richer kinds 5-8 so that dates, logicals and currency keep
// their meaning. Every kind may also be written.
enum : uint8_t {
    vtNull = 0,     // no value (SQL NULL)
    vtInteger = 1,  // IntValue
    vtFloat = 2,    // FloatValue
    vtText = 3,     // Text, UTF-8
    vtBlob = 4,     // Text holds the raw bytes
    vtBoolean = 5,  // IntValue 0 or 1
    vtDate = 6,     // FloatValue: days since 30 December 1899 (whole days)
    vtDateTime = 7, // FloatValue: days since 30 December 1899 plus the fraction of the day
    vtCurrency = 8, // IntValue: value x 10000
};

struct TVirtualValue {
    uint8_t ValueType = vtNull;
    int64_t IntValue = 0;
    double FloatValue = 0;
    std::string Text;

    static TVirtualValue Null() { return {}; }
    static TVirtualValue Integer(int64_t v) { return {vtInteger, v, 0, {}}; }
    static TVirtualValue Float(double v) { return {vtFloat, 0, v, {}}; }
    static TVirtualValue FromText(std::string v) { return {vtText, 0, 0, std::move(v)}; }
    static TVirtualValue Blob(std::string bytes) { return {vtBlob, 0, 0, std::move(bytes)}; }
    static TVirtualValue Boolean(bool v) { return {vtBoolean, v ? 1 : 0, 0, {}}; }
    static TVirtualValue Date(double days) { return {vtDate, 0, days, {}}; }
    static TVirtualValue DateTime(double days) { return {vtDateTime, 0, days, {}}; }
    static TVirtualValue Currency(int64_t scaled) { return {vtCurrency, scaled, 0, {}}; }

    bool IsNull() const { return ValueType == vtNull; }
    // Canonical text: integers and floats as numbers ("." as decimal point,
    // shortest exact form), dates "yyyy-mm-dd", date-times
    // "yyyy-mm-dd hh:nn:ss", logicals "true"/"false", currency with up to four
    // decimals, blobs as their bytes, null as "".
    std::string AsText() const;
    // Numeric view: integers, floats, currency, logicals, and number text.
    // Throws EDBFError for text that is not a number.
    double AsFloat() const;
    // The value in ten-thousandths, as currency fields hold it. Number text is
    // scaled digit by digit, so values beyond a double's 15 digits (currency
    // near its limits) arrive exactly; the fifth decimal rounds half away
    // from zero. Returns false when the value does not fit 64 bits; throws
    // EDBFError for text that is not a number.
    bool ToCurrency(int64_t& scaled) const;
};

// A date-time as days since 30 December 1899 (the fraction is the time).
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int msec = 0);
void DecodeDateTime(double value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec);
// Days between 1 January 1970 style civil dates: the day number of a
// proleptic Gregorian date relative to 30 December 1899.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);
// Parses "yyyy-mm-dd", "hh:nn:ss" or "yyyy-mm-dd hh:nn:ss", each optionally
// followed by "." and fraction digits. Returns false when the text does not
// parse; `value` is then 0 (30 December 1899 00:00:00).
bool ParseDateTimeText(std::string_view text, double& value);
// "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss", "hh:nn:ss".
std::string FormatDate(double value);
std::string FormatDateTime(double value);

// Kinds of column values the SQL layer sees.
enum TDBFDataKind {
    dkFixedText,
    dkVarText,
    dkMemo,
    dkInt32,
    dkInt64,
    dkDouble,
    dkCurrency,
    dkDate,
    dkDateTime,
    dkBoolean,
    dkVarBytes,
    dkBlob,
};

// Type identifiers of the DBF data-type map.
enum : int {
    dbfProviderCode = 2500,
    dbfAutoincrement = 552,
    dbfCurrency = 551,
    dbfChar = 2501,
    dbfVarChar = 2503,
    dbfMemo = 2505,
    dbfInteger = 2509,
    dbfFloat = 2512,
    dbfDouble = 2513,
    dbfNumeric = 2515,
    dbfDate = 2517,
    dbfTime = 2518,
    dbfLogical = 2520,
    dbfVarBinary = 2522,
    dbfBlob = 2523,
};

// Name of a type identifier ("Char", "Numeric", ...) and whether a length
// and a scale belong to it. Unknown identifiers fail with "Unknown dbfType %d".
std::string DbfTypeName(int dbfType);
bool DbfTypeHasLength(int dbfType);
bool DbfTypeHasScale(int dbfType);
TDBFDataKind DbfTypeKind(int dbfType, int scale);

// One column as a table describes it to its callers.
struct TVirtualFieldDesc {
    std::string Name;
    char FieldType = 'C';  // the type letter of the descriptor
    int DbfType = dbfChar; // type identifier of the data-type map
    TDBFDataKind DataKind = dkFixedText;
    int Length = 0; // only for C, F, N, Q, V; 0 otherwise
    int Scale = 0;
    bool IsKey = false;
    bool IsAutoIncrement = false;
    bool Required = true;
    bool Hidden = false;
    std::string DefaultValue;
    int NullBit = 0;      // Visual FoxPro null bit (1-based, 0 = none)
    int HasLengthBit = 0; // Visual FoxPro has-length bit of V/Q (1-based, 0 = none)
};

} // namespace velmora
