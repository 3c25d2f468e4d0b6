/*
 * Registers the Access-style scalar functions and the First/Last aggregates on one SQLite
 * connection, then hands over to the format, operator and date registrations. Most scalar
 * functions return Null as soon as their main argument is Null. Text functions decode UTF-8 into
 * code points, so lengths and positions count characters rather than bytes. Clock functions build
 * text from local time through Now, and DateSerial formats a computed day number through
 * mdbdecode.
 */
#include "dac/access/AccessSqlFunctions.h"
#include "dac/access/AccessSqlValues.h"

#include "platform/Utf8.h"

#include "dac/DacSqlText.h"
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

using namespace accsql;
using TArgs = sqlite3_value**;

// Builds "YYYY-MM-DD hh:mm:ss" in local time; a missing date part becomes 1899-12-30 and a missing
// time part 00:00:00, so Time() at 14:05:09 gives "1899-12-30 14:05:09".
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

// Used by CLng and CInt: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
int64_t RoundHalfEven(double d) {
    double r = std::nearbyint(d); // default rounding mode: to nearest, ties to even
    return int64_t(r);
}

// -- the functions ----------------------------------------------------------

void FnConcat(sqlite3_context* ctx, int argc, TArgs argv) {
    // Null arguments are skipped rather than making the whole result Null: ("a", Null, "b") gives
    // "ab", and only an all-Null call gives Null.
    std::string out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (IsNull(argv[i])) continue;
        any = true;
        out += JoinText(argv[i]);
    }
    if (any)
        ResultText(ctx, out);
    else
        sqlite3_result_null(ctx);
}

void FnLikePattern(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultText(ctx, DacSql::LikePattern(Text(argv[0])));
}

// Null counts as false; anything else is true when its numeric value is not zero.
bool Truthy(sqlite3_value* v) {
    if (IsNull(v)) return false;
    return Number(v) != 0;
}

// Both branches arrive already evaluated; the chosen one is passed through with its SQLite type
// unchanged, and a Null condition picks the third argument.
void FnIif(sqlite3_context* ctx, int, TArgs argv) {
    sqlite3_result_value(ctx, Truthy(argv[0]) ? argv[1] : argv[2]);
}

