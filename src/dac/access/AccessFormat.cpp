// Format(value[, format]) and CStr(value) as Access writes values, with the
// English (United States) regional settings: the named formats ("General
// Number", "Currency", "Fixed", "Standard", "Percent", "Scientific",
// "Yes/No", "True/False", "On/Off", "General Date", "Long Date", "Medium
// Date", "Short Date", "Long Time", "Medium Time", "Short Time") and custom
// patterns of digits (0 # , . % E+), sections (positive;negative;zero) and
// date parts (d dd ddd dddd w ww m mm mmm mmmm q y yy yyyy h hh n nn s ss
// AM/PM am/pm A/P a/p AMPM).
#include "dac/access/AccessSqlValues.h"

#include "core/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace velmora::accsql {

namespace {

using TArgs = sqlite3_value**;

// Indexed from 0; FormatDate subtracts 1 from the 1-based month and weekday.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// 1 = Sunday.
int WeekdayOf(double serial) {
    // Day 1 is a Sunday: ((1-1) % 7 + 7) % 7 + 1 = 1. The +7 keeps negative days in range: day -1
    // gives 6, a Friday.
    int64_t day = int64_t(std::floor(serial));
    return int(((day - 1) % 7 + 7) % 7) + 1;
}

// The width is a minimum: Num(5, 2) is "05", Num(2024, 2) is "2024", and width 0 or 1 gives the
// plain number.
std::string Num(int v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", std::clamp(width, 0, 20), v);
    return buf;
}

std::string NamedDateFormat(const std::string& lf, double serial) {
    if (lf == "general date") {
        double whole = std::trunc(serial);
        bool hasTime = serial != whole, hasDate = whole != 0;
        if (hasDate && hasTime) return "m/d/yyyy h:nn:ss AM/PM";
        return hasTime ? "h:nn:ss AM/PM" : "m/d/yyyy";
    }
    if (lf == "long date") return "dddd, mmmm d, yyyy";
    if (lf == "medium date") return "dd-mmm-yy";
    if (lf == "short date") return "m/d/yyyy";
    if (lf == "long time") return "h:nn:ss AM/PM";
    if (lf == "medium time") return "hh:nn AM/PM";
    if (lf == "short time") return "hh:nn";
    return {};
}

} // namespace

