/*
 * Reads SQLite argument values as numbers, code points, date serials and exact decimals for the
 * Access provider's SQL functions, and writes results back. Dates arrive as 19-character
 * "yyyy-mm-dd hh:nn:ss" text. LooksLikeDate spots that shape, so NumberOf, SerialOf and DecimalOf
 * turn it into a day serial instead of reading it as a number. Exact decimals hold a 128-bit
 * mantissa kept under 2^120 with a scale of at most 36. The parsers, DecimalAdd and DecimalMul
 * return false rather than wrap. ResultNumber and ResultDecimal give whole values back as
 * integers.
 */
#include "dac/access/AccessSqlValues.h"

#include "dac/DacTypes.h"
#include "platform/StringUtil.h"
#include "platform/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <string_view>

namespace velmora::accsql {

bool IsNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

std::string Text(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    // A null pointer, as for SQL NULL, gives empty text; the byte count is read after the text so
    // it matches the UTF-8 form.
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_value_bytes(v))) : std::string();
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since `s` may be a temporary.
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void ResultNumber(sqlite3_context* ctx, double d) {
    // The 9e15 bound stays below 2^53, so the conversion is exact: 3.0 becomes integer 3, while
    // 2.5 and 1e16 stay doubles.
    if (std::floor(d) == d && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, int64_t(d));
    else
        sqlite3_result_double(ctx, d);
}

bool NumberOf(sqlite3_value* v, double& d) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        d = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        // Without this step, date text such as "2024-01-31 00:00:00" would reach strtod, which
        // stops at the first '-' and the value would be refused.
        if (LooksLikeDate(v)) return SerialOf(v, d);
        std::string t = Text(v);
        // Only spaces are trimmed. All-space or empty text is no number, and " 12 " is read as
        // "12".
        size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
        if (b == std::string::npos) return false;
        t = t.substr(b, e - b + 1);
        char* end = nullptr;
        d = std::strtod(t.c_str(), &end);
        // The whole trimmed text must be consumed, so "12abc" is refused.
        return end && *end == '\0';
    }
    default:
        return false;
    }
}

double Number(sqlite3_value* v) {
    double d = 0;
    // Unlike NumberOf, non-date text is read as a prefix without trimming, so "12abc" gives 12 and
    // "abc" gives 0.
    if (sqlite3_value_type(v) == SQLITE_TEXT && !LooksLikeDate(v))
        return std::strtod(Text(v).c_str(), nullptr);
    return NumberOf(v, d) ? d : 0;
}

std::u32string Decode(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte alone sets the sequence length. For "é" (C3 A9), n is 2 and cp is (0x03 <<
        // 6) | 0x29 = 0xE9. A cut-off final sequence uses the bytes present, and i then passes the
        // end.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k)
            cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
        out += cp;
        i += size_t(n);
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s)
        AppendUtf8(out, cp);
    return out;
}

namespace {
locale_t Utf8Locale() {
    // Created once on first call; when the locale is unavailable it is null, and MapCase then
    // leaves non-ASCII characters as they are.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return loc;
}
} // namespace

std::u32string MapCase(std::u32string s, bool upper) {
    locale_t loc = Utf8Locale();
    for (auto& c : s) {
        // ASCII goes through the current C locale's toupper/tolower; other code points go through
        // the UTF-8 locale.
        if (c < 0x80)
            c = char32_t(upper ? std::toupper(int(c)) : std::tolower(int(c)));
        else if (loc)
            c = char32_t(upper ? towupper_l(wint_t(c), loc) : towlower_l(wint_t(c), loc));
    }
    return s;
}

std::string FoldCase(const std::string& s) {
    bool ascii = true;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    // Pure ASCII text skips the decode and encode round trip.
    return ascii ? LowerCase(s) : Encode(MapCase(Decode(s), false));
}

bool LooksLikeDate(sqlite3_value* v) {
    // Only the shape is checked: exactly 19 bytes, with a digit at each 'd'. Calendar validity is
    // left to ParseTimeStampText.
    if (sqlite3_value_type(v) != SQLITE_TEXT || sqlite3_value_bytes(v) != 19) return false;
    const unsigned char* p = sqlite3_value_text(v);
    static const char shape[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i)
        if (shape[i] == 'd' ? !std::isdigit(p[i]) : p[i] != static_cast<unsigned char>(shape[i]))
            return false;
    return true;
}

