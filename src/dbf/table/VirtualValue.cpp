/*
 * Converts column values between their stored kinds and text, numbers and ten-thousandths, and
 * maps DBF type identifiers to names and value kinds. Dates are doubles counting days from 30
 * December 1899. DaysFromCivil and EncodeDateTime build them, CivilFromDays and DecodeDateTime
 * take them apart, and ParseDateTimeText, FormatDate and FormatDateTime sit on top of these.
 * TVirtualValue's AsText, AsFloat and ToCurrency switch on ValueType. ToCurrency scales number
 * text digit by digit through ScaleDecimalText rather than through AsFloat. Malformed input and
 * unknown kinds raise through DbfRaise.
 */
#include "dbf/table/VirtualValue.h"

#include "dbf/io/DBFError.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmora {

// Proleptic Gregorian day arithmetic (H. Hinnant's civil-date algorithms),
// shifted so that day 0 is 30 December 1899.
static constexpr int64_t kUnixTo1899 = 25569; // days from 1899-12-30 to 1970-01-01

// Example: 1899-12-30 gives 0, 1899-12-31 gives 1, and 1970-01-01 gives kUnixTo1899.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the previous year, so the leap day falls at the end
    // of the shifted year.
    y -= m <= 2;
    // This is floor division into 400-year eras of 146097 days, so it also holds for negative
    // years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + kUnixTo1899;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    // This undoes DaysFromCivil: day 0 maps back to 1899-12-30 and day 1 to 1899-12-31.
    z -= kUnixTo1899;
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Example: 1899-12-29 12:00 is day -1 with fraction 0.5, so it encodes as -1.5.
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    double days = static_cast<double>(DaysFromCivil(year, month, day));
    double frac = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
    // Days before 1899-12-30 keep the time as a positive fraction in the
    // encoding (the integer part counts down, the fraction up).
    return days >= 0 ? days + frac : days - frac;
}

void DecodeDateTime(double value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec) {
    // Far outside any calendar a table can hold: keep the arithmetic defined.
    if (!std::isfinite(value) || std::fabs(value) > 1e9) value = 0;
    // The whole part is the day and the absolute fraction is the time, matching EncodeDateTime's
    // sign rule, so -1.5 decodes to 1899-12-29 12:00.
    double whole = std::trunc(value);
    int64_t ms = std::llround(std::fabs(value - whole) * 86400000.0);
    // Rounding can reach a full day; for example, a fraction of 0.9999999999 gives 86400000 ms.
    // The day then moves one step away from zero and the time becomes 00:00:00.000.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += value >= 0 ? 1 : -1;
    }
    int64_t y;
    unsigned m, d;
    CivilFromDays(static_cast<int64_t>(whole), y, m, d);
    year = static_cast<int>(y);
    month = static_cast<int>(m);
    day = static_cast<int>(d);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

// Reads exactly count decimal digits. On failure, pos and out are left unchanged.
static bool ReadDigits(std::string_view s, size_t& pos, size_t count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += count;
    out = v;
    return true;
}

// Expects hh:nn:ss with exactly two digits per part; pos may already have moved when it fails, so
// callers only give up.
static bool ParseTimePart(std::string_view s, size_t& pos, int& h, int& n, int& sec, int& ms) {
    if (!ReadDigits(s, pos, 2, h) || pos >= s.size() || s[pos++] != ':' || !ReadDigits(s, pos, 2, n) ||
        pos >= s.size() || s[pos++] != ':' || !ReadDigits(s, pos, 2, sec))
        return false;
    ms = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int digits = 0;
        // Any number of fraction digits is taken: ".5" gives 500 ms and ".0001" rounds to 0.
        double frac = 0, scale = 0.1;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            frac += (s[pos] - '0') * scale;
            scale /= 10;
            ++pos;
            ++digits;
        }
        if (digits == 0) return false;
        ms = static_cast<int>(std::lround(frac * 1000));
        // A fraction such as .9996 rounds to 1000 ms; capping at 999 keeps the time inside the
        // same second.
        if (ms > 999) ms = 999;
    }
    // Ranges are checked only after all parts are read, so 24:00:00 and 12:60:00 fail.
    return h < 24 && n < 60 && sec < 60;
}

