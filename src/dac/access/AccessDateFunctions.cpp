// DateAdd, DateDiff, DatePart and Weekday with the interval codes of Access:
// "yyyy" year, "q" quarter, "m" month, "y" day of year, "d" day, "w"
// weekday, "ww" week, "h" hour, "n" minute, "s" second. Weeks start on
// Sunday unless a first day of the week is given (1 = Sunday ... 7 =
// Saturday, 0 = Sunday); the first week of a year is the one with 1 January.
#include "dac/access/AccessSqlValues.h"

#include "core/TextUtils.h"

#include <cmath>

namespace velmora::accsql {

namespace {

using TArgs = sqlite3_value**;

// Bad marks any text that is not one of the codes.
enum class TInterval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Bad };

TInterval IntervalOf(sqlite3_value* v) {
    // Codes are compared after trimming and lower-casing, so " YYYY " is Year and "yy" is Bad.
    std::string s = LowerCase(Trim(Text(v)));
    static const std::pair<const char*, TInterval> codes[] = {
        {"yyyy", TInterval::Year},   {"q", TInterval::Quarter}, {"m", TInterval::Month},
        {"y", TInterval::DayOfYear}, {"d", TInterval::Day},     {"w", TInterval::Weekday},
        {"ww", TInterval::Week},     {"h", TInterval::Hour},    {"n", TInterval::Minute},
        {"s", TInterval::Second}};
    for (const auto& [code, interval] : codes)
        if (s == code) return interval;
    return TInterval::Bad;
}

void BadInterval(sqlite3_context* ctx, const char* fn, sqlite3_value* v) {
    std::string m =
        std::string(fn) + ": \"" + Text(v) + "\" is no interval (yyyy, q, m, y, d, w, ww, h, n or s)";
    sqlite3_result_error(ctx, m.c_str(), int(m.size()));
}

// A day serial as whole seconds on a straight time line: Access counts
// negative serials as a day before 1899-12-30 plus a positive time of day.
int64_t Seconds(double serial) {
    // The time of day is counted forwards from the day, whatever its sign: -1.25 is day -1 plus
    // 6:00, which is -86400 + 21600 = -64800 seconds.
    double day = std::trunc(serial), frac = std::fabs(serial - day);
    return int64_t(day) * 86400 + std::llround(frac * 86400);
}

double SerialOfSeconds(int64_t secs) {
    // Reverses Seconds: -64800 gives day -1 and rest 21600, so frac 0.25 and serial -1.25 again.
    int64_t day = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    int64_t rest = secs - day * 86400;
    double frac = double(rest) / 86400.0;
    return day < 0 ? double(day) - frac : double(day) + frac;
}

int64_t DayOf(int64_t secs) {
    // Floor division by a day, so one second before serial 0 belongs to day -1.
    return secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
}

// 1 = Sunday for serial days (1899-12-31 was a Sunday).
int WeekdayOfDay(int64_t day) {
    // Day 1 gives 1 (Sunday); day 0 gives ((-1 % 7) + 7) % 7 + 1 = 7 (Saturday).
    return int(((day - 1) % 7 + 7) % 7) + 1;
}

int FirstDayArg(int argc, TArgs argv, int at) {
    if (argc <= at || IsNull(argv[at])) return 1;
    int64_t f = sqlite3_value_int64(argv[at]);
    // A missing, null or out-of-range value gives 1, so 0 also means Sunday.
    return f >= 1 && f <= 7 ? int(f) : 1;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    // Rounds toward minus infinity for positive b: FloorDiv(-1, 7) is -1, where C++ division gives
    // 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool DateArg(sqlite3_context* ctx, sqlite3_value* v, double& serial, mdbdecode::TDateParts& p,
             const char* fn) {
    // On failure the error is already set on ctx, so callers must return without setting a result.
    if (SerialOf(v, serial) && mdbdecode::SerialToParts(serial, p)) return true;
    std::string m = std::string("Type mismatch: ") + fn + " needs a date, not '" + Text(v) + "'";
    sqlite3_result_error(ctx, m.c_str(), int(m.size()));
    return false;
}

void FnDateAdd(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0]) || IsNull(argv[1]) || IsNull(argv[2])) return sqlite3_result_null(ctx);
    TInterval iv = IntervalOf(argv[0]);
    if (iv == TInterval::Bad) return BadInterval(ctx, "DateAdd", argv[0]);
    double serial;
    mdbdecode::TDateParts p;
    if (!DateArg(ctx, argv[2], serial, p, "DateAdd")) return;
    // The count is rounded with nearbyint, which under the default rounding mode sends halves to
    // the even integer.
    int64_t n = int64_t(std::nearbyint(Number(argv[1])));
    int64_t secs = Seconds(serial);
    // Kept apart so calendar steps keep the clock time of the start date.
    int64_t timeOfDay = secs - DayOf(secs) * 86400;
    int64_t months = iv == TInterval::Year      ? n * 12
                     : iv == TInterval::Quarter ? n * 3
                     : iv == TInterval::Month   ? n
                                                : 0;
    // Year, quarter and month go by calendar months, even when the count is 0.
    if (months != 0 || iv == TInterval::Year || iv == TInterval::Quarter || iv == TInterval::Month) {
        int64_t m0 = int64_t(p.Year) * 12 + (p.Month - 1) + months;
        // Example: 31 January 2024 plus one month gives m0 of January plus 1, so 2024 and month 2;
        // last is 29, so the day is clamped to 29 February.
        int y = int(FloorDiv(m0, 12)), m = int(m0 - int64_t(y) * 12) + 1;
        if (y < 100 || y > 9999)
            return sqlite3_result_error(ctx, "DateAdd: the date leaves the calendar", -1);
        static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int last = days[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 1 : 0);
        int64_t day = mdbdecode::DaysFromCivil(y, m, std::min(p.Day, last));
        return ResultDate(ctx, SerialOfSeconds(day * 86400 + timeOfDay));
    }
    // Day of year, day and weekday all step by one day.
    int64_t step = iv == TInterval::Week     ? 7 * 86400
                   : iv == TInterval::Hour   ? 3600
                   : iv == TInterval::Minute ? 60
                   : iv == TInterval::Second ? 1
                                             : 86400;
    ResultDate(ctx, SerialOfSeconds(secs + n * step));
}

