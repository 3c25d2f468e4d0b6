/*
 * Turns date and time texts into a form the database parsers can read, once the detector or the
 * caller has named the spelling. Initialize, which the public constructor runs, builds the
 * per-entry format info, the converted-to-generic lookup and the offered list from the detector's
 * entries. FillOwnFormats, Rearrange, PostProcess and ConvertFormat do nothing here; the
 * ForDatabase helpers hold the behaviour the database parsers share. Parse stores the value and
 * the format in member state, picks a TFormatInfo, rearranges own formats or converts Excel
 * serials, then post-processes. Column detection walks the sample rows until a reading that is not
 * month-first settles the answer.
 */
#include "parse/DateFormatParser.h"

#include "core/TextUtils.h"
#include "parse/ParseError.h"
#include "parse/Regex.h"
#include "platform/SystemInfo.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

// The spellings the database parsers rearrange, in the order they are tested.
enum TRearrangeRow {
    rrDotsToDashes,       // yyyy.mm.dd, dd.mm.yyyy
    rrCompactDate,        // yyyymmdd
    rrYearMonth,          // yyyymm
    rrShortCompactDate,   // yymmdd
    rrDayFirstShortYear,  // dd/mm/yy, dd.mm.yy, dd-mm-yy
    rrShortYearDots,      // yy.mm.dd
    rrShortYearSlashes,   // yy/mm/dd
    rrDayMonthShortYear,  // dd mon yy
    rrMonthDayShortYear,  // mon dd, yy
    rrIsoT,               // yyyy-mm-ddThh24:mi:ss.fff
    rrDottedMonthFirst,   // mm.dd.yyyy hh24.mi.ss
    rrDottedDayFirstTime, // dd.mm.yyyy hh24:mi:ss
    rrCompactDateTime,    // yyyymmdd hh24:mi:ss
    rrUnderscoreAll,      // yyyy_mm_dd_hh24:mi:ss
    rrUnderscoreSpace,    // yyyy_mm_dd hh24:mi:ss (Access)
    rrUnderscoreTime,     // yyyy_mm_dd hh24_mi_ss (Access)
    rrDashedTimeMicro,    // yyyy-mm-dd-hh24.mi.ss.ffffff
    rrDottedTimeHundreds, // yyyy-mm-dd hh24.mi.ss.ff
    rrDottedFraction,     // yyyy.mm.dd hh24:mi:ss.fff
    rrPackedDateTime,     // yyyymmddhh24miss
    rrTrailingDot,        // dd.mm.yyyy.
    rrTrailingDotTime,    // dd.mm.yyyy. hh24:mi:ss
    rrColonDate,          // yyyy:mm:dd
    rrColonDateTime,      // yyyy:mm:dd hh24:mi:ss, yyyy:mm:dd hh24:mi:ssTZR
    rrDayNameYearLast,    // dy mon dd hh24:mi:ss TZR yyyy
    rrSlashMonthColon,    // dd/mon/yyyy:hh24:mi:ss TZR (Access)
};

struct TRowFormat {
    const char* Format;
    TRearrangeRow Row;
};

// Several spellings share one row. RowOf scans the table in order with SameText, so the first
// case-insensitive match gives the row.
const TRowFormat RowFormats[] = {
    {"yyyy.mm.dd", rrDotsToDashes},
    {"dd.mm.yyyy", rrDotsToDashes},
    {"yyyymmdd", rrCompactDate},
    {"yyyymm", rrYearMonth},
    {"yymmdd", rrShortCompactDate},
    {"dd/mm/yy", rrDayFirstShortYear},
    {"dd.mm.yy", rrDayFirstShortYear},
    {"dd-mm-yy", rrDayFirstShortYear},
    {"yy.mm.dd", rrShortYearDots},
    {"yy/mm/dd", rrShortYearSlashes},
    {"dd mon yy", rrDayMonthShortYear},
    {"mon dd, yy", rrMonthDayShortYear},
    {"yyyy-mm-ddThh24:mi:ss.fff", rrIsoT},
    {"mm.dd.yyyy hh24.mi.ss", rrDottedMonthFirst},
    {"dd.mm.yyyy hh24:mi:ss", rrDottedDayFirstTime},
    {"yyyymmdd hh24:mi:ss", rrCompactDateTime},
    {"yyyy_mm_dd_hh24:mi:ss", rrUnderscoreAll},
    {"yyyy_mm_dd hh24:mi:ss", rrUnderscoreSpace},
    {"yyyy_mm_dd hh24_mi_ss", rrUnderscoreTime},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", rrDashedTimeMicro},
    {"yyyy-mm-dd hh24.mi.ss.ff", rrDottedTimeHundreds},
    {"yyyy.mm.dd hh24:mi:ss.fff", rrDottedFraction},
    {"yyyymmddhh24miss", rrPackedDateTime},
    {"dd.mm.yyyy.", rrTrailingDot},
    {"dd.mm.yyyy. hh24:mi:ss", rrTrailingDotTime},
    {"yyyy:mm:dd", rrColonDate},
    {"yyyy:mm:dd hh24:mi:ss", rrColonDateTime},
    {"yyyy:mm:dd hh24:mi:ssTZR", rrColonDateTime},
    {"dy mon dd hh24:mi:ss TZR yyyy", rrDayNameYearLast},
    {"dd/mon/yyyy:hh24:mi:ss TZR", rrSlashMonthColon},
};