// Only spaces are trimmed. A ':' at index 2 marks a time alone; otherwise a date comes first,
// optionally followed by a time after ' ' or 'T'. Trailing characters fail.
bool ParseDateTimeText(std::string_view text, double& value) {
    value = 0;
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    if (b == std::string_view::npos) return false;
    std::string_view s = text.substr(b, e - b + 1);
    size_t pos = 0;
    int h = 0, n = 0, sec = 0, ms = 0;
    if (s.size() >= 3 && s[2] == ':') {
        if (!ParseTimePart(s, pos, h, n, sec, ms) || pos != s.size()) return false;
        // A time alone is a pure fraction, meaning that time on 30 December 1899; 06:00:00 gives
        // 0.25.
        value = (h * 3600000.0 + n * 60000.0 + sec * 1000.0 + ms) / 86400000.0;
        return true;
    }
    int y, m, d;
    if (!ReadDigits(s, pos, 4, y) || pos >= s.size() || s[pos++] != '-' || !ReadDigits(s, pos, 2, m) ||
        pos >= s.size() || s[pos++] != '-' || !ReadDigits(s, pos, 2, d))
        return false;
    // February allows 29 in this table; the leap rule below then decides.
    static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > mdays[m - 1]) return false;
    // The Gregorian rule rejects 29 February 1900 and 2023 but keeps 2000.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) return false;
    if (pos < s.size()) {
        if (s[pos] != ' ' && s[pos] != 'T') return false;
        ++pos;
        if (!ParseTimePart(s, pos, h, n, sec, ms) || pos != s.size()) return false;
    }
    value = EncodeDateTime(y, m, d, h, n, sec, ms);
    return true;
}

namespace {

// Zero-padded decimal digits; scans format a date or two per row, so no printf.
char* PutDigits(char* p, int v, int width) {
    // Fills from the right and keeps only the low width digits of v, so v must be non-negative; 7
    // with width 2 gives "07".
    for (int i = width - 1; i >= 0; --i, v /= 10)
        p[i] = static_cast<char>('0' + v % 10);
    return p + width;
}

// "yyyy-mm-dd[ hh:nn:ss[.zzz]]"; years outside 0 to 9999 as printf writes them.
std::string DateText(double value, bool time) {
    int y, m, d, h, n, s, ms;
    // Example: 1.25 decodes to 1899-12-31 06:00:00. Milliseconds are written as .zzz only when
    // they are non-zero.
    DecodeDateTime(value, y, m, d, h, n, s, ms);
    char buf[48];
    // PutDigits cannot write a sign or a fifth year digit, so such years go through snprintf's
    // %04d instead.
    if (y < 0 || y > 9999) {
        int len =
            time ? ms ? snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, ms)
                      : snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, s)
                 : snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        return std::string(buf, static_cast<size_t>(len));
    }
    char* p = PutDigits(buf, y, 4);
    *p++ = '-';
    p = PutDigits(p, m, 2);
    *p++ = '-';
    p = PutDigits(p, d, 2);
    if (time) {
        *p++ = ' ';
        p = PutDigits(p, h, 2);
        *p++ = ':';
        p = PutDigits(p, n, 2);
        *p++ = ':';
        p = PutDigits(p, s, 2);
        if (ms) {
            *p++ = '.';
            p = PutDigits(p, ms, 3);
        }
    }
    return std::string(buf, p);
}

} // namespace

std::string FormatDate(double value) {
    return DateText(value, false);
}

std::string FormatDateTime(double value) {
    return DateText(value, true);
}

