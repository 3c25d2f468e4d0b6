#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class TCodePageConverter;

// Column type codes as the Access file stores them.
enum : int {
    mdbBoolean = 0x01,
    mdbByte = 0x02,
    mdbInteger = 0x03,
    mdbLong = 0x04,
    mdbMoney = 0x05,
    mdbSingle = 0x06,
    mdbDouble = 0x07,
    mdbDateTime = 0x08,
    mdbBinary = 0x09,
    mdbText = 0x0a,
    mdbOle = 0x0b,
    mdbMemo = 0x0c,
    mdbGuid = 0x0f,
    mdbNumeric = 0x10,
    mdbComplex = 0x12,
    mdbBigInt = 0x13,
};

enum class TMdbValueKind {
    Null,
    Boolean,
    Integer,
    Single,
    Double,
    Money,
    Decimal,
    DateTime,
    Text,
    Blob,
    Guid
};

// One decoded column value. Exact kinds keep their exact form: Money is the
// scaled 64-bit integer, Decimal its decimal text, DateTime the day serial.
struct TMdbValue {
    TMdbValueKind Kind = TMdbValueKind::Null;
    int64_t Int = 0; // Boolean (0/1), Integer, Money (units of 1/10000)
    double Dbl = 0;  // Single, Double, DateTime (days since 1899-12-30), Decimal (nearest double)
    std::string Str; // Text (UTF-8), Blob (bytes), Guid ("{...}"), Decimal (exact text)

    bool IsNull() const { return Kind == TMdbValueKind::Null; }
    void SetNull() {
        Kind = TMdbValueKind::Null;
        Str.clear();
    }
    // The value as text: shortest round-trip numbers, 4 decimals for money,
    // "yyyy-mm-dd hh:nn:ss" for dates, raw bytes for blobs, "" for NULL.
    std::string ToText() const;
    void AppendText(std::string& out) const;
};

namespace mdbdecode {

// Shortest text that reads back as the same double / float.
std::string FormatDouble(double v);
std::string FormatSingle(float v);
void AppendDouble(std::string& out, double v);
void AppendSingle(std::string& out, float v);
// The double a Single stands for: the one nearest its shortest text, so 0.1f
// reads 0.1. Below the normal range that text has too few digits (1.4e-45f
// would read 1e-45, 40% off), so there the float's exact value is kept.
double SingleValue(float v);
// Money: a signed count of 1/10000 units, always with 4 decimals.
std::string FormatMoney(int64_t units);
// Scaled decimal: a 96/128-bit magnitude and a sign.
std::string FormatScaled(unsigned __int128 magnitude, bool negative, int scale);
// The 17-byte Numeric layout: sign byte, then four little-endian 32-bit words,
// most significant first.
std::string DecodeNumeric(const unsigned char* p, int scale, double* asDouble = nullptr);

// Day serial (days since 1899-12-30, time as the unsigned fraction) to civil
// date and time, rounded to whole seconds. False when out of any sane range.
struct TDateParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
bool SerialToParts(double serial, TDateParts& parts);
// "yyyy-mm-dd hh:nn:ss"; serials outside the calendar range print as numbers.
std::string FormatDateTime(double serial);
void AppendDateTime(std::string& out, double serial);
// Days since 1899-12-30 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with the first three groups stored
// little-endian.
std::string FormatGuid(const unsigned char* p);

// UTF-16LE to UTF-8; unpaired surrogates become U+FFFD.
void AppendUtf16(std::string& out, const unsigned char* p, size_t bytes);
// Jet 4 text: UTF-16LE, or the compressed form that starts with FF FE and
// toggles between one-byte and two-byte runs at each 00 byte.
void AppendJet4Text(std::string& out, const unsigned char* p, size_t bytes);

} // namespace mdbdecode
} // namespace velmora
