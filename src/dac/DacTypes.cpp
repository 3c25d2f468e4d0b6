/*
 * Converts between the data-access layer's type and value forms: field-type names both ways,
 * declared SQL column types to a type description, values to text, case-insensitive name=value
 * options, and timestamps among text, calendar fields and the day-count double. Field-type names
 * live in one table indexed by enumerator value, checked against the enumeration at compile time.
 * Declared types are looked up by exact name first and then by SQLite-style substring rules. Date
 * arithmetic goes through DaysFromCivil and CivilFromDays, which count from 1970-01-01;
 * subtracting or adding kDelphiEpoch moves day 0 to 1899-12-30.
 */
#include "dac/DacTypes.h"

#include "core/TextUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

// The index of each name is its enumerator's value, so names must stay in enumeration order.
const char* const kFieldTypeNames[] = {
    "ftUnknown",      "ftString",      "ftSmallint", "ftInteger",       "ftWord",
    "ftBoolean",      "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
    "ftTime",         "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
    "ftBlob",         "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
    "ftDBaseOle",     "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
    "ftLargeint",     "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
    "ftOraBlob",      "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
    "ftGuid",         "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo",
    "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      "ftByte",
    "ftExtended",     "ftConnection",  "ftParams",   "ftStream",        "ftTimeStampOffset",
    "ftObject",       "ftSingle"};
constexpr int kFieldTypeCount = sizeof(kFieldTypeNames) / sizeof(kFieldTypeNames[0]);
// Adding an enumerator without a name, or a name without an enumerator, stops the build here.
static_assert(kFieldTypeCount == ftSingle + 1, "field type names out of step with the enumeration");

struct TDeclName {
    const char* Name;
    TFieldType Type;
};

// Declared type names as the providers write them in virtual-table
// declarations, plus the usual SQL spellings.
const TDeclName kDeclNames[] = {
    {"CHAR", ftFixedChar},
    {"CHARACTER", ftFixedChar},
    {"NCHAR", ftFixedWideChar},
    {"WCHAR", ftFixedWideChar},
    {"VARCHAR", ftString},
    {"EXTVARCHAR", ftString},
    {"STRING", ftString},
    {"NVARCHAR", ftWideString},
    {"WVARCHAR", ftWideString},
    {"EXTWVARCHAR", ftWideString},
    {"TEXT", ftMemo},
    {"MEMO", ftMemo},
    {"CLOB", ftMemo},
    {"LONGCHAR", ftWideMemo},
    {"WTEXT", ftWideMemo},
    {"NTEXT", ftWideMemo},
    {"INTEGER", ftInteger},
    {"INT", ftInteger},
    {"LONG", ftInteger},
    {"MEDIUMINT", ftInteger},
    {"BIGINT", ftLargeint},
    {"INT64", ftLargeint},
    {"UBIGINT", ftLargeint},
    {"LARGEINT", ftLargeint},
    {"SMALLINT", ftSmallint},
    {"INT2", ftSmallint},
    {"TINYINT", ftShortint},
    {"SHORTINT", ftShortint},
    {"BYTE", ftByte},
    {"WORD", ftWord},
    {"LONGWORD", ftLongWord},
    {"COUNTER", ftAutoInc},
    {"AUTOINC", ftAutoInc},
    {"AUTOINCREMENT", ftAutoInc},
    {"FLOAT", ftFloat},
    {"DOUBLE", ftFloat},
    {"DOUBLE PRECISION", ftFloat},
    {"REAL", ftFloat},
    {"SINGLE", ftSingle},
    {"EXTENDED", ftExtended},
    {"MONEY", ftCurrency},
    {"CURRENCY", ftCurrency},
    {"NUMERIC", ftFMTBcd},
    {"DECIMAL", ftFMTBcd},
    {"FMTBCD", ftFMTBcd},
    {"BCD", ftBCD},
    {"DATE", ftDate},
    {"TIME", ftTime},
    {"DATETIME", ftDateTime},
    {"TIMESTAMP", ftTimeStamp},
    {"TIMESTAMPOFFSET", ftTimeStampOffset},
    {"BOOLEAN", ftBoolean},
    {"BOOL", ftBoolean},
    {"BIT", ftBoolean},
    {"LOGICAL", ftBoolean},
    {"BYTES", ftBytes},
    {"BINARY", ftBytes},
    {"VARBYTES", ftVarBytes},
    {"VARBINARY", ftVarBytes},
    {"EXTVARBYTES", ftVarBytes},
    {"BLOB", ftBlob},
    {"LONGBINARY", ftBlob},
    {"IMAGE", ftGraphic},
    {"GRAPHIC", ftGraphic},
    {"GUID", ftGuid},
    {"UNIQUEIDENTIFIER", ftGuid},
    {"OBJECT", ftObject},
    {"ARRAY", ftArray},
    {"ATABLE", ftDataSet},
    {"CURSOR", ftCursor},
    {"XML", ftWideMemo},
};