static std::string ShortestDouble(double v) {
    char buf[64];
    // to_chars without a format gives the shortest text that reads back to the same double, so 0.1
    // stays "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string TVirtualValue::AsText() const {
    switch (ValueType) {
    case vtNull:
        return {};
    case vtInteger:
        return std::to_string(IntValue);
    case vtFloat:
        return ShortestDouble(FloatValue);
    case vtText:
    case vtBlob:
        return Text;
    case vtBoolean:
        return IntValue ? "true" : "false";
    case vtDate:
        return FormatDate(FloatValue);
    case vtDateTime:
        return FormatDateTime(FloatValue);
    case vtCurrency: {
        // The magnitude is taken in unsigned arithmetic so that INT64_MIN negates without
        // overflow.
        uint64_t a = IntValue < 0 ? 0 - static_cast<uint64_t>(IntValue) : static_cast<uint64_t>(IntValue);
        // Example: -12500 gives "-1" and fraction 2500, trimmed to "-1.25"; -5000 gives "-0.5"
        // because the sign is written separately.
        std::string s = (IntValue < 0 ? "-" : "") + std::to_string(a / 10000);
        uint64_t frac = a % 10000;
        if (frac) {
            char buf[8];
            snprintf(buf, sizeof buf, "%04d", static_cast<int>(frac));
            std::string f = buf;
            while (!f.empty() && f.back() == '0')
                f.pop_back();
            s += "." + f;
        }
        return s;
    }
    default:
        DbfRaise("Unknown ValueType %d", ValueType);
    }
}

double TVirtualValue::AsFloat() const {
    switch (ValueType) {
    case vtInteger:
    case vtBoolean:
        return static_cast<double>(IntValue);
    case vtFloat:
    case vtDate:
    case vtDateTime:
        return FloatValue;
    case vtCurrency:
        return static_cast<double>(IntValue) / 10000.0;
    case vtText: {
        // Only spaces and tabs are trimmed; text made of nothing else raises.
        size_t b = Text.find_first_not_of(" \t");
        size_t e = Text.find_last_not_of(" \t");
        if (b == std::string::npos) DbfRaise("'%s' is not a valid number", Text.c_str());
        std::string t = Text.substr(b, e - b + 1);
        double v = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole trimmed text must be consumed, so "12abc" raises rather than giving 12.
        if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
            // A leading "+" is common in exported text.
            if (t[0] == '+' && t.size() > 1) {
                // from_chars rejects a leading '+', so the rest is parsed on its own; "+" alone or
                // "++1" still raises.
                r = std::from_chars(t.data() + 1, t.data() + t.size(), v);
                if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
            }
            DbfRaise("'%s' is not a valid number", Text.c_str());
        }
        return v;
    }
    // vtNull and vtBlob land here and raise.
    default:
        DbfRaise("'%s' is not a valid number", Text.c_str());
    }
}

// Number text scaled by 10,000 without going through a double. Accepts an
// optional sign, digits with one optional '.', and an optional exponent.
enum class TScaled { Done, NotANumber, TooLarge };
// Example: "12.34567" gives digits 1234567 with the point after two digits, so point is 6. The
// first six digits make 123456, and the seventh digit, 7, rounds that to 123457. "1.5e2" gives
// point 7 and pads zeros to 1500000.
static TScaled ScaleDecimalText(const std::string& text, __int128& scaled) {
    size_t i = 0, n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    int pointAt = -1;
    for (; i < n && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            if (pointAt >= 0) return TScaled::NotANumber;
            pointAt = static_cast<int>(digits.size());
        } else {
            digits += text[i];
        }
    }
    if (digits.empty()) return TScaled::NotANumber;
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        // from_chars for an integer takes '-' but not '+', so a '+' after the 'e' is skipped. A
        // missing exponent, as in "1e", fails.
        auto r = std::from_chars(text.data() + i + 1 + (i + 1 < n && text[i + 1] == '+'), text.data() + n,
                                 exponent);
        if (r.ec != std::errc() || r.ptr != text.data() + n) return TScaled::NotANumber;
        i = n;
    }
    if (i != n) return TScaled::NotANumber;
    // Position of the decimal point after scaling by 10^4.
    long point = (pointAt < 0 ? static_cast<long>(digits.size()) : pointAt) + exponent + 4;
    // All-zero digits, such as "0.000" or "-0", scale to 0.
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        scaled = 0;
        return TScaled::Done;
    }
    const __int128 limit = static_cast<__int128>(1) << 64;
    if (point - static_cast<long>(first) > 20) return TScaled::TooLarge; // far beyond 64 bits
    __int128 v = 0;
    // Leading zeros are skipped, and positions past the digit string add the zeros an exponent
    // implies. The 2^64 limit stops growth well inside __int128; ToCurrency then checks the int64
    // range.
    for (long k = static_cast<long>(first); k < point; ++k) {
        v = v * 10 + (k < static_cast<long>(digits.size()) ? digits[k] - '0' : 0);
        if (v > limit) return TScaled::TooLarge;
    }
    // Only the first dropped digit decides the rounding. Rounding the magnitude before applying
    // the sign makes halves go away from zero: "0.00005" gives 1 and "-0.00005" gives -1. A point
    // before every digit gives 0.
    if (point >= 0 && point < static_cast<long>(digits.size()) && digits[point] >= '5') ++v;
    scaled = negative ? -v : v;
    return TScaled::Done;
}