bool SerialOf(sqlite3_value* v, double& serial) {
    int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        serial = sqlite3_value_double(v);
        return true;
    }
    if (t != SQLITE_TEXT) return false;
    TDacTimeStamp ts;
    if (!ParseTimeStampText(Text(v), ts)) return false;
    // Time-only text has no year or month, so it is placed on day 0 (1899-12-30), and 13:45
    // becomes the fraction 0.5729...
    if (ts.Year == 0 && ts.Month == 0) {
        ts.Year = 1899;
        ts.Month = 12;
        ts.Day = 30;
    }
    serial = double(mdbdecode::DaysFromCivil(ts.Year, ts.Month, ts.Day));
    double frac = (ts.Hour * 3600 + ts.Minute * 60 + ts.Second) / 86400.0;
    // Negative serials take the time away from zero: day -1 at 06:00 gives -1.25.
    serial += serial < 0 ? -frac : frac;
    return true;
}

bool PartsOf(sqlite3_value* v, mdbdecode::TDateParts& p) {
    double serial;
    return SerialOf(v, serial) && mdbdecode::SerialToParts(serial, p);
}

void ResultDate(sqlite3_context* ctx, double serial) {
    mdbdecode::TDateParts p;
    if (!mdbdecode::SerialToParts(serial, p)) {
        // Serials that SerialToParts cannot place become an SQL error rather than a result.
        sqlite3_result_error(ctx, "Overflow: the date is outside the calendar (100 to 9999)", -1);
        return;
    }
    ResultText(ctx, mdbdecode::FormatDateTime(serial));
}

// -- exact decimals ---------------------------------------------------------

namespace {
// With both operands under 2^120, a sum stays far below the __int128 limit and can be checked
// after adding.
const __int128 kLimit = __int128(1) << 120;

bool Scale10(__int128& m, int by) {
    for (int i = 0; i < by; ++i) {
        if (m > kLimit / 10 || m < -kLimit / 10) return false;
        m *= 10;
    }
    return true;
}
} // namespace

bool DecimalFromText(const std::string& text, TDecimal& out) {
    size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    __int128 m = 0;
    int scale = 0, digits = 0;
    bool dot = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // Only the first dot is taken; a second one ends the digits, and "1.2.3" is then refused
        // by the trailing-text check.
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        if (!Scale10(m, 1)) return false;
        m += c - '0';
        ++digits;
        if (dot) ++scale;
    }
    if (digits == 0) return false;
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A bare "e" gives exponent 0; exponents beyond ±30 are refused.
        exponent = std::atoi(text.c_str() + i + 1);
        if (exponent > 30 || exponent < -30) return false;
    } else if (i != text.size()) {
        return false;
    }
    // "1.5e3" gives m=15 and scale 1-3=-2, so m becomes 1500 with scale 0. "2.5e-2" gives scale
    // 1+2=3, which is 0.025.
    scale -= exponent;
    if (scale < 0) {
        if (!Scale10(m, -scale)) return false;
        scale = 0;
    }
    if (scale > 36) return false;
    out.Mantissa = neg ? -m : m;
    out.Scale = scale;
    return true;
}

bool DecimalFromDouble(double d, TDecimal& out) {
    if (!std::isfinite(d)) return false;
    char buf[64];
    // to_chars writes the shortest round-trip text, so 0.1 becomes "0.1", that is mantissa 1 and
    // scale 1. A value like 1e300 is refused by the exponent limit.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    if (r.ec != std::errc()) return false;
    return DecimalFromText(std::string(buf, r.ptr), out);
}

bool DecimalOf(sqlite3_value* v, TDecimal& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.Mantissa = sqlite3_value_int64(v);
        out.Scale = 0;
        return true;
    case SQLITE_FLOAT:
        return DecimalFromDouble(sqlite3_value_double(v), out);
    case SQLITE_TEXT: {
        if (LooksLikeDate(v)) {
            double serial;
            return SerialOf(v, serial) && DecimalFromDouble(serial, out);
        }
        std::string t = Text(v);
        size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
        return b != std::string::npos && DecimalFromText(t.substr(b, e - b + 1), out);
    }
    default:
        return false;
    }
}