// Only spaces are trimmed; the rest must be a whole decimal int, so "10 " reads 10 while "max",
// "+5" and an overflowing number give false.
bool ParseIntPart(std::string_view s, int& out) {
    s = std::string_view(s.data(), s.size());
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Digits at s[pos .. pos+n) as a number; false when any is not a digit.
bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
    // A stretch that runs past the end fails before any digit is read.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// Days from 0001-01-01 style civil date to 1899-12-30 (days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Shifting the year so it begins in March puts the leap day last. For 1970-01-01 the steps
    // give era 4, yoe 369, doy 306 and doe 135080, and 4*146097 + 135080 - 719468 = 0, so the
    // result counts days from 1970-01-01.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // Inverse of DaysFromCivil: z = 0 gives 1970-01-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Day 1899-12-30 on that scale, -25569; TDateTime days are offsets from it.
const std::int64_t kDelphiEpoch = DaysFromCivil(1899, 12, 30);

} // namespace

std::string FieldTypeName(TFieldType type) {
    int i = static_cast<int>(type);
    // An out-of-range cast value gives "" instead of reading past the table.
    return i >= 0 && i < kFieldTypeCount ? kFieldTypeNames[i] : std::string();
}

TFieldType FieldTypeFromName(std::string_view name) {
    for (int i = 0; i < kFieldTypeCount; ++i)
        if (SameText(name, kFieldTypeNames[i])) return static_cast<TFieldType>(i);
    return ftUnknown;
}