void FnNz(sqlite3_context* ctx, int argc, TArgs argv) {
    if (!IsNull(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    // With no replacement given, Null becomes empty text.
    if (argc > 1) return sqlite3_result_value(ctx, argv[1]);
    ResultText(ctx, "");
}

void FnLen(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // Counts code points, so a two-byte UTF-8 letter counts as one.
    sqlite3_result_int64(ctx, int64_t(Decode(Text(argv[0])).size()));
}

void FnLeft(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::u32string s = Decode(Text(argv[0]));
    // A negative count becomes 0 and a count past the end takes the whole text.
    int64_t n = std::max<int64_t>(0, sqlite3_value_int64(argv[1]));
    ResultText(ctx, Encode(s.substr(0, size_t(std::min<int64_t>(n, int64_t(s.size()))))));
}

void FnRight(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::u32string s = Decode(Text(argv[0]));
    // Clamping n to 0..size keeps s.size() - n from wrapping: Right("abc", 5) gives "abc".
    size_t n =
        size_t(std::min<int64_t>(std::max<int64_t>(0, sqlite3_value_int64(argv[1])), int64_t(s.size())));
    ResultText(ctx, Encode(s.substr(s.size() - n)));
}

void FnMid(sqlite3_context* ctx, int argc, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::u32string s = Decode(Text(argv[0]));
    int64_t start = sqlite3_value_int64(argv[1]);
    // Positions are 1-based: Mid("hello", 2, 3) takes substr(1, 3), "ell".
    if (start < 1) {
        sqlite3_result_error(ctx, "Mid: the start position must be 1 or more", -1);
        return;
    }
    if (size_t(start) > s.size()) return ResultText(ctx, "");
    // An absent or Null length means the rest of the text; a negative length becomes 0 and gives
    // empty text.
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

// Strips only the ASCII space byte, working on raw bytes; this is sound in UTF-8 because that byte
// never occurs inside a multi-byte character.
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
    // A leading start position is recognised only with three or more arguments and a numeric first
    // argument; otherwise the third argument is the compare mode.
    if (argc >= 3 &&
        (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || sqlite3_value_type(argv[0]) == SQLITE_FLOAT)) {
        start = sqlite3_value_int64(argv[0]);
        first = 1;
    }
    if (IsNull(argv[first]) || IsNull(argv[first + 1])) return sqlite3_result_null(ctx);
    // Only a compare mode of 0 compares exactly; any other mode, or none, lower-cases both texts
    // first.
    bool binary = argc > first + 2 && sqlite3_value_int64(argv[first + 2]) == 0;
    std::u32string s = Decode(Text(argv[first])), f = Decode(Text(argv[first + 1]));
    if (!binary) {
        s = MapCase(s, false);
        f = MapCase(f, false);
    }
    if (start < 1) start = 1;
    // Searches from the 0-based index start - 1 and returns a 1-based position or 0: InStr(3,
    // "abcabc", "b") finds index 4 and returns 5. A start past the end returns 0.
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

// Part picks the field: 0 year, 1 month, 2 day, 3 hour, 4 minute, anything else second. Text that
// PartsOf cannot read gives Null.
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
    // Two-digit years follow a pivot: 0–29 become 2000–2029 and 30–99 become 1930–1999.
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    // Months and days beyond their range roll over, as in Access.
    int64_t m0 = m - 1;
    // Floor division carries surplus months into the year. For month 14, m0 = 13 adds one year and
    // leaves February. For month 0, m0 = -1 subtracts one year and gives December.
    y += m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
    m0 = ((m0 % 12) + 12) % 12;
    // The year bound keeps the int conversion below within range.
    if (y < -10000 || y > 20000) return sqlite3_result_null(ctx);
    // Days are added to the first of the month, so day 0 is the last day of the previous month and
    // day 32 runs into the next.
    double serial = double(mdbdecode::DaysFromCivil(int(y), int(m0 + 1), 1) + d - 1);
    ResultText(ctx, mdbdecode::FormatDateTime(serial));
}

void FnCLng(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // CInt shares this function, so both round half to even into a 64-bit integer.
    sqlite3_result_int64(ctx, RoundHalfEven(Number(argv[0])));
}

void FnCDbl(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, Number(argv[0]));
}

void FnCCur(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    TDecimal d;
    if (!DecimalOf(argv[0], d)) return sqlite3_result_error(ctx, "Type mismatch: CCur needs a number", -1);
    // Keeps four decimal places, the Currency precision; text that DecimalOf cannot read as a
    // number is an error rather than Null.
    ResultDecimal(ctx, DecimalRound(d, 4));
}

void FnVal(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::string s;
    // Spaces and tabs are removed anywhere, and strtod then reads the leading number. "1 2 3abc"
    // gives 123, and text with no number gives 0.
    for (char c : Text(argv[0]))
        if (c != ' ' && c != '\t') s += c;
    ResultNumber(ctx, std::strtod(s.c_str(), nullptr));
}

void FnIsNull(sqlite3_context* ctx, int, TArgs argv) {
    sqlite3_result_int(ctx, IsNull(argv[0]) ? 1 : 0);
}

void FnInt(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // Int floors and Fix truncates: -2.5 gives -3 here and -2 in Fix.
    ResultNumber(ctx, std::floor(Number(argv[0])));
}

void FnFix(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultNumber(ctx, std::trunc(Number(argv[0])));
}

void FnChr(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    int64_t c = sqlite3_value_int64(argv[0]);
    // Accepts any value from 0 to the largest Unicode code point.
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
    // The code point of the first character, not its first byte.
    sqlite3_result_int64(ctx, int64_t(s[0]));
}

void FnSpace(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // The count is clamped to 0..1,048,576 spaces.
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
    // If the allocation fails, the row is silently ignored.
    if (!st) return;
    // First keeps the first row it sees. Last frees the previous copy and keeps the current one,
    // so Null rows count as rows too.
    if (st->Set && !Last) return;
    if (st->Set) sqlite3_value_free(st->Value);
    st->Value = sqlite3_value_dup(argv[0]);
    st->Set = true;
}

void FirstLastFinal(sqlite3_context* ctx) {
    // A size of 0 returns nullptr when no row was ever stepped, so an empty group gives Null.
    auto* st = static_cast<TFirstLast*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->Set) return sqlite3_result_null(ctx);
    // sqlite3_result_value copies the value, so freeing the duplicate afterwards is sound.
    sqlite3_result_value(ctx, st->Value);
    sqlite3_value_free(st->Value);
}

} // namespace

// Names listed twice with different argument counts, such as acc_nz or acc_mid, register separate
// overloads that share one C function.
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
        {"acc_clng", 1, FnCLng, true},
        {"acc_cint", 1, FnCLng, true},
        {"acc_cdbl", 1, FnCDbl, true},
        {"acc_csng", 1, FnCDbl, true},
        {"acc_ccur", 1, FnCCur, true},
        {"acc_val", 1, FnVal, true},
        {"acc_isnull", 1, FnIsNull, true},
        {"acc_int", 1, FnInt, true},
        {"acc_fix", 1, FnFix, true},
        {"acc_chr", 1, FnChr, true},
        {"acc_asc", 1, FnAsc, true},
        {"acc_space", 1, FnSpace, true},
    };
    // The clock functions are left non-deterministic so that SQLite evaluates them on each call
    // instead of treating repeated calls as equal.
    for (const auto& f : fns)
        sqlite3_create_function_v2(db, f.Name, f.Args,
                                   SQLITE_UTF8 | (f.Deterministic ? SQLITE_DETERMINISTIC : 0), nullptr, f.Fn,
                                   nullptr, nullptr, nullptr);
    // First and Last are aggregates: step and final callbacks with no scalar function.
    sqlite3_create_function_v2(db, "acc_first", 1, SQLITE_UTF8, nullptr, nullptr, FirstLastStep<false>,
                               FirstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "acc_last", 1, SQLITE_UTF8, nullptr, nullptr, FirstLastStep<true>,
                               FirstLastFinal, nullptr);
    RegisterFormatFunctions(db);
    RegisterOperatorFunctions(db);
    RegisterDateFunctions(db);
}

} // namespace velmora