bool DecimalAdd(const TDecimal& a, const TDecimal& b, TDecimal& out) {
    TDecimal x = a, y = b;
    // The smaller scale is raised to match: 1.5 (15,1) + 2.25 (225,2) gives 150 + 225 = 375 at
    // scale 2, that is 3.75.
    if (x.Scale < y.Scale && !Scale10(x.Mantissa, y.Scale - x.Scale)) return false;
    if (y.Scale < x.Scale && !Scale10(y.Mantissa, x.Scale - y.Scale)) return false;
    out.Scale = std::max(x.Scale, y.Scale);
    out.Mantissa = x.Mantissa + y.Mantissa;
    return out.Mantissa < kLimit && out.Mantissa > -kLimit;
}

bool DecimalMul(const TDecimal& a, const TDecimal& b, TDecimal& out) {
    __int128 m;
    // The builtin catches products beyond __int128; the bound then keeps the result within the
    // same range as the other operations.
    if (__builtin_mul_overflow(a.Mantissa, b.Mantissa, &m) || m > kLimit || m < -kLimit) return false;
    out.Mantissa = m;
    out.Scale = a.Scale + b.Scale;
    // Trailing zeros of the fraction carry nothing.
    while (out.Scale > 0 && out.Mantissa % 10 == 0) {
        out.Mantissa /= 10;
        --out.Scale;
    }
    return out.Scale <= 36;
}

TDecimal DecimalRound(const TDecimal& a, int digits) {
    if (digits < 0) digits = 0;
    if (a.Scale <= digits) return a;
    __int128 div = 1;
    for (int i = 0; i < a.Scale - digits; ++i)
        div *= 10;
    __int128 q = a.Mantissa / div, r = a.Mantissa % div;
    __int128 twice = (r < 0 ? -r : r) * 2;
    // Ties go to even: 2.345 to 2 digits gives q=234 and twice=div, and 234 is even, so 2.34. For
    // 2.355, q=235 is odd, so 2.36. For -2.355, q moves away from zero to -236.
    if (twice > div || (twice == div && (q % 2 != 0))) q += a.Mantissa < 0 ? -1 : 1;
    return {q, digits};
}

std::string DecimalText(const TDecimal& a) {
    __int128 m = a.Mantissa < 0 ? -a.Mantissa : a.Mantissa;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(m % 10)));
        m /= 10;
    } while (m > 0);
    if (a.Scale > 0) {
        // Zeros are padded so one digit stands before the point: (5,3) becomes "0005", then
        // "0.005".
        if (int(digits.size()) <= a.Scale) digits.insert(0, size_t(a.Scale + 1) - digits.size(), '0');
        digits.insert(digits.size() - size_t(a.Scale), ".");
    }
    return (a.Mantissa < 0 ? "-" : "") + digits;
}

void ResultDecimal(sqlite3_context* ctx, const TDecimal& a) {
    TDecimal d = a;
    // Trailing zeros are dropped first, so (1500,2) becomes (15,0) and is returned as integer 15.
    while (d.Scale > 0 && d.Mantissa % 10 == 0) {
        d.Mantissa /= 10;
        --d.Scale;
    }
    if (d.Scale == 0 && d.Mantissa <= INT64_MAX && d.Mantissa >= INT64_MIN)
        return sqlite3_result_int64(ctx, int64_t(d.Mantissa));
    const std::string text = DecimalText(d);
    const double v = std::strtod(text.c_str(), nullptr);
    // A number when the double carries every digit, else the exact text (as
    // a Currency column gives it), so that no digit beyond a double's is lost.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    // The fixed text of the double is compared with the exact text. 0.25 matches and goes out as a
    // double, while a value with more digits than a double holds goes out as text. A failed
    // to_chars also falls back to the double.
    if (r.ec != std::errc() || std::string_view(buf, size_t(r.ptr - buf)) == text)
        return sqlite3_result_double(ctx, v);
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace velmora::accsql
