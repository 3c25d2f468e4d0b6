#include "dac/access/AccessSqlFunctions.h"

#include "platform/Utf8.h"

#include "dac/DacTypes.h"
#include "dac/access/MdbValueDecoder.h"

#include <sqlite3.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <locale.h>
#include <string>
#include <vector>

namespace velmora {

namespace {

using TArgs = sqlite3_value**;

bool IsNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

std::string Text(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_value_bytes(v))) : std::string();
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// UTF-8 <-> code points, so that lengths and positions count characters.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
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
    for (char32_t cp : s) AppendUtf8(out, cp);
    return out;
}

// Case mapping through the C library's Unicode tables.
locale_t Utf8Locale() {
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return loc;
}

std::u32string MapCase(std::u32string s, bool upper) {
    locale_t loc = Utf8Locale();
    for (auto& c : s) {
        if (c < 0x80)
            c = char32_t(upper ? std::toupper(int(c)) : std::tolower(int(c)));
        else if (loc)
            c = char32_t(upper ? towupper_l(wint_t(c), loc) : towlower_l(wint_t(c), loc));
    }
    return s;
}

// Day serial of a date value: "yyyy-mm-dd[ hh:nn:ss]" text or a number.
bool SerialOf(sqlite3_value* v, double& serial) {
    int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        serial = sqlite3_value_double(v);
        return true;
    }
    if (t != SQLITE_TEXT) return false;
    TDacTimeStamp ts;
    if (!ParseTimeStampText(Text(v), ts)) return false;
    if (ts.Year == 0 && ts.Month == 0) {
        ts.Year = 1899;
        ts.Month = 12;
        ts.Day = 30;
    }
    serial = double(mdbdecode::DaysFromCivil(ts.Year, ts.Month, ts.Day));
    double frac = (ts.Hour * 3600 + ts.Minute * 60 + ts.Second) / 86400.0;
    serial += serial < 0 ? -frac : frac;
    return true;
}

bool PartsOf(sqlite3_value* v, mdbdecode::TDateParts& p) {
    double serial;
    return SerialOf(v, serial) && mdbdecode::SerialToParts(serial, p);
}

double Number(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) return std::strtod(Text(v).c_str(), nullptr);
    return sqlite3_value_double(v);
}

void ResultNumber(sqlite3_context* ctx, double d) {
    if (std::floor(d) == d && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, int64_t(d));
    else
        sqlite3_result_double(ctx, d);
}

std::string Now(bool date, bool time) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", date ? tm.tm_year + 1900 : 1899,
                  date ? tm.tm_mon + 1 : 12, date ? tm.tm_mday : 30, time ? tm.tm_hour : 0,
                  time ? tm.tm_min : 0, time ? tm.tm_sec : 0);
    return buf;
}