// Returns the enumerator as an int, or -1 when the format has no row, which the default case of
// RearrangeForDatabase ignores.
int RowOf(const std::string& format) {
    for (const auto& r : RowFormats)
        if (SameText(format, r.Format)) return r.Row;
    return -1;
}

// Pieces by 1-based position; positions beyond the text give shorter pieces.
std::string Copy(const std::string& s, size_t from1, size_t count) {
    // Position 0 is read as 1. Copy("20240131", 5, 2) is "01", and a copy starting past the end is
    // "".
    if (from1 == 0) from1 = 1;
    if (from1 > s.size()) return std::string();
    return s.substr(from1 - 1, count);
}

// Returns the whole text when x is absent, so Before(v, " ") of a date with no time part is the
// date.
std::string Before(const std::string& s, const std::string& x) {
    auto p = s.find(x);
    return p == std::string::npos ? s : s.substr(0, p);
}

// Returns an empty text when x is absent, so a date with no time part gets no time piece.
std::string After(const std::string& s, const std::string& x) {
    auto p = s.find(x);
    return p == std::string::npos ? std::string() : s.substr(p + x.size());
}

std::string ReplaceChar(std::string s, char from, char to) {
    for (char& c : s)
        if (c == from) c = to;
    return s;
}

// Replaces the first `count` occurrences of `from`, one after the other.
void ReplaceFirstN(std::string& s, char from, char to, int count) {
    // A count of 0 changes nothing. "2024_01_31_10:00:00" with '_' to '-' and a count of 2 gives
    // "2024-01-31_10:00:00".
    for (char& c : s) {
        if (count == 0) return;
        if (c == from) {
            c = to;
            --count;
        }
    }
}