// A serial with no calendar date comes back as a plain number. The pattern is scanned in runs of
// one letter, ignoring case. Each run becomes a date part, quoted or escaped text is copied, and
// other characters pass through. Example: "dd-mmm-yy" on 1 March 2024 gives "01-Mar-24".
std::string FormatDate(double serial, const std::string& format) {
    mdbdecode::TDateParts p;
    if (!mdbdecode::SerialToParts(serial, p)) return mdbdecode::FormatDouble(serial);
    std::string named = NamedDateFormat(LowerCase(Trim(format)), serial);
    // `f` keeps the caller's case because a marker's output case follows its first letter.
    const std::string& f = named.empty() ? format : named;
    std::string lf = LowerCase(f);
    // With an AM/PM marker anywhere, hours count from 1 to 12.
    bool twelve = lf.find("am/pm") != std::string::npos || lf.find("a/p") != std::string::npos ||
                  lf.find("ampm") != std::string::npos;
    std::string out;
    bool afterHour = false; // "m" right after an hour means minutes
    for (size_t i = 0; i < f.size();) {
        char c = char(std::tolower(static_cast<unsigned char>(f[i])));
        size_t n = 1;
        // `n` counts the run, so "mmmm" is one token of length 4, not four months.
        while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == c)
            ++n;
        // Markers are matched before the run switch so their 'a', 'm' and 'p' are not read as date
        // parts. Only the first letter sets the case: "Am/pm" gives "AM" or "PM".
        if (lf.compare(i, 5, "am/pm") == 0) {
            bool upper = f[i] == 'A';
            out += p.Hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (lf.compare(i, 3, "a/p") == 0) {
            bool upper = f[i] == 'A';
            out += p.Hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
            i += 3;
            continue;
        }
        // "ampm" always writes upper case.
        if (lf.compare(i, 4, "ampm") == 0) {
            out += p.Hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        // `afterHour` lasts one token: an hour sets it, a ':' or space carries it over, and
        // anything else clears it. So "h:mm" reads minutes but "mm/h" reads the month.
        bool wasHour = afterHour;
        afterHour = false;
        switch (c) {
        case 'y':
            // One 'y' gives the day of the year, the serial minus 1 January's serial plus 1: 1
            // January is 1 and 31 December of a leap year is 366.
            out += n >= 3   ? Num(p.Year, 4)
                   : n == 2 ? Num(p.Year % 100, 2)
                            : std::to_string(int(std::floor(serial)) -
                                             int(mdbdecode::DaysFromCivil(p.Year, 1, 1)) + 1);
            break;
        case 'm':
            // One or two 'm's after an hour give minutes; otherwise "mmm" is the 3-letter month,
            // four or more the full name, and one or two the month number.
            if (n <= 2 && wasHour)
                out += Num(p.Minute, int(n));
            else if (n >= 4)
                out += kMonths[p.Month - 1];
            else if (n == 3)
                out += std::string(kMonths[p.Month - 1]).substr(0, 3);
            else
                out += Num(p.Month, int(n));
            break;
        case 'd':
            if (n >= 4)
                out += kDays[WeekdayOf(serial) - 1];
            else if (n == 3)
                out += std::string(kDays[WeekdayOf(serial) - 1]).substr(0, 3);
            else
                out += Num(p.Day, int(n));
            break;
        case 'w':
            // Week 1 ends on the first Saturday. If 1 January is a Wednesday (4), then 4 January
            // (doy 3) gives (3+3)/7+1 = 1 and 5 January gives 2.
            if (n >= 2) {
                int jan1 = WeekdayOf(double(mdbdecode::DaysFromCivil(p.Year, 1, 1)));
                int doy = int(std::floor(serial)) - int(mdbdecode::DaysFromCivil(p.Year, 1, 1));
                out += std::to_string((doy + jan1 - 1) / 7 + 1);
            } else {
                out += std::to_string(WeekdayOf(serial));
            }
            break;
        case 'q':
            out += std::to_string((p.Month - 1) / 3 + 1);
            break;
        case 'h': {
            // With a marker anywhere, hour 0 shows as 12 and hour 13 as 1.
            int h = twelve ? (p.Hour % 12 == 0 ? 12 : p.Hour % 12) : p.Hour;
            out += Num(h, n >= 2 ? 2 : 1);
            afterHour = true;
            break;
        }
        case 'n':
            out += Num(p.Minute, n >= 2 ? 2 : 1);
            break;
        case 's':
            out += Num(p.Second, n >= 2 ? 2 : 1);
            break;
        // A backslash copies the next character; at the very end it writes nothing and ends the
        // loop.
        case '\\':
            if (i + 1 < f.size()) out += f[i + 1];
            i += 2;
            continue;
        // An unclosed quote copies the rest of the pattern.
        case '"': {
            size_t close = f.find('"', i + 1);
            out += f.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? f.size() : close + 1;
            continue;
        }
        default:
            out += f[i];
            afterHour = wasHour && (f[i] == ':' || f[i] == ' ');
            i += 1;
            continue;
        }
        // Run tokens consume their whole run; the branches that `continue` have already moved `i`
        // themselves.
        i += n;
    }
    return out;
}

std::string JoinText(sqlite3_value* v) {
    double serial;
    // Used where values are joined as text: date-like values take the general date format,
    // anything else its text.
    if (LooksLikeDate(v) && SerialOf(v, serial)) return FormatDate(serial, "General Date");
    return Text(v);
}

namespace {

// Digits of |v| rounded to `decimals`, halves away from zero as Format does.
std::string FixedDigits(double v, int decimals) {
    TDecimal d;
    // Works on |v| as an exact decimal where that conversion succeeds; otherwise printf does the
    // rounding.
    if (!DecimalFromDouble(std::fabs(v), d)) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
        return buf;
    }
    // Rounds only when the value has more places than asked for.
    if (d.Scale > decimals) {
        TDecimal r = DecimalRound(d, decimals);
        // DecimalRound goes to even on a tie; Format goes away from zero.
        TDecimal back = r;
        for (int k = 0; k < d.Scale - decimals; ++k)
            back.Mantissa *= 10;
        back.Scale = d.Scale;
        TDecimal diff;
        // The rounded value is scaled back and subtracted; a remainder of exactly half a unit in
        // the last kept place moves the result one unit up. Example: 2.5 to 0 places gives r = 2,
        // back = 20 at scale 1, diff = 5, half = 5, so the result is 3.
        DecimalAdd(d, {-back.Mantissa, back.Scale}, diff);
        if (diff.Mantissa > 0) {
            __int128 half = 5;
            for (int k = 1; k < d.Scale - decimals; ++k)
                half *= 10;
            if (diff.Mantissa == half) r.Mantissa += 1;
        }
        d = r;
    }
    // Pads the fraction with zeros to `decimals` places, adding a point if needed: 3 at two places
    // gives "3.00".
    std::string t = DecimalText(d);
    size_t dot = t.find('.');
    int have = dot == std::string::npos ? 0 : int(t.size() - dot - 1);
    if (decimals > 0 && dot == std::string::npos) t += '.';
    t.append(size_t(std::max(0, decimals - have)), '0');
    return t;
}

// Splits at ';' outside quotes; escaped characters stay with their backslash for
// FormatNumberSection. "0;(0)" gives {"0", "(0)"}, and an empty pattern one empty section.
std::vector<std::string> Sections(const std::string& f) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"') quoted = !quoted;
        if (c == '\\' && i + 1 < f.size()) {
            out.back() += f.substr(i, 2);
            ++i;
            continue;
        }
        if (c == ';' && !quoted) {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// One section of a number pattern; `v` is already made positive when the
// section is the negative one.
std::string FormatNumberSection(double v, const std::string& f) {
    // Text before the first 0 or # and after the last is a literal prefix and suffix; everything
    // between is the number pattern.
    size_t first = f.find_first_of("0#"), last = f.find_last_of("0#");
    std::string out;
    auto literal = [&](const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '"') {
                size_t close = s.find('"', i + 1);
                out += s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
                i = close == std::string::npos ? s.size() : close;
            } else if (s[i] == '\\' && i + 1 < s.size()) {
                out += s[++i];
            } else {
                out += s[i];
            }
        }
    };
    // A section with no placeholder is written as literal text only.
    if (first == std::string::npos) {
        literal(f);
        return out;
    }
    std::string prefix = f.substr(0, first), body = f.substr(first, last - first + 1),
                suffix = f.substr(last + 1);
    // A '%' anywhere, even inside literal text, scales the value by 100.
    if (f.find('%') != std::string::npos) v *= 100;
    size_t e = body.find_first_of("eE");
    std::string expPart;
    int exponent = 0;
    if (e != std::string::npos) {
        expPart = body.substr(e);
        body = body.substr(0, e);
        // The mantissa is brought into [1, 10) with the floor of log10: 1234.5 gives exponent 3
        // and 1.2345.
        if (v != 0) {
            exponent = int(std::floor(std::log10(std::fabs(v))));
            v /= std::pow(10.0, exponent);
        }
    }
    size_t dot = body.find('.');
    int decimals = 0, optional = 0;
    // After the point, each '0' is a required decimal and each '#' an optional one.
    if (dot != std::string::npos) {
        for (size_t k = dot + 1; k < body.size(); ++k) {
            if (body[k] == '0')
                ++decimals;
            else if (body[k] == '#')
                ++optional;
        }
    }
    std::string digits = FixedDigits(v, decimals + optional);
    // For example, 9.996 at two places rounds to "10.00"; the value is then divided again and the
    // exponent raised.
    if (!expPart.empty() && digits.rfind("10", 0) == 0) { // 9.99 rounded up to 10.0
        v /= 10;
        ++exponent;
        digits = FixedDigits(v, decimals + optional);
    }
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string frac = digits.find('.') == std::string::npos ? "" : digits.substr(digits.find('.') + 1);
    // Trailing zeros are dropped only from the optional places: with "0.0#", 1.50 gives "1.5" and
    // 1.25 stays "1.25".
    while (int(frac.size()) > decimals && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    std::string intPattern = body.substr(0, dot);
    size_t zeros = 0;
    for (char c : intPattern)
        if (c == '0') ++zeros;
    // With no '0' before the point, a zero integer part is left out: "#.00" writes 0.5 as ".50".
    if (intPart == "0" && zeros == 0) intPart.clear();
    // Leading zeros pad to the count of '0's: "000" writes 7 as "007".
    if (intPart.size() < zeros) intPart.insert(0, zeros - intPart.size(), '0');
    // A comma anywhere in the integer pattern groups thousands: 1234567 becomes "1,234,567".
    if (intPattern.find(',') != std::string::npos)
        for (int k = int(intPart.size()) - 3; k > 0; k -= 3)
            intPart.insert(size_t(k), ",");
    literal(prefix);
    out += intPart;
    // The point appears only with fraction digits or required decimals, so "0.##" writes 3 as "3".
    if (dot != std::string::npos && (!frac.empty() || decimals > 0)) out += "." + frac;
    if (!expPart.empty()) {
        // The exponent keeps the pattern's E or e, and '+' forces a sign on positive exponents.
        // The digits after the sign set the minimum width: "0.00E+00" writes 1234.5 as "1.23E+03".
        out += expPart[0];
        size_t k = 1;
        bool plus = k < expPart.size() && expPart[k] == '+';
        if (k < expPart.size() && (expPart[k] == '+' || expPart[k] == '-')) ++k;
        int width = int(expPart.size() - k);
        out += exponent < 0 ? "-" : plus ? "+" : "";
        out += Num(std::abs(exponent), std::max(1, width));
    }
    literal(suffix);
    return out;
}

std::string FormatNumber(double v, const std::string& format) {
    // Named formats match regardless of case and spaces around them; the Boolean names test only
    // for non-zero, and the others expand to patterns.
    std::string lf = LowerCase(Trim(format));
    if (lf == "general number") return mdbdecode::FormatDouble(v);
    if (lf == "yes/no") return v != 0 ? "Yes" : "No";
    if (lf == "true/false") return v != 0 ? "True" : "False";
    if (lf == "on/off") return v != 0 ? "On" : "Off";
    std::string f = lf == "currency"     ? "$#,##0.00;($#,##0.00)"
                    : lf == "fixed"      ? "0.00"
                    : lf == "standard"   ? "#,##0.00"
                    : lf == "percent"    ? "0.00%"
                    : lf == "scientific" ? "0.00E+00"
                                         : format;
    std::vector<std::string> sections = Sections(f);
    // A negative value uses the second section with its sign removed, and a zero the third, when
    // those sections exist and are not empty; otherwise the first section formats the magnitude.
    if (v < 0 && sections.size() > 1 && !sections[1].empty()) return FormatNumberSection(-v, sections[1]);
    if (v == 0 && sections.size() > 2 && !sections[2].empty()) return FormatNumberSection(0, sections[2]);
    std::string out = FormatNumberSection(std::fabs(v), sections[0]);
    // A negative value keeps its sign unless it rounds to zero.
    if (v < 0 && out.find_first_of("123456789") != std::string::npos) out.insert(0, "-");
    return out;
}

bool IsBoolean(sqlite3_value* v) {
    // The subtype marks an integer as a Boolean, so 1 can print as "True".
    return sqlite3_value_subtype(v) == kBooleanSubtype;
}

// CStr: booleans "True"/"False", dates in the general date format, numbers
// with at most 15 significant digits.
std::string StringOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        if (IsBoolean(v)) return sqlite3_value_int64(v) ? "True" : "False";
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        char buf[64];
        // Fifteen significant digits make 0.1 + 0.2 print as "0.3".
        std::snprintf(buf, sizeof buf, "%.15G", sqlite3_value_double(v));
        return buf; // %G writes "1E+16" and "1E-05" as Access does
    }
    case SQLITE_TEXT: {
        double serial;
        // Text counts as a date only when it looks like one and converts to a serial.
        if (LooksLikeDate(v) && SerialOf(v, serial)) return FormatDate(serial, "General Date");
        return Text(v);
    }
    default:
        return Text(v);
    }
}