void FnDateDiff(sqlite3_context* ctx, int argc, TArgs argv) {
    if (IsNull(argv[0]) || IsNull(argv[1]) || IsNull(argv[2])) return sqlite3_result_null(ctx);
    TInterval iv = IntervalOf(argv[0]);
    if (iv == TInterval::Bad) return BadInterval(ctx, "DateDiff", argv[0]);
    double s1, s2;
    mdbdecode::TDateParts a, b;
    if (!DateArg(ctx, argv[1], s1, a, "DateDiff") || !DateArg(ctx, argv[2], s2, b, "DateDiff")) return;
    int64_t x = Seconds(s1), y = Seconds(s2);
    int64_t r = 0;
    switch (iv) {
    case TInterval::Year:
        // Boundaries crossed, not time elapsed: from 31 December 2023 to 1 January 2024 the year
        // count is 1.
        r = b.Year - a.Year;
        break;
    case TInterval::Quarter:
        r = (int64_t(b.Year) * 4 + (b.Month - 1) / 3) - (int64_t(a.Year) * 4 + (a.Month - 1) / 3);
        break;
    case TInterval::Month:
        r = (int64_t(b.Year) * 12 + b.Month) - (int64_t(a.Year) * 12 + a.Month);
        break;
    case TInterval::DayOfYear:
    case TInterval::Day:
        r = DayOf(y) - DayOf(x);
        break;
    case TInterval::Weekday: // whole weeks between the two days
        // Truncates toward zero, so -10 days gives -1.
        r = (DayOf(y) - DayOf(x)) / 7;
        break;
    case TInterval::Week: { // first days of the week crossed
        int f = FirstDayArg(argc, argv, 3);
        // Counts weeks that start on day f modulo 7; with f = 1 (Sunday), days 1 to 7 are week 0
        // and day 8 week 1, so Saturday to the next Sunday gives 1.
        r = FloorDiv(DayOf(y) - f, 7) - FloorDiv(DayOf(x) - f, 7);
        break;
    }
    case TInterval::Hour:
        // Floored, so 10:59 to 11:00 counts one hour.
        r = FloorDiv(y, 3600) - FloorDiv(x, 3600);
        break;
    case TInterval::Minute:
        r = FloorDiv(y, 60) - FloorDiv(x, 60);
        break;
    default:
        r = y - x;
        break;
    }
    sqlite3_result_int64(ctx, r);
}