// "dd.mm.yyyy" (with or without a trailing dot) as "yyyy-mm-dd".
std::string DottedDayFirstToIso(const std::string& date) {
    // Splits on every dot. The trailing dot of "31.01.2024." makes an empty fourth part, which is
    // ignored. Missing parts become empty, so "31.01" gives "-01-31".
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        auto p = date.find('.', start);
        parts.push_back(date.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    return part(2) + "-" + part(1) + "-" + part(0);
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Compiled once, on first use. It looks for an optional sign, an hour and optional minutes that
// end the text.
const TRegex& ZoneRegex() {
    static const TRegex re("[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$");
    return re;
}

// Matches a colon or dot followed by up to nine digits, with an optional space and day-period
// letters, at the end of the text.
const TRegex& FractionRegex() {
    static const TRegex re("([\\:|\\.]\\d{1,9})\\s?[A|a|P|p]?[M|m]?$");
    return re;
}

// Matches three one- or two-digit fields split by ':' or '.' at the end of the text. It checks
// that a full clock comes before a fraction.
const TRegex& ClockBeforeRegex() {
    static const TRegex re("\\d{1,2}[:.]\\d{1,2}[:.]\\d{1,2}$");
    return re;
}

// Read from the system once per process and shared by every parser.
char DefaultDecimalSeparator() {
    static const char separator = SystemDecimalSeparator();
    return separator;
}

[[noreturn]] void InvalidFloat(const std::string& text) {
    throw EParseError("'" + text + "' is not a valid floating point value");
}

// Pads to at least two digits; larger values are printed in full.
std::string TwoDigits(long long v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

} // namespace

// The TNoInit constructor skips Initialize, so a derived class can run it itself. While this
// constructor runs, the calls that Initialize makes to ConvertFormat and FillOwnFormats reach only
// this class's versions.
TDateFormatParser::TDateFormatParser() : TDateFormatParser(TNoInit{}) {
    Initialize();
}

TDateFormatParser::TDateFormatParser(TNoInit)
    : FDetector(std::make_unique<TDateFormatDetector>()),
      FTranslator(std::make_unique<TDateLocaleTranslator>()), FDecimalSeparator(DefaultDecimalSeparator()) {}

TDateFormatParser::~TDateFormatParser() = default;

// Rebuilds every derived table from the detector entries, in a set order. The converted pairs come
// first, then the own formats, then the infos, because MakeInfo reads FOwnFormats.
void TDateFormatParser::Initialize() {
    FConvertedFormats.clear();
    FGenericByConverted.clear();
    for (const auto& entry : FDetector->Entries()) {
        std::string converted = ConvertFormat(entry.FormatName);
        FConvertedFormats.emplace_back(converted, entry.FormatName);
        // Keys are lower-cased so that InfoForRequested finds a converted format written in any
        // case.
        FGenericByConverted.emplace(LowerCase(converted), entry.FormatName); // the first entry wins
    }
    FOwnFormats.clear();
    FillOwnFormats();
    FOfferedFormats.clear();
    // The offered list starts with auto-detect, then lists every converted entry format in
    // detector order, duplicates included.
    FOfferedFormats.push_back(AutoDetectFormat);
    for (const auto& pair : FConvertedFormats)
        FOfferedFormats.push_back(pair.first);

    FEntryInfo.clear();
    for (const auto& entry : FDetector->Entries())
        FEntryInfo.push_back(MakeInfo(entry.FormatName));
    // Parse uses this info when DetectIndex finds no entry.
    FCannotDetectInfo = MakeInfo(CannotDetectFormat);
    // Cleared together with the last-requested pointer, which points into this map.
    FRequestedInfo.clear();
    FLastRequested.clear();
    FLastRequestedInfo = nullptr;
}

// The flags come from substring tests on the generic name, and only HasMon ignores case. Row is
// looked up only for own formats, so a format that has a row but is not own gets -1 and is not
// rearranged.
TDateFormatParser::TFormatInfo TDateFormatParser::MakeInfo(const std::string& generic) const {
    TFormatInfo info;
    info.Generic = generic;
    for (const auto& own : FOwnFormats)
        if (SameText(own, generic)) info.Own = true;
    info.Row = info.Own ? RowOf(generic) : -1;
    info.Excel = SameText(generic, ExcelDateTimeFormat) || SameText(generic, ExcelDateFormat) ||
                 SameText(generic, ExcelTimeFormat);
    info.HasMon = UpperCase(generic).find("MON") != std::string::npos;
    info.HasAM = generic.find("AM") != std::string::npos;
    info.HasISODate = generic.find(ISODateFormat) != std::string::npos;
    info.HasTZR = generic.find("TZR") != std::string::npos;
    info.HasF = generic.find('f') != std::string::npos;
    info.HasDy = generic.find("dy") != std::string::npos;
    info.HasDyComma = generic.find("dy,") != std::string::npos;
    return info;
}

// The last format asked for is answered through the stored pointer, with no lookup. Other formats
// are found by their exact text. A format that converts back to an entry name gets that entry's
// info, and an unknown format is taken as its own generic name.
const TDateFormatParser::TFormatInfo& TDateFormatParser::InfoForRequested(const std::string& format) {
    if (FLastRequestedInfo && format == FLastRequested) return *FLastRequestedInfo;
    auto it = FRequestedInfo.find(format);
    if (it == FRequestedInfo.end()) {
        // Formats come per column, so the map stays small; a caller that
        // invents formats per value must not make it grow without end.
        if (FRequestedInfo.size() >= 1024) FRequestedInfo.clear();
        // When FRequestedInfo was just cleared, FLastRequestedInfo is set to the new element
        // below, so it never stays pointing into the emptied map.
        auto g = FGenericByConverted.find(LowerCase(format));
        it = FRequestedInfo.emplace(format, MakeInfo(g == FGenericByConverted.end() ? format : g->second))
                 .first;
    }
    FLastRequested = format;
    FLastRequestedInfo = &it->second;
    return it->second;
}

// These do nothing here: there are no own formats, no rearranging and no post-processing, and
// formats pass through unchanged.
void TDateFormatParser::FillOwnFormats() {}
void TDateFormatParser::Rearrange() {}
void TDateFormatParser::PostProcess() {}
std::string TDateFormatParser::ConvertFormat(const std::string& format) const {
    return format;
}
std::string TDateFormatParser::PassThrough(const std::string& text) const {
    return text;
}

// The "Cannot Detect" result is compared in any case after conversion, so with the plain
// ConvertFormat an undetected text gets the default format.
std::string TDateFormatParser::DetectConverted(const std::string& text) {
    std::string format = ConvertFormat(FDetector->Detect(text));
    if (SameText(format, "CANNOT DETECT")) return GetDefaultFormat();
    return format;
}

std::string TDateFormatParser::GetDefaultFormat() const {
    return ConvertFormat("yyyy-mm-dd hh24:mi:ss");
}

void TDateFormatParser::ClearCaches() {
    FMonthNameCache.clear();
    FDayPeriodCache.clear();
}

// The caches record which formats had local names under the old translator, so they are dropped
// with it.
void TDateFormatParser::SetTranslator(std::unique_ptr<TDateLocaleTranslator> translator) {
    FTranslator = std::move(translator);
    ClearCaches();
}

// Each detected sample clears the month-name and day-period caches.
std::string TDateFormatParser::DetectOne(const std::string& text) {
    ClearCaches();
    return FDetector->Detect(text);
}

namespace {

bool IsMonthFirstStart(const std::string& f) {
    return f.rfind("mm/dd", 0) == 0 || f.rfind("mm-dd", 0) == 0;
}
bool IsMonthFirstAnywhere(const std::string& f) {
    return f.find("mm/dd") != std::string::npos || f.find("mm-dd") != std::string::npos;
}

// The value at a column, "" when a row is shorter.
const std::string& Cell(const std::vector<std::string>& row, size_t position) {
    static const std::string empty;
    return position < row.size() ? row[position] : empty;
}

} // namespace

// Scans the column's non-empty values that are not "N/A", in row order. A month-first answer, or
// no answer, lets the scan go on so that a later value can settle the order. The last answer seen
// is kept when the rows run out.
std::string TDateFormatParser::DetectColumn(const TSampleRows& rows, size_t position) {
    std::string def = GetDefaultFormat();
    // Only the first row's width is checked. Shorter later rows give "" from Cell and are skipped.
    if (rows.empty() || position >= rows.front().size()) return def;
    std::string answer = CannotDetectFormat;
    for (const auto& row : rows) {
        const std::string& value = Cell(row, position);
        if (value.empty() || SameText(value, "N/A")) continue;
        answer = DetectOne(value);
        // A month-first reading may still turn day-first further down.
        if (IsMonthFirstStart(answer) || answer == CannotDetectFormat) continue;
        break;
    }
    if (SameText(answer, CannotDetectFormat)) return def;
    // The default is already converted, so it is returned as it is; any other answer is a generic
    // name and gets converted.
    return answer == def ? answer : ConvertFormat(answer);
}

// Works like DetectColumn, with these differences. It returns the detector's generic name
// unconverted. It does not skip "N/A". A month-first spelling anywhere in the name leaves the
// answer open. It returns upper-case "CANNOT DETECT" only when the column is out of range or every
// value is empty; if values were seen but none was detected, it returns the detector's "Cannot
// Detect".
std::string TDateFormatParser::DetectColumnForNToN(const TSampleRows& rows, size_t position) {
    std::string answer = "CANNOT DETECT";
    if (rows.empty() || position >= rows.front().size()) return answer;
    for (const auto& row : rows) {
        const std::string& value = Cell(row, position);
        if (value.empty()) continue;
        answer = DetectOne(value);
        if (IsMonthFirstAnywhere(answer) || answer == CannotDetectFormat) continue;
        break;
    }
    return answer;
}

std::string TDateFormatParser::Parse(const std::string& value, const std::string& format) {
    FValue = value;
    FRequestedFormat = format;
    // An empty value returns at once, so FInfo and FEffectiveFormat keep what the previous call
    // set.
    if (value.empty()) return FValue;
    if (SameText(format, DetectPerRecordFormat)) {
        int index = FDetector->DetectIndex(value);
        // FEntryInfo lines up with the detector entries by index, as Initialize built it.
        FInfo = index < 0 ? &FCannotDetectInfo : &FEntryInfo[index];
    } else {
        FInfo = &InfoForRequested(format);
    }
    FEffectiveFormat = FInfo->Generic;
    // Own formats take precedence over Excel ones. PostProcess runs in every non-empty case,
    // including formats that are neither.
    if (FInfo->Own)
        Rearrange();
    else if (FInfo->Excel)
        FValue = ExcelSerialToText(FValue, FDecimalSeparator);
    PostProcess();
    return FValue;
}

// "45322.5" gives day 45322 and 43200000 ms, so clock "12:00:00" and the result "2024-01-31
// 12:00:00". Without the fraction, "45322" gives "2024-01-31".
std::string TDateFormatParser::ExcelSerialToText(const std::string& value, char decimalSeparator) {
    std::string text = Trim(value);
    // The locale's separator is read; "." always is too, since that is the
    // only spelling the detector recognises as a serial number.
    std::string normal = text;
    if (decimalSeparator != '.') normal = ReplaceChar(normal, decimalSeparator, '.');
    // One leading '+' is dropped, because from_chars does not accept it.
    if (!normal.empty() && normal[0] == '+') normal.erase(0, 1);
    bool hasDigit = false;
    // Only digits, '.', signs and exponent letters pass. Anything else, such as a comma when the
    // separator is '.', raises EParseError before parsing.
    for (char c : normal) {
        if (IsAsciiDigit(c))
            hasDigit = true;
        else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            InvalidFloat(value);
    }
    if (!hasDigit) InvalidFloat(value);
    double serial = 0;
    auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), serial);
    // The whole text must be consumed, so "12.5e" fails.
    if (ec != std::errc() || end != normal.data() + normal.size()) InvalidFloat(value);

    // Days 1 January 0001 to 31 December 9999 are dates.
    constexpr double MinSerial = -693593.0, MaxSerial = 2958466.0;
    if (!(serial >= MinSerial && serial < MaxSerial)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", serial);
        throw EParseError(std::string("'") + buf + "' is not a valid date and time");
    }
    constexpr long long MSecsPerDay = 86400000LL;
    // The serial is rounded to whole milliseconds before it is split, so 0.999999999 gives
    // 86400000 ms and the clock "00:00:00".
    long long ms = std::llround(serial * static_cast<double>(MSecsPerDay));
    long long day = ms / MSecsPerDay; // towards zero, as the date type counts
    // The remainder is taken as a magnitude, so -0.25 gives "06:00:00". Every serial below 1,
    // negative ones included, returns only the clock.
    long long time = std::llabs(ms) % MSecsPerDay;
    std::string clock =
        TwoDigits(time / 3600000) + ":" + TwoDigits(time / 60000 % 60) + ":" + TwoDigits(time / 1000 % 60);
    if (serial < 1) return clock;

    using namespace std::chrono;
    year_month_day ymd{sys_days{days{day - 25569}}}; // day 25569 is 1 January 1970
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    // The time part is shown when a separator is written, not when the fraction is non-zero, so
    // "45322.0" gives "2024-01-31 00:00:00".
    bool hasFraction =
        text.find('.') != std::string::npos || text.find(decimalSeparator) != std::string::npos;
    return hasFraction ? std::string(date) + " " + clock : std::string(date);
}

