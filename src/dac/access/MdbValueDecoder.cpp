/*
 * Turns stored Access values into text and numbers. Floats print in shortest round-trip form,
 * Money and Numeric share one fixed-point formatter, date serials go through a civil-calendar
 * conversion, GUIDs print as braced hex, and Jet 4 text, plain or compressed UTF-16, becomes
 * UTF-8. TMdbValue::AppendText picks a helper by value kind; Decimal, Text, Blob and Guid values
 * are printed from their preformatted Str. Each Append function adds to the caller's string, and
 * each Format function wraps one to return a new string.
 */
#include "dac/access/MdbValueDecoder.h"

#include "platform/ByteOrder.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora {
namespace mdbdecode {

void AppendDouble(std::string& out, double v) {
    char buf[64];
    // With no format or precision, to_chars writes the shortest text that parses back to the same
    // value, so 0.1 prints as "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendSingle(std::string& out, float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Gives the double nearest the float's shortest decimal text, so 0.1f becomes 0.1 rather than
// 0.100000001490116…; subnormal floats are widened directly instead. One byte of the buffer is
// held back for the terminator that strtod needs.
double SingleValue(float v) {
    if (std::fpclassify(v) == FP_SUBNORMAL) return double(v);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

std::string FormatDouble(double v) {
    std::string s;
    AppendDouble(s, v);
    return s;
}

std::string FormatSingle(float v) {
    std::string s;
    AppendSingle(s, v);
    return s;
}

// Digits are gathered least significant first, padded with zeros until there are more than `scale`
// of them, then written in reverse. Example: 12345 at scale 4 gives "1.2345", and 5 at scale 4
// pads to five digits and gives "0.0005".
std::string FormatScaled(unsigned __int128 magnitude, bool negative, int scale) {
    char digits[64];
    int n = 0;
    do {
        digits[n++] = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0 && n < 60);
    if (scale < 0) scale = 0;
    if (scale > 40) scale = 40;
    while (n <= scale)
        digits[n++] = '0';
    std::string s;
    s.reserve(n + 2);
    if (negative) s += '-';
    for (int i = n - 1; i >= 0; --i) {
        s += digits[i];
        // The point follows the digit at index `scale`, leaving exactly `scale` digits after it.
        if (i == scale && scale > 0) s += '.';
    }
    // "-0.0000" is still zero.
    if (negative && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// Money is a count of ten-thousandths, so -15000 gives "-1.5000".
std::string FormatMoney(int64_t units) {
    bool negative = units < 0;
    // Negate in unsigned arithmetic so the minimum value does not overflow.
    uint64_t m = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    return FormatScaled(m, negative, 4);
}

// Byte 0 holds the sign in its high bit. Four little-endian 32-bit words follow, most significant
// word first, and they build the 128-bit magnitude. The optional double is parsed from the
// finished text.
std::string DecodeNumeric(const unsigned char* p, int scale, double* asDouble) {
    bool negative = (p[0] & 0x80) != 0;
    unsigned __int128 m = 0;
    for (int w = 0; w < 4; ++w)
        m = (m << 32) | GetLE32(p + 1 + 4 * w);
    std::string text = FormatScaled(m, negative, scale);
    if (asDouble) *asDouble = std::strtod(text.c_str(), nullptr);
    return text;
}

// Days are counted in March-based years so the leap day falls last. 719468 moves the count to
// 1970-01-01, and 25569 moves it on to the serial epoch, so 1899-12-30 gives -25569 + 25569 = 0.
int64_t DaysFromCivil(int y, int m, int d) {
    // Proleptic Gregorian day count, shifted so 1899-12-30 is day 0.
    int64_t yy = int64_t(y) - (m <= 2);
    int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
    int64_t yoe = yy - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t unixDays = era * 146097 + doe - 719468;
    return unixDays + 25569;
}

// The exact inverse of DaysFromCivil, with the same shifts undone first.
static void CivilFromDays(int64_t serial, int& y, int& m, int& d) {
    int64_t z = serial - 25569 + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// The integer part is the day, and the fraction's magnitude is the time whatever the sign. So
// -1.25 gives days -1 and 0.25 of a day, which is 1899-12-29 06:00:00.
bool SerialToParts(double serial, TDateParts& parts) {
    // Beyond year 1..9999 by a wide margin the value is not a date.
    if (!std::isfinite(serial) || serial < -700000.0 || serial > 3000000.0) return false;
    double day = std::trunc(serial);
    double frac = std::fabs(serial - day);
    int64_t secs = std::llround(frac * 86400.0);
    int64_t days = int64_t(day);
    // Rounding to whole seconds can reach 86400 (0.9999999 of a day), which carries into the next
    // day at 00:00:00.
    if (secs >= 86400) {
        secs -= 86400;
        days += 1;
    }
    CivilFromDays(days, parts.Year, parts.Month, parts.Day);
    parts.Hour = int(secs / 3600);
    parts.Minute = int(secs / 60 % 60);
    parts.Second = int(secs % 60);
    return true;
}

void AppendDateTime(std::string& out, double serial) {
    TDateParts p;
    if (!SerialToParts(serial, p)) {
        AppendDouble(out, serial);
        return;
    }
    // The hand-built path below assumes four non-negative year digits; snprintf prints other years
    // with a sign or extra digits.
    if (p.Year < 0 || p.Year > 9999) {
        char buf[48];
        int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day,
                              p.Hour, p.Minute, p.Second);
        out.append(buf, size_t(n));
        return;
    }
    // Written by hand: this runs for every date of every row.
    char buf[19] = {char('0' + p.Year / 1000),
                    char('0' + p.Year / 100 % 10),
                    char('0' + p.Year / 10 % 10),
                    char('0' + p.Year % 10),
                    '-',
                    char('0' + p.Month / 10),
                    char('0' + p.Month % 10),
                    '-',
                    char('0' + p.Day / 10),
                    char('0' + p.Day % 10),
                    ' ',
                    char('0' + p.Hour / 10),
                    char('0' + p.Hour % 10),
                    ':',
                    char('0' + p.Minute / 10),
                    char('0' + p.Minute % 10),
                    ':',
                    char('0' + p.Second / 10),
                    char('0' + p.Second % 10)};
    out.append(buf, sizeof buf);
}

std::string FormatDateTime(double serial) {
    std::string s;
    AppendDateTime(s, serial);
    return s;
}

// The first three groups are stored little-endian, so their bytes are reversed, and the last eight
// bytes print in stored order, as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} in upper-case hex.
std::string FormatGuid(const unsigned char* p) {
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static const char hex[] = "0123456789ABCDEF";
    std::string s = "{";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        unsigned char b = p[order[i]];
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    s += '}';
    return s;
}

// A trailing odd byte is ignored. A valid surrogate pair becomes one four-byte character, and any
// unpaired surrogate becomes U+FFFD.
void AppendUtf16(std::string& out, const unsigned char* p, size_t bytes) {
    size_t n = bytes / 2;
    // Room for the worst case (three bytes a unit), cut back at the end: no
    // growth check per character.
    size_t start = out.size();
    out.resize(start + 3 * n);
    char* w = out.data() + start;
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = GetLE16(p + 2 * i);
        if (u < 0x80) {
            *w++ = char(u);
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            uint32_t lo = GetLE16(p + 2 * i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Two units, four bytes: within the room of the pair.
                uint32_t c = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                *w++ = char(0xF0 | (c >> 18));
                *w++ = char(0x80 | ((c >> 12) & 0x3F));
                *w++ = char(0x80 | ((c >> 6) & 0x3F));
                *w++ = char(0x80 | (c & 0x3F));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        if (u < 0x800) {
            *w++ = char(0xC0 | (u >> 6));
            *w++ = char(0x80 | (u & 0x3F));
        } else {
            *w++ = char(0xE0 | (u >> 12));
            *w++ = char(0x80 | ((u >> 6) & 0x3F));
            *w++ = char(0x80 | (u & 0x3F));
        }
    }
    // Shrinks the string back to the bytes actually written.
    out.resize(size_t(w - out.data()));
}

void AppendJet4Text(std::string& out, const unsigned char* p, size_t bytes) {
    // Only texts that start with FF FE are compressed; anything else is plain UTF-16LE.
    if (bytes < 2 || p[0] != 0xFF || p[1] != 0xFE) {
        AppendUtf16(out, p, bytes);
        return;
    }
    // Compressed: runs of one-byte characters (high byte 0) and runs of plain
    // UTF-16 units, separated by single 00 bytes. The units are gathered in
    // a buffer kept between calls (one per thread): most texts are short.
    thread_local std::string units;
    // Each input byte yields at most two unit bytes, so bytes * 2 is always enough room.
    units.resize(bytes * 2);
    char* w = units.data();
    bool compressed = true;
    size_t i = 2;
    // Example: FF FE 41 42 00 41 04 gives units 0041 0042 and then, after the switch, 0441. A lone
    // last byte in UTF-16 mode is dropped.
    while (i < bytes) {
        if (p[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            *w++ = char(p[i]);
            *w++ = '\0';
            ++i;
        } else if (i + 1 < bytes) {
            *w++ = char(p[i]);
            *w++ = char(p[i + 1]);
            i += 2;
        } else {
            break;
        }
    }
    AppendUtf16(out, reinterpret_cast<const unsigned char*>(units.data()), size_t(w - units.data()));
}

} // namespace mdbdecode

// Boolean and Integer both print from Int, and Null appends nothing. Single is narrowed back to
// float so that its shortest float text is printed.
void TMdbValue::AppendText(std::string& out) const {
    switch (Kind) {
    case TMdbValueKind::Null:
        break;
    case TMdbValueKind::Boolean:
    case TMdbValueKind::Integer: {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, Int);
        out.append(buf, r.ptr);
        break;
    }
    case TMdbValueKind::Single:
        mdbdecode::AppendSingle(out, float(Dbl));
        break;
    case TMdbValueKind::Double:
        mdbdecode::AppendDouble(out, Dbl);
        break;
    case TMdbValueKind::Money:
        out += mdbdecode::FormatMoney(Int);
        break;
    case TMdbValueKind::DateTime:
        mdbdecode::AppendDateTime(out, Dbl);
        break;
    case TMdbValueKind::Decimal:
    case TMdbValueKind::Text:
    case TMdbValueKind::Blob:
    case TMdbValueKind::Guid:
        out += Str;
        break;
    }
}

// The same text as AppendText, returned as a new string.
std::string TMdbValue::ToText() const {
    std::string s;
    AppendText(s);
    return s;
}

} // namespace velmora