int WeekdayFrom(int64_t day, int firstDay) {
    // Renumbers from the given first day: with Monday (2) first, Sunday (1) becomes (1 - 2 + 7) %
    // 7 + 1 = 7.
    return (WeekdayOfDay(day) - firstDay + 7) % 7 + 1;
}

void FnDatePart(sqlite3_context* ctx, int argc, TArgs argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    TInterval iv = IntervalOf(argv[0]);
    if (iv == TInterval::Bad) return BadInterval(ctx, "DatePart", argv[0]);
    double serial;
    mdbdecode::TDateParts p;
    if (!DateArg(ctx, argv[1], serial, p, "DatePart")) return;
    int64_t day = DayOf(Seconds(serial));
    int64_t jan1 = mdbdecode::DaysFromCivil(p.Year, 1, 1);
    int firstDay = FirstDayArg(argc, argv, 2);
    int64_t r = 0;
    switch (iv) {
    case TInterval::Year:
        r = p.Year;
        break;
    case TInterval::Quarter:
        r = (p.Month - 1) / 3 + 1;
        break;
    case TInterval::Month:
        r = p.Month;
        break;
    case TInterval::DayOfYear:
        // 1 January gives 1.
        r = day - jan1 + 1;
        break;
    case TInterval::Day:
        r = p.Day;
        break;
    case TInterval::Weekday:
        r = WeekdayFrom(day, firstDay);
        break;
    case TInterval::Week:
        // Week 1 holds 1 January: if 1 January is weekday 3, then 1 January + 4 gives (4 + 3 - 1)
        // / 7 + 1 = 1 and 1 January + 5 gives 2.
        r = (day - jan1 + WeekdayFrom(jan1, firstDay) - 1) / 7 + 1;
        break;
    case TInterval::Hour:
        r = p.Hour;
        break;
    case TInterval::Minute:
        r = p.Minute;
        break;
    default:
        r = p.Second;
        break;
    }
    sqlite3_result_int64(ctx, r);
}

void FnWeekday(sqlite3_context* ctx, int argc, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    double serial;
    mdbdecode::TDateParts p;
    if (!DateArg(ctx, argv[0], serial, p, "Weekday")) return;
    // The optional second argument is the first day of the week.
    sqlite3_result_int64(ctx, WeekdayFrom(DayOf(Seconds(serial)), FirstDayArg(argc, argv, 1)));
}

} // namespace

void RegisterDateFunctions(sqlite3* db) {
    // Marked deterministic so SQLite may reuse a result for equal arguments within a statement.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct TFn {
        const char* Name;
        int Args;
        void (*Fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // One entry per argument count, since SQLite binds a function to a fixed arity; calls with
    // other counts fail when prepared.
    static const TFn fns[] = {
        {"acc_dateadd", 3, FnDateAdd},   {"acc_datediff", 3, FnDateDiff}, {"acc_datediff", 4, FnDateDiff},
        {"acc_datediff", 5, FnDateDiff}, {"acc_datepart", 2, FnDatePart}, {"acc_datepart", 3, FnDatePart},
        {"acc_datepart", 4, FnDatePart}, {"acc_weekday", 1, FnWeekday},   {"acc_weekday", 2, FnWeekday},
    };
    for (const auto& f : fns)
        sqlite3_create_function_v2(db, f.Name, f.Args, flags, nullptr, f.Fn, nullptr, nullptr, nullptr);
}

} // namespace velmora::accsql