// ---- shared by the database parsers ----

std::string TDateFormatParser::ConvertFormatForDatabase(const std::string& format) const {
    // "hh24" becomes "hh" and every 'f' becomes 'n', so "hh24:mi:ss.fff" reads "hh:mi:ss.nnn".
    std::string result = ReplaceAll(format, "hh24", "hh");
    return ReplaceChar(result, 'f', 'n');
}

// The own formats of the database parsers, in the order they are tried; the
// Access parser also knows the rows marked AccessOnly.
namespace {
// Holds the same spellings as RowFormats, but puts the compact date-time row after the underscore
// rows. This order is the one FOwnFormats gets.
const struct {
    const char* Format;
    bool AccessOnly;
} DatabaseOwnFormats[] = {
    {"yyyy.mm.dd", false},
    {"dd.mm.yyyy", false},
    {"yyyymmdd", false},
    {"yyyymm", false},
    {"yymmdd", false},
    {"dd/mm/yy", false},
    {"dd.mm.yy", false},
    {"dd-mm-yy", false},
    {"yy.mm.dd", false},
    {"yy/mm/dd", false},
    {"dd mon yy", false},
    {"mon dd, yy", false},
    {"yyyy-mm-ddThh24:mi:ss.fff", false},
    {"mm.dd.yyyy hh24.mi.ss", false},
    {"dd.mm.yyyy hh24:mi:ss", false},
    {"yyyy_mm_dd_hh24:mi:ss", false},
    {"yyyy_mm_dd hh24:mi:ss", true},
    {"yyyy_mm_dd hh24_mi_ss", true},
    {"yyyymmdd hh24:mi:ss", false},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", false},
    {"yyyy-mm-dd hh24.mi.ss.ff", false},
    {"yyyy.mm.dd hh24:mi:ss.fff", false},
    {"yyyymmddhh24miss", false},
    {"dd.mm.yyyy.", false},
    {"dd.mm.yyyy. hh24:mi:ss", false},
    {"yyyy:mm:dd", false},
    {"yyyy:mm:dd hh24:mi:ss", false},
    {"yyyy:mm:dd hh24:mi:ssTZR", false},
    {"dy mon dd hh24:mi:ss TZR yyyy", false},
    {"dd/mon/yyyy:hh24:mi:ss TZR", true},
};
} // namespace