TDacTypeDesc FieldTypeFromDeclType(std::string_view declType) {
    TDacTypeDesc d;
    std::string decl = Trim(std::string(declType));
    // A blank declaration keeps the default ftUnknown with zero size, precision and scale.
    if (decl.empty()) return d;
    std::string name = decl;
    std::string args;
    auto open = decl.find('(');
    if (open != std::string::npos) {
        name = Trim(decl.substr(0, open));
        auto close = decl.find(')', open);
        // Without a ')' the arguments run to the end of the text.
        args = decl.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    // "UNSIGNED BIG INT", "VARCHAR2" and the like: the whole name first, then
    // SQLite's affinity rules.
    std::string upper = UpperCase(name);
    d.DataType = ftUnknown;
    // Exact names win first, so "DOUBLE PRECISION" and "INT" take their table types before the
    // substring rules.
    for (const auto& n : kDeclNames)
        if (upper == n.Name) {
            d.DataType = n.Type;
            break;
        }
    if (d.DataType == ftUnknown) {
        // The order follows SQLite's affinity rules: "UNSIGNED BIG INT" gives ftLargeint,
        // "VARCHAR2" gives ftString, and a name matching none, such as "NUMBER", gives ftFMTBcd.
        if (upper.find("INT") != std::string::npos)
            d.DataType = ftLargeint;
        else if (upper.find("CHAR") != std::string::npos || upper.find("CLOB") != std::string::npos ||
                 upper.find("TEXT") != std::string::npos)
            d.DataType = ftString;
        else if (upper.find("BLOB") != std::string::npos)
            d.DataType = ftBlob;
        else if (upper.find("REAL") != std::string::npos || upper.find("FLOA") != std::string::npos ||
                 upper.find("DOUB") != std::string::npos)
            d.DataType = ftFloat;
        else
            d.DataType = ftFMTBcd; // NUMERIC affinity
    }
    if (!args.empty()) {
        auto comma = args.find(',');
        int a = 0, b = 0;
        // With no comma, substr(0, npos) passes all of the arguments as the first number.
        bool hasA = ParseIntPart(std::string_view(args).substr(0, comma), a);
        bool hasB = comma != std::string::npos && ParseIntPart(std::string_view(args).substr(comma + 1), b);
        // "NUMERIC(10,2)" gives Precision 10, Scale 2 and also Size 10.
        if (IsFloatFieldType(d.DataType)) {
            if (hasA) d.Precision = a;
            if (hasB) d.Scale = b;
            if (hasA) d.Size = a;
        } else if (hasA) {
            d.Size = a;
        }
    }
    return d;
}

TDacValue TDacValue::FromInt(std::int64_t v) {
    TDacValue r;
    r.SetInt(v);
    return r;
}
TDacValue TDacValue::FromFloat(double v) {
    TDacValue r;
    r.SetFloat(v);
    return r;
}
TDacValue TDacValue::FromText(std::string v) {
    TDacValue r;
    // Setting the kind and moving the text in avoids the copy that SetText would make.
    r.Kind = TDacValueKind::Text;
    r.Bytes = std::move(v);
    return r;
}
TDacValue TDacValue::FromBlob(std::string v) {
    TDacValue r;
    r.Kind = TDacValueKind::Blob;
    r.Bytes = std::move(v);
    return r;
}

bool TDacValue::operator==(const TDacValue& o) const {
    // Kinds must match, so text and blob with the same bytes differ; fields unused by the kind are
    // not compared, and a NaN float never equals itself.
    if (Kind != o.Kind) return false;
    switch (Kind) {
    case TDacValueKind::Null:
        return true;
    case TDacValueKind::Integer:
        return Int == o.Int;
    case TDacValueKind::Float:
        return Float == o.Float;
    default:
        return Bytes == o.Bytes;
    }
}

void AppendValueText(std::string& out, const TDacValueView& v) {
    char buf[64];
    switch (v.Kind) {
    case TDacValueKind::Null:
        // Null appends nothing, so its text cannot be told from empty text.
        return;
    case TDacValueKind::Integer: {
        auto r = std::to_chars(buf, buf + sizeof buf, v.Int);
        out.append(buf, r.ptr);
        return;
    }
    case TDacValueKind::Float: {
        if (std::isnan(v.Float)) {
            out += "NAN";
            return;
        }
        if (std::isinf(v.Float)) {
            out += v.Float > 0 ? "INF" : "-INF";
            return;
        }
        // Shortest text that reads back as the same double, never in
        // exponent form for ordinary magnitudes.
        auto r = (std::fabs(v.Float) >= 1e-5 && std::fabs(v.Float) < 1e15) || v.Float == 0
                     ? std::to_chars(buf, buf + sizeof buf, v.Float, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, v.Float);
        out.append(buf, r.ptr);
        return;
    }
    default:
        out.append(v.Bytes.data(), v.Bytes.size());
    }
}

std::string ValueText(const TDacValueView& v) {
    std::string s;
    AppendValueText(s, v);
    return s;
}

std::string TDacOptions::Values(std::string_view name) const {
    for (const auto& [n, v] : FItems)
        if (SameText(n, name)) return v;
    return {};
}

bool TDacOptions::Has(std::string_view name) const {
    for (const auto& item : FItems)
        if (SameText(item.first, name)) return true;
    return false;
}

void TDacOptions::SetValue(std::string_view name, std::string_view value) {
    for (auto& item : FItems)
        if (SameText(item.first, name)) {
            // An existing name keeps its place and first spelling; only its value changes.
            item.second.assign(value.data(), value.size());
            return;
        }
    FItems.emplace_back(std::string(name), std::string(value));
}

void TDacOptions::Remove(std::string_view name) {
    // Only the first matching entry is erased.
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (SameText(it->first, name)) {
            FItems.erase(it);
            return;
        }
}

bool TDacOptions::AsBoolean(std::string_view name, bool def) const {
    std::string v = Trim(Values(name));
    if (v.empty()) return def;
    // Unrecognised text such as "maybe" gives `def`, like an absent option.
    if (SameText(v, "true") || v == "1" || v == "-1" || SameText(v, "yes")) return true;
    if (SameText(v, "false") || v == "0" || SameText(v, "no")) return false;
    return def;
}

std::string TDacOptions::Text() const {
    std::string s;
    for (const auto& [n, v] : FItems) {
        // Lines are joined with no trailing LF; an empty set gives "".
        if (!s.empty()) s += '\n';
        s += n + "=" + v;
    }
    return s;
}

bool ParseTimeStampText(std::string_view text, TDacTimeStamp& ts) {
    // The result is reset first, but on false it may still hold the fields read before the
    // failure.
    ts = TDacTimeStamp();
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    size_t pos = 0;
    bool hasDate = false;
    // A date is recognised only by '-' at offsets 4 and 7; other text must be a time.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        if (!Digits(text, 0, 4, ts.Year) || !Digits(text, 5, 2, ts.Month) || !Digits(text, 8, 2, ts.Day))
            return false;
        static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The table allows February 29; the leap test below rejects it in common years.
        if (ts.Month < 1 || ts.Month > 12 || ts.Day < 1 || ts.Day > kDays[ts.Month - 1]) return false;
        const bool leap = (ts.Year % 4 == 0 && ts.Year % 100 != 0) || ts.Year % 400 == 0;
        if (ts.Month == 2 && ts.Day == 29 && !leap) return false;
        hasDate = true;
        pos = 10;
        // A date alone is complete, with all time fields zero.
        if (pos == text.size()) return true;
        if (text[pos] != ' ' && text[pos] != 'T') return false;
        ++pos;
    }
    // Time part: hh:nn[:ss[.f]]
    if (!Digits(text, pos, 2, ts.Hour) || pos + 2 >= text.size() || text[pos + 2] != ':' ||
        !Digits(text, pos + 3, 2, ts.Minute))
        return false;
    pos += 5;
    if (pos < text.size() && text[pos] == ':') {
        if (!Digits(text, pos + 1, 2, ts.Second)) return false;
        pos += 3;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            size_t start = pos;
            int f = 0;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                // Digits past the ninth are consumed but do not change the value, so ".1234567891"
                // keeps 123456789 with nine digits.
                if (pos - start < 9) f = f * 10 + (text[pos] - '0');
                ++pos;
            }
            if (pos == start) return false;
            ts.Fraction = f;
            ts.FractionDigits = static_cast<int>(std::min<size_t>(pos - start, 9));
        }
    }
    // Anything left over, such as a zone suffix, fails the parse.
    if (pos != text.size()) return false;
    // Ranges are checked only after the whole text has been read; "24:00" fails.
    if (ts.Hour > 23 || ts.Minute > 59 || ts.Second > 59) return false;
    (void)hasDate;
    return true;
}