// Currency passes through unchanged, integers and logicals multiply in 128 bits, and text is
// scaled exactly. Every other kind goes through AsFloat, which raises for vtNull and vtBlob.
bool TVirtualValue::ToCurrency(int64_t& scaled) const {
    __int128 v = 0;
    switch (ValueType) {
    case vtCurrency:
        scaled = IntValue;
        return true;
    case vtInteger:
    case vtBoolean:
        v = static_cast<__int128>(IntValue) * 10000;
        break;
    case vtText: {
        std::string t = Text;
        size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
        TScaled r =
            b == std::string::npos ? TScaled::NotANumber : ScaleDecimalText(t.substr(b, e - b + 1), v);
        if (r == TScaled::NotANumber) DbfRaise("'%s' is not a valid number", Text.c_str());
        if (r == TScaled::TooLarge) return false;
        break;
    }
    default: {
        double d = AsFloat() * 10000.0;
        // This bound is 2^63, the first magnitude that cannot round into int64_t.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2233720368547758e18) return false;
        scaled = std::llround(d);
        return true;
    }
    }
    // Example: the integer 10^15 scales to 10^19, which is beyond INT64_MAX, so the result is
    // false.
    if (v > INT64_MAX || v < INT64_MIN) return false;
    scaled = static_cast<int64_t>(v);
    return true;
}

std::string DbfTypeName(int dbfType) {
    switch (dbfType) {
    case dbfChar:
        return "Char";
    case dbfVarChar:
        return "VarChar";
    case dbfMemo:
        return "Memo";
    case dbfAutoincrement:
        return "Autoincrement";
    case dbfInteger:
        return "Integer";
    case dbfNumeric:
        return "Numeric";
    case dbfDouble:
        return "Double";
    case dbfFloat:
        return "Float";
    case dbfCurrency:
        return "Currency";
    case dbfDate:
        return "Date";
    case dbfTime:
        return "Time";
    case dbfLogical:
        return "Logical";
    case dbfVarBinary:
        return "VarBinary";
    case dbfBlob:
        return "Blob";
    default:
        DbfRaise("Unknown dbfType %d", dbfType);
    }
}

// Only these four types carry a declared length, and only Numeric carries a scale.
bool DbfTypeHasLength(int dbfType) {
    return dbfType == dbfChar || dbfType == dbfVarChar || dbfType == dbfVarBinary || dbfType == dbfNumeric;
}

bool DbfTypeHasScale(int dbfType) {
    return dbfType == dbfNumeric;
}

TDBFDataKind DbfTypeKind(int dbfType, int scale) {
    switch (dbfType) {
    case dbfChar:
        return dkFixedText;
    case dbfVarChar:
        return dkVarText;
    case dbfMemo:
        return dkMemo;
    case dbfAutoincrement:
    case dbfInteger:
        return dkInt32;
    case dbfNumeric:
        // Numeric with a scale of 0 or below is read as a 64-bit integer; any positive scale makes
        // it a double.
        return scale > 0 ? dkDouble : dkInt64;
    case dbfDouble:
    case dbfFloat:
        return dkDouble;
    case dbfCurrency:
        return dkCurrency;
    case dbfDate:
        return dkDate;
    case dbfTime:
        return dkDateTime;
    case dbfLogical:
        return dkBoolean;
    case dbfVarBinary:
        return dkVarBytes;
    case dbfBlob:
        return dkBlob;
    default:
        DbfRaise("Unknown dbfType %d", dbfType);
    }
}

} // namespace velmora