// accessRows adds the three AccessOnly spellings. Without it they are not own formats, so MakeInfo
// gives them row -1.
void TDateFormatParser::FillOwnFormatsForDatabase(bool accessRows) {
    FOwnFormats.clear();
    for (const auto& row : DatabaseOwnFormats)
        if (accessRows || !row.AccessOnly) FOwnFormats.emplace_back(row.Format);
}

// Each case reshapes FValue into a dashed or spaced spelling. Several cases act only at the
// expected length and leave other lengths unchanged. "20240131" becomes "2024-01-31".
void TDateFormatParser::RearrangeForDatabase(bool accessRows) {
    std::string& v = FValue;
    const size_t n = v.size();
    // With no info, the switch gets -1 and takes the default case.
    switch (FInfo ? FInfo->Row : -1) {
    case rrDotsToDashes:
        v = ReplaceChar(v, '.', '-');
        break;
    case rrCompactDate:
        if (n == 8) v = Copy(v, 1, 4) + "-" + Copy(v, 5, 2) + "-" + Copy(v, 7, 2);
        break;
    case rrYearMonth:
        // The day is fixed at 01, so "202401" becomes "2024-01-01".
        v = Copy(v, 1, 4) + "-" + Copy(v, 5, 2) + "-01";
        break;
    case rrShortCompactDate:
        // "240131" becomes "24-01-31".
        if (n == 6) v = Copy(v, 1, 2) + "-" + Copy(v, 3, 2) + "-" + Copy(v, 5, 2);
        break;
    case rrDayFirstShortYear:
        // "31/01/24" becomes "24-01-31".
        if (n == 8) v = Copy(v, 7, 2) + "-" + Copy(v, 4, 2) + "-" + Copy(v, 1, 2);
        break;
    case rrShortYearDots:
        if (n == 8) v = ReplaceChar(v, '.', '-');
        break;
    case rrShortYearSlashes:
        if (n == 8) v = ReplaceChar(v, '/', '-');
        break;
    case rrDayMonthShortYear:
        if (n >= 9) {
            std::string afterFirst = After(v, " ");
            // "31 JAN 24" becomes "24 JAN 31": the last two bytes, the word after the first space,
            // then the first word.
            v = Copy(v, n - 1, 2) + " " + Trim(Before(afterFirst, " ")) + " " + Trim(Before(v, " "));
        }
        break;
    case rrMonthDayShortYear:
        // "JAN 31, 24" becomes "24 JAN 31".
        if (n >= 9)
            v = Trim(After(v, ",")) + " " + Trim(Before(v, " ")) + " " + Trim(Before(After(v, " "), ","));
        break;
    case rrIsoT:
        v = ReplaceChar(v, 'T', ' ');
        break;
    case rrDottedMonthFirst:
        // "01.31.2024 23.59.59" becomes "01/31/2024 23:59:59".
        v = ReplaceChar(Before(v, " "), '.', '/') + " " + ReplaceChar(After(v, " "), '.', ':');
        break;
    case rrDottedDayFirstTime:
        // "31.01.2024 23:59:59" becomes "2024-01-31 23:59:59".
        v = DottedDayFirstToIso(Before(v, " ")) + " " + After(v, " ");
        break;
    case rrCompactDateTime: {
        std::string d = Before(v, " ");
        v = Copy(d, 1, 4) + "-" + Copy(d, 5, 2) + "-" + Copy(d, 7, 2) + " " + After(v, " ");
        break;
    }
    case rrUnderscoreAll:
        // "2024_01_31_23:59:59" becomes "2024-01-31 23:59:59".
        ReplaceFirstN(v, '_', '-', 2);
        ReplaceFirstN(v, '_', ' ', 1);
        break;
    case rrUnderscoreSpace:
        if (accessRows) ReplaceFirstN(v, '_', '-', 2);
        break;
    case rrUnderscoreTime:
        if (accessRows) {
            ReplaceFirstN(v, '_', '-', 2);
            // "2024_01_31 23_59_59" becomes "2024-01-31 23:59:59".
            ReplaceFirstN(v, '_', ':', 2);
        }
        break;
    case rrDashedTimeMicro:
        // "2024-01-31-23.59.59.123456" becomes "2024-01-31 23.59.59.123456"; the dots in the time
        // stay.
        if (n >= 19) v = Copy(v, 1, 10) + " " + Copy(v, 12, n);
        break;
    case rrDottedTimeHundreds:
        if (n >= 22) v = Copy(v, 1, 19);
        break;
    case rrDottedFraction:
        // After the cut, the only dots left are in the date, so "2024.01.31 23:59:59.123" becomes
        // "2024-01-31 23:59:59".
        if (n >= 22) v = ReplaceChar(Copy(v, 1, 19), '.', '-');
        break;
    case rrPackedDateTime:
        // "20240131235959" becomes "2024-01-31 23:59:59".
        v = Copy(v, 1, 4) + "-" + Copy(v, 5, 2) + "-" + Copy(v, 7, 2) + " " + Copy(v, 9, 2) + ":" +
            Copy(v, 11, 2) + ":" + Copy(v, 13, 2);
        break;
    case rrTrailingDot:
        // "31.01.2024." becomes "2024-01-31".
        v = DottedDayFirstToIso(v);
        break;
    case rrTrailingDotTime:
        v = DottedDayFirstToIso(Before(v, " ")) + " " + After(v, " ");
        break;
    case rrColonDate:
        v = ReplaceChar(v, ':', '-');
        break;
    case rrColonDateTime:
        // Only the date part gets dashes, so a zone written straight after the seconds stays on
        // the time part.
        v = ReplaceChar(Before(v, " "), ':', '-') + " " + After(v, " ");
        break;
    // Cuts at fixed widths from the right: a four-byte year, a five-byte zone and an eight-byte
    // clock. The clock is replaced by a space, the year and clock are appended, and the zone is
    // kept only for Access.
    case rrDayNameYearLast: {
        std::string year = RightChars(v, 4);
        std::string rest = DropRight(v, 5);
        std::string zone = RightChars(rest, 5);
        rest = DropRight(rest, 6);
        std::string clock = RightChars(rest, 8);
        if (auto p = rest.find(clock); !clock.empty() && p != std::string::npos)
            rest.replace(p, clock.size(), " ");
        v = rest + year + " " + clock;
        if (accessRows) v += " " + zone;
        break;
    }
    case rrSlashMonthColon:
        // "31/Jan/2024:23:59:59 +0100" becomes "31/Jan/2024 23:59:59 +0100".
        if (accessRows) v = Before(v, ":") + " " + After(v, ":");
        break;
    default:
        break;
    }
}