double TimeStampToDateTime(const TDacTimeStamp& ts) {
    double days = 0;
    // An all-zero date means a time alone, day 0.
    if (ts.Year != 0 || ts.Month != 0 || ts.Day != 0)
        days = static_cast<double>(
            DaysFromCivil(ts.Year, static_cast<unsigned>(ts.Month), static_cast<unsigned>(ts.Day)) -
            kDelphiEpoch);
    double frac = ts.Fraction;
    for (int i = 0; i < ts.FractionDigits; ++i)
        frac /= 10;
    // "12:30:05.25" gives Fraction 25 with 2 digits, so 45005.25 s / 86400.
    double t = (ts.Hour * 3600.0 + ts.Minute * 60.0 + ts.Second + frac) / 86400.0;
    // Before the epoch the time counts away from zero (the TDateTime convention).
    return days < 0 ? days - t : days + t;
}

TDacTimeStamp DateTimeToTimeStamp(double dateTime) {
    // Years 1 to 9999, as date texts can hold them.
    if (!std::isfinite(dateTime) || dateTime < -693593.0 || dateTime > 2958466.0)
        throw EDacError("Invalid date value " + ValueText(TDacValue::FromFloat(dateTime)));
    TDacTimeStamp ts;
    double dayPart = std::trunc(dateTime);
    // The time is taken as a magnitude, so -1.5 gives day -1 and 12:00.
    double timePart = std::fabs(dateTime - dayPart);
    auto ms = static_cast<std::int64_t>(std::llround(timePart * 86400000.0));
    std::int64_t days = static_cast<std::int64_t>(dayPart);
    // Rounding can give a whole day: 0.9999999999 rounds to 86400000 ms and becomes the next day
    // at 00:00, one further from zero.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += dateTime < 0 ? -1 : 1;
    }
    CivilFromDays(days + kDelphiEpoch, ts.Year, ts.Month, ts.Day);
    ts.Hour = static_cast<int>(ms / 3600000);
    ts.Minute = static_cast<int>(ms / 60000 % 60);
    ts.Second = static_cast<int>(ms / 1000 % 60);
    ts.Fraction = static_cast<int>(ms % 1000);
    // Milliseconds are written with 3 digits; a whole second has no fraction digits.
    ts.FractionDigits = ts.Fraction ? 3 : 0;
    return ts;
}

std::string FormatTimeStamp(const TDacTimeStamp& ts, TFieldType kind) {
    char buf[64];
    switch (kind) {
    case ftDate:
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", ts.Year, ts.Month, ts.Day);
        break;
    case ftTime:
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", ts.Hour, ts.Minute, ts.Second);
        break;
    case ftTimeStamp:
    case ftOraTimeStamp:
        // The fraction keeps its leading zeros: 5 thousandths is ".005", not ".5".
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%0*d", ts.Year, ts.Month, ts.Day,
                      ts.Hour, ts.Minute, ts.Second, ts.FractionDigits > 0 ? ts.FractionDigits : 1,
                      ts.Fraction);
        break;
    default:
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", ts.Year, ts.Month, ts.Day, ts.Hour,
                      ts.Minute, ts.Second);
    }
    return buf;
}

} // namespace velmora