// Format(value, pattern) for the usual date and number patterns.
std::string FormatDate(const mdbdecode::TDateParts& p, const std::string& fmt) {
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    std::string f = fmt;
    std::string lf;
    for (char c : f)
        lf += char(std::tolower(static_cast<unsigned char>(c)));
    if (lf == "general date")
        f = "yyyy-mm-dd hh:nn:ss";
    else if (lf == "short date")
        f = "yyyy-mm-dd";
    else if (lf == "medium date")
        f = "dd-mmm-yy";
    else if (lf == "long date")
        f = "d mmmm yyyy";
    else if (lf == "short time")
        f = "hh:nn";
    else if (lf == "medium time" || lf == "long time")
        f = "hh:nn:ss";
    std::string out;
    char buf[16];
    bool lastWasHour = false;
    for (size_t i = 0; i < f.size();) {
        auto run = [&](char c) {
            size_t n = 0;
            while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == c)
                ++n;
            return n;
        };
        char c = char(std::tolower(static_cast<unsigned char>(f[i])));
        size_t n;
        if (c == 'y' && (n = run('y')) > 0) {
            std::snprintf(buf, sizeof buf, n <= 2 ? "%02d" : "%04d", n <= 2 ? p.Year % 100 : p.Year);
            out += buf;
        } else if (c == 'm' && (n = run('m')) > 0) {
            // "m" after an hour means minutes, as in Access.
            if (lastWasHour && n <= 2) {
                std::snprintf(buf, sizeof buf, n == 2 ? "%02d" : "%d", p.Minute);
                out += buf;
            } else if (n >= 4) {
                out += months[p.Month - 1];
            } else if (n == 3) {
                out += std::string(months[p.Month - 1]).substr(0, 3);
            } else {
                std::snprintf(buf, sizeof buf, n == 2 ? "%02d" : "%d", p.Month);
                out += buf;
            }
        } else if (c == 'd' && (n = run('d')) > 0) {
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", p.Day);
            out += buf;
        } else if (c == 'h' && (n = run('h')) > 0) {
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", p.Hour);
            out += buf;
            i += n;
            lastWasHour = true;
            continue;
        } else if (c == 'n' && (n = run('n')) > 0) {
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", p.Minute);
            out += buf;
        } else if (c == 's' && (n = run('s')) > 0) {
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", p.Second);
            out += buf;
        } else if (c == 'q') {
            n = 1;
            out += char('0' + (p.Month - 1) / 3 + 1);
        } else {
            n = 1;
            out += f[i];
            if (f[i] != ':') lastWasHour = false;
            i += n;
            continue;
        }
        i += n;
        if (c != 'm') lastWasHour = false;
    }
    return out;
}

std::string FormatNumber(double v, const std::string& fmt) {
    std::string lf;
    for (char c : fmt)
        lf += char(std::tolower(static_cast<unsigned char>(c)));
    std::string f = fmt;
    if (lf == "general number") return mdbdecode::FormatDouble(v);
    if (lf == "fixed")
        f = "0.00";
    else if (lf == "standard")
        f = "#,##0.00";
    else if (lf == "percent")
        f = "0.00%";
    else if (lf == "currency")
        f = "#,##0.00";
    size_t first = f.find_first_of("0#");
    if (first == std::string::npos) return fmt;
    size_t last = f.find_last_of("0#");
    std::string prefix = f.substr(0, first), body = f.substr(first, last - first + 1),
                suffix = f.substr(last + 1);
    if (suffix.find('%') != std::string::npos || prefix.find('%') != std::string::npos) v *= 100;
    size_t dot = body.find('.');
    int decimals = dot == std::string::npos ? 0 : int(body.size() - dot - 1);
    bool group = body.find(',') != std::string::npos;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
    std::string digits = buf;
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string frac = digits.find('.') == std::string::npos ? "" : digits.substr(digits.find('.'));
    if (group)
        for (int k = int(intPart.size()) - 3; k > 0; k -= 3)
            intPart.insert(size_t(k), ",");
    // A leading "#" drops a lone zero before the decimal point.
    if (intPart == "0" && body[0] == '#' &&
        (dot == std::string::npos || body.substr(0, dot).find('0') == std::string::npos))
        intPart.clear();
    bool negative = v < 0 && std::strtod(buf, nullptr) != 0;
    std::string out = negative ? "-" : "";
    out += prefix;
    out += intPart;
    out += frac;
    out += suffix;
    return out;
}

int64_t RoundHalfEven(double d) {
    double r = std::nearbyint(d); // default rounding mode: to nearest, ties to even
    return int64_t(r);
}

// -- the functions ----------------------------------------------------------

void FnConcat(sqlite3_context* ctx, int argc, TArgs argv) {
    std::string out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (IsNull(argv[i])) continue;
        any = true;
        out += Text(argv[i]);
    }
    if (any)
        ResultText(ctx, out);
    else
        sqlite3_result_null(ctx);
}