void FnCStr(sqlite3_context* ctx, int, TArgs argv) {
    // Null in, null out.
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultText(ctx, StringOf(argv[0]));
}

void FnFormat(sqlite3_context* ctx, int argc, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::string format = argc > 1 && !IsNull(argv[1]) ? Text(argv[1]) : std::string();
    // No format, or an empty one, falls back to CStr.
    if (format.empty()) return ResultText(ctx, StringOf(argv[0]));
    std::string lf = LowerCase(Trim(format));
    static const char* numberNames[] = {"general number", "currency", "fixed",      "standard", "percent",
                                        "scientific",     "yes/no",   "true/false", "on/off"};
    bool named = false;
    // Named number formats always take the number path, even for a date value.
    for (const char* n : numberNames)
        if (lf == n) named = true;
    double serial;
    bool date = LooksLikeDate(argv[0]);
    // A date format is a named one, or a pattern with no 0 or # but some date letter: "yyyy-mm-dd"
    // is one, "0.00" is not.
    bool dateFormat =
        !named && (!NamedDateFormat(lf, 0).empty() || (lf.find_first_of("0#") == std::string::npos &&
                                                       lf.find_first_of("dmyhnswq") != std::string::npos));
    if (dateFormat || (date && !named)) {
        // Text that does not look like a date is not formatted as one. Under a date pattern it, or
        // a value with no serial, comes back as its text.
        if (SerialOf(argv[0], serial) && (date || sqlite3_value_type(argv[0]) != SQLITE_TEXT))
            return ResultText(ctx, FormatDate(serial, format));
        if (dateFormat) return ResultText(ctx, Text(argv[0]));
    }
    double v;
    // A value that is neither formatted as a date nor a number comes back as its text.
    if (!NumberOf(argv[0], v)) return ResultText(ctx, Text(argv[0]));
    ResultText(ctx, FormatNumber(v, format));
}

} // namespace

void RegisterFormatFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "acc_cstr", 1, flags, nullptr, FnCStr, nullptr, nullptr, nullptr);
    // Both arities share FnFormat, which reads argc to see whether a format was given.
    sqlite3_create_function_v2(db, "acc_format", 1, flags, nullptr, FnFormat, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "acc_format", 2, flags, nullptr, FnFormat, nullptr, nullptr, nullptr);
}

} // namespace velmora::accsql