// Compares by exact text, case included.
bool TDateFormatParser::InCache(const std::vector<std::string>& cache) const {
    for (const auto& f : cache)
        if (f == FEffectiveFormat) return true;
    return false;
}

// The steps run in a fixed order over FValue, each on the output of the one before. The month-name
// and day-period caches remember effective formats for which a local name was found once, so later
// values of that format are translated without the check.
void TDateFormatParser::PostProcessForDatabase() {
    // Falls back to the cannot-detect flags when FInfo is unset.
    const TFormatInfo& info = FInfo ? *FInfo : FCannotDetectInfo;
    std::string& v = FValue;

    // 1. Local month names.
    if (InCache(FMonthNameCache) || (info.HasMon && FTranslator->HasLocalMonthName(v))) {
        if (!InCache(FMonthNameCache)) FMonthNameCache.push_back(FEffectiveFormat);
        v = FTranslator->TranslateMonthNames(v);
    }
    // 2. Local day-period markers.
    if (InCache(FDayPeriodCache) || (info.HasAM && FTranslator->HasLocalDayPeriod(v))) {
        if (!InCache(FDayPeriodCache)) FDayPeriodCache.push_back(FEffectiveFormat);
        v = FTranslator->TranslateDayPeriod(v);
    }
    // 3. ISODate("...") wrapper; the marker is matched in any case, as detection does.
    if (info.HasISODate) {
        std::string upper = UpperCase(v);
        auto open = upper.find("ISODATE(\"");
        if (open != std::string::npos) {
            // 9 is the length of the marker ISODATE(" itself. A missing closing quote keeps
            // everything after the marker.
            size_t from = open + 9;
            auto close = v.find("\")", from);
            v = v.substr(from, close == std::string::npos ? std::string::npos : close - from);
        }
    }
    // 4. Time-zone offset, then a trailing "GMT".
    if (info.HasTZR || info.HasISODate) {
        size_t start, length;
        // A zone is at most six bytes ("+08:00") and ends the text (or a final line break).
        if (ZoneRegex().Find(v, start, length, 0, v.size() > 7 ? v.size() - 7 : 0) && length > 0) {
            // Digits right after ":" belong to the clock, not to a zone (the
            // zone may already be gone); an ISO text only has a zone after its
            // time part.
            bool clockDigits = start > 0 && v[start - 1] == ':';
            // "2024-01-31T10:00:00+01:00" loses "+01:00", because the 'T' comes before the zone.
            bool afterTime = true;
            if (!info.HasTZR) {
                auto t = v.find_first_of("T ");
                afterTime = t != std::string::npos && t < start;
            }
            if (!clockDigits && afterTime) v.erase(start, length);
        }
        // The text is cut at its first "GMT".
        if (v.size() >= 3 && v.compare(v.size() - 3, 3, "GMT") == 0) v = v.substr(0, v.find("GMT"));
    }
    // 5. One trailing "Z".
    if (!v.empty() && v.back() == 'Z') v.pop_back();
    // 6. Fraction digits.
    if (info.HasF || info.HasISODate) {
        size_t start, length;
        // The match is at most 13 bytes (".123456789 PM") and ends the text (or
        // a final line break), so the search can start late.
        if (FractionRegex().Find(v, start, length, 1, v.size() > 14 ? v.size() - 14 : 0)) {
            // Only digits after a full hh:mi:ss are a fraction; otherwise the
            // match is the seconds (no fraction written, or already cut off).
            size_t from = start > 9 ? start - 9 : 0;
            if (ClockBeforeRegex().IsMatch(std::string_view(v).substr(from, start - from)))
                v.erase(start, length);
        }
    }
    // 7. The "T" between date and time.
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        if (v[i] == 'T' && IsAsciiDigit(v[i - 1]) && IsAsciiDigit(v[i + 1])) {
            v[i] = ' ';
            break;
        }
    }
    // 8. Day name.
    if (info.HasDy) {
        // Drops everything up to the first separator, so "Wed, 31 Jan 2024" becomes "31 Jan 2024".
        const char* separator = info.HasDyComma ? "," : " ";
        if (v.find(separator) != std::string::npos) v = Trim(After(v, separator));
    }
}

} // namespace velmora