void FnLikePattern(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::string out;
    for (char c : Text(argv[0])) {
        if (c == '*')
            out += '%';
        else if (c == '?')
            out += '_';
        else if (c == '%' || c == '_' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    ResultText(ctx, out);
}

bool Truthy(sqlite3_value* v) {
    if (IsNull(v)) return false;
    return Number(v) != 0;
}

void FnIif(sqlite3_context* ctx, int, TArgs argv) {
    sqlite3_result_value(ctx, Truthy(argv[0]) ? argv[1] : argv[2]);
}

void FnNz(sqlite3_context* ctx, int argc, TArgs argv) {
    if (!IsNull(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    if (argc > 1) return sqlite3_result_value(ctx, argv[1]);
    ResultText(ctx, "");
}

void FnLen(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, int64_t(Decode(Text(argv[0])).size()));
}

void FnLeft(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::u32string s = Decode(Text(argv[0]));
    int64_t n = std::max<int64_t>(0, sqlite3_value_int64(argv[1]));
    ResultText(ctx, Encode(s.substr(0, size_t(std::min<int64_t>(n, int64_t(s.size()))))));
}

void FnRight(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::u32string s = Decode(Text(argv[0]));
    size_t n =
        size_t(std::min<int64_t>(std::max<int64_t>(0, sqlite3_value_int64(argv[1])), int64_t(s.size())));
    ResultText(ctx, Encode(s.substr(s.size() - n)));
}

void FnMid(sqlite3_context* ctx, int argc, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::u32string s = Decode(Text(argv[0]));
    int64_t start = sqlite3_value_int64(argv[1]);
    if (start < 1) {
        sqlite3_result_error(ctx, "Mid: the start position must be 1 or more", -1);
        return;
    }
    if (size_t(start) > s.size()) return ResultText(ctx, "");
    size_t len = argc > 2 && !IsNull(argv[2]) ? size_t(std::max<int64_t>(0, sqlite3_value_int64(argv[2])))
                                              : std::u32string::npos;
    ResultText(ctx, Encode(s.substr(size_t(start - 1), len)));
}

void FnUCase(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultText(ctx, Encode(MapCase(Decode(Text(argv[0])), true)));
}

void FnLCase(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultText(ctx, Encode(MapCase(Decode(Text(argv[0])), false)));
}

template <bool Left, bool Right> void FnTrim(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::string s = Text(argv[0]);
    size_t b = 0, e = s.size();
    if (Left)
        while (b < e && s[b] == ' ')
            ++b;
    if (Right)
        while (e > b && s[e - 1] == ' ')
            --e;
    ResultText(ctx, s.substr(b, e - b));
}

void FnInStr(sqlite3_context* ctx, int argc, TArgs argv) {
    // InStr([start,] text, sought[, compare]); text comparison ignores case.
    int first = 0;
    int64_t start = 1;
    if (argc >= 3 &&
        (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || sqlite3_value_type(argv[0]) == SQLITE_FLOAT)) {
        start = sqlite3_value_int64(argv[0]);
        first = 1;
    }
    if (IsNull(argv[first]) || IsNull(argv[first + 1])) return sqlite3_result_null(ctx);
    bool binary = argc > first + 2 && sqlite3_value_int64(argv[first + 2]) == 0;
    std::u32string s = Decode(Text(argv[first])), f = Decode(Text(argv[first + 1]));
    if (!binary) {
        s = MapCase(s, false);
        f = MapCase(f, false);
    }
    if (start < 1) start = 1;
    size_t pos = size_t(start - 1) <= s.size() ? s.find(f, size_t(start - 1)) : std::u32string::npos;
    sqlite3_result_int64(ctx, pos == std::u32string::npos ? 0 : int64_t(pos + 1));
}

void FnNow(sqlite3_context* ctx, int, TArgs) {
    ResultText(ctx, Now(true, true));
}
void FnDate(sqlite3_context* ctx, int, TArgs) {
    ResultText(ctx, Now(true, false));
}
void FnTime(sqlite3_context* ctx, int, TArgs) {
    ResultText(ctx, Now(false, true));
}

template <int Part> void FnDatePart(sqlite3_context* ctx, int, TArgs argv) {
    mdbdecode::TDateParts p;
    if (IsNull(argv[0]) || !PartsOf(argv[0], p)) return sqlite3_result_null(ctx);
    int v = Part == 0   ? p.Year
            : Part == 1 ? p.Month
            : Part == 2 ? p.Day
            : Part == 3 ? p.Hour
            : Part == 4 ? p.Minute
                        : p.Second;
    sqlite3_result_int64(ctx, v);
}

void FnDateSerial(sqlite3_context* ctx, int, TArgs argv) {
    for (int i = 0; i < 3; ++i)
        if (IsNull(argv[i])) return sqlite3_result_null(ctx);
    int64_t y = sqlite3_value_int64(argv[0]), m = sqlite3_value_int64(argv[1]),
            d = sqlite3_value_int64(argv[2]);
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    // Months and days beyond their range roll over, as in Access.
    int64_t m0 = m - 1;
    y += m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
    m0 = ((m0 % 12) + 12) % 12;
    if (y < -10000 || y > 20000) return sqlite3_result_null(ctx);
    double serial = double(mdbdecode::DaysFromCivil(int(y), int(m0 + 1), 1) + d - 1);
    ResultText(ctx, mdbdecode::FormatDateTime(serial));
}

void FnCStr(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        return ResultText(ctx, mdbdecode::FormatDouble(sqlite3_value_double(argv[0])));
    ResultText(ctx, Text(argv[0]));
}

void FnCLng(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, RoundHalfEven(Number(argv[0])));
}

void FnCDbl(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, Number(argv[0]));
}

void FnCCur(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    double v = double(RoundHalfEven(Number(argv[0]) * 10000.0)) / 10000.0;
    sqlite3_result_double(ctx, v);
}

void FnVal(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::string s;
    for (char c : Text(argv[0]))
        if (c != ' ' && c != '\t') s += c;
    ResultNumber(ctx, std::strtod(s.c_str(), nullptr));
}

void FnFormat(sqlite3_context* ctx, int argc, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::string fmt = argc > 1 && !IsNull(argv[1]) ? Text(argv[1]) : std::string();
    int type = sqlite3_value_type(argv[0]);
    bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    if (fmt.empty()) return FnCStr(ctx, 1, argv);
    if (fmt.find_first_of("0#") != std::string::npos ||
        (numeric && fmt.find_first_of("ymdhns") == std::string::npos))
        return ResultText(ctx, FormatNumber(Number(argv[0]), fmt));
    mdbdecode::TDateParts p;
    if (!PartsOf(argv[0], p)) return ResultText(ctx, Text(argv[0]));
    ResultText(ctx, FormatDate(p, fmt));
}

void FnIsNull(sqlite3_context* ctx, int, TArgs argv) {
    sqlite3_result_int(ctx, IsNull(argv[0]) ? 1 : 0);
}

void FnInt(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultNumber(ctx, std::floor(Number(argv[0])));
}

void FnFix(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultNumber(ctx, std::trunc(Number(argv[0])));
}

void FnChr(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    int64_t c = sqlite3_value_int64(argv[0]);
    if (c < 0 || c > 0x10FFFF) {
        sqlite3_result_error(ctx, "Chr: the character code is out of range", -1);
        return;
    }
    ResultText(ctx, Encode(std::u32string(1, char32_t(c))));
}

void FnAsc(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::u32string s = Decode(Text(argv[0]));
    if (s.empty()) {
        sqlite3_result_error(ctx, "Asc: the text is empty", -1);
        return;
    }
    sqlite3_result_int64(ctx, int64_t(s[0]));
}

void FnSpace(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    int64_t n = std::clamp<int64_t>(sqlite3_value_int64(argv[0]), 0, 1 << 20);
    ResultText(ctx, std::string(size_t(n), ' '));
}

// First() and Last(): the value of the first / last row of the group.
struct TFirstLast {
    sqlite3_value* Value;
    bool Set;
};

template <bool Last> void FirstLastStep(sqlite3_context* ctx, int, TArgs argv) {
    auto* st = static_cast<TFirstLast*>(sqlite3_aggregate_context(ctx, sizeof(TFirstLast)));
    if (!st) return;
    if (st->Set && !Last) return;
    if (st->Set) sqlite3_value_free(st->Value);
    st->Value = sqlite3_value_dup(argv[0]);
    st->Set = true;
}

void FirstLastFinal(sqlite3_context* ctx) {
    auto* st = static_cast<TFirstLast*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->Set) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, st->Value);
    sqlite3_value_free(st->Value);
}

} // namespace

void RegisterAccessSqlFunctions(sqlite3* db) {
    struct TFn {
        const char* Name;
        int Args;
        void (*Fn)(sqlite3_context*, int, sqlite3_value**);
        bool Deterministic;
    };
    static const TFn fns[] = {
        {"acc_concat", -1, FnConcat, true},
        {"acc_likepattern", 1, FnLikePattern, true},
        {"acc_iif", 3, FnIif, true},
        {"acc_nz", 1, FnNz, true},
        {"acc_nz", 2, FnNz, true},
        {"acc_len", 1, FnLen, true},
        {"acc_left", 2, FnLeft, true},
        {"acc_right", 2, FnRight, true},
        {"acc_mid", 2, FnMid, true},
        {"acc_mid", 3, FnMid, true},
        {"acc_ucase", 1, FnUCase, true},
        {"acc_lcase", 1, FnLCase, true},
        {"acc_trim", 1, FnTrim<true, true>, true},
        {"acc_ltrim", 1, FnTrim<true, false>, true},
        {"acc_rtrim", 1, FnTrim<false, true>, true},
        {"acc_instr", 2, FnInStr, true},
        {"acc_instr", 3, FnInStr, true},
        {"acc_instr", 4, FnInStr, true},
        {"acc_now", 0, FnNow, false},
        {"acc_date", 0, FnDate, false},
        {"acc_time", 0, FnTime, false},
        {"acc_year", 1, FnDatePart<0>, true},
        {"acc_month", 1, FnDatePart<1>, true},
        {"acc_day", 1, FnDatePart<2>, true},
        {"acc_hour", 1, FnDatePart<3>, true},
        {"acc_minute", 1, FnDatePart<4>, true},
        {"acc_second", 1, FnDatePart<5>, true},
        {"acc_dateserial", 3, FnDateSerial, true},
        {"acc_cstr", 1, FnCStr, true},
        {"acc_clng", 1, FnCLng, true},
        {"acc_cint", 1, FnCLng, true},
        {"acc_cdbl", 1, FnCDbl, true},
        {"acc_csng", 1, FnCDbl, true},
        {"acc_ccur", 1, FnCCur, true},
        {"acc_val", 1, FnVal, true},
        {"acc_format", 1, FnFormat, true},
        {"acc_format", 2, FnFormat, true},
        {"acc_isnull", 1, FnIsNull, true},
        {"acc_int", 1, FnInt, true},
        {"acc_fix", 1, FnFix, true},
        {"acc_chr", 1, FnChr, true},
        {"acc_asc", 1, FnAsc, true},
        {"acc_space", 1, FnSpace, true},
    };
    for (const auto& f : fns)
        sqlite3_create_function_v2(db, f.Name, f.Args,
                                   SQLITE_UTF8 | (f.Deterministic ? SQLITE_DETERMINISTIC : 0), nullptr, f.Fn,
                                   nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "acc_first", 1, SQLITE_UTF8, nullptr, nullptr, FirstLastStep<false>,
                               FirstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "acc_last", 1, SQLITE_UTF8, nullptr, nullptr, FirstLastStep<true>,
                               FirstLastFinal, nullptr);
}

} // namespace velmora
