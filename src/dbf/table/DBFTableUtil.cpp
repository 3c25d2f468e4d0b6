/*
 * Shared helpers for the table sources: blank tests over record bytes, number text that ignores
 * the C locale, conversions of virtual values to integers and date-times that name the field when
 * they fail, length and decimal checks for column descriptors, the spelling of a table's companion
 * files, and reading and writing code page files. The only state is the set of damage texts
 * already logged, guarded by a mutex so several threads may report at once. Failures are raised
 * through DbfRaise with the field or column name in the message.
 */
#include "dbf/table/DBFTableUtil.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dbf/io/DBFError.h"
#include "dbf/io/DBFFile.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace velmora {

// Only the space byte counts here; AllBlank below also accepts zero bytes. With n of zero or less
// both return true.
bool AllSpaces(const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

std::string TrimSpacesRight(std::string s) {
    // Spaces and NUL bytes are stripped in any mix from the end, so "AB \0 " becomes "AB"; leading
    // blanks stay.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

bool AllBlank(const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
    return true;
}

namespace {

std::string CharsText(double v, std::chars_format format, int precision) {
    char buf[400]; // the longest fixed form of a double with 17 decimals fits
    // std::to_chars ignores the C locale, which is what keeps the decimal point a "." in every
    // process locale.
    auto r = std::to_chars(buf, buf + sizeof buf, v, format, precision);
    // On an error code, a finite value is written as "0" and a non-finite one by its name.
    if (r.ec != std::errc()) return std::isfinite(v) ? "0" : (v < 0 ? "-inf" : v > 0 ? "inf" : "nan");
    return std::string(buf, r.ptr);
}

} // namespace

std::string GeneralText(double v, int precision) {
    return CharsText(v, std::chars_format::general, precision);
}

int64_t ValueToInt64(const TVirtualValue& v, const std::string& fieldName) {
    switch (v.ValueType) {
    case vtInteger:
    case vtBoolean:
        // Currency holds the amount times 10000 and the division truncates toward zero: 12.3456
        // (123456) gives 12 and -1.5 (-15000) gives -1.
        return v.IntValue;
    case vtCurrency:
        return v.IntValue / 10000;
    default: {
        double d = v.AsFloat();
        // 9.2e18 stays below INT64_MAX (about 9.22e18), so llround cannot overflow; halves round
        // away from zero, 2.5 giving 3.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            DbfRaise("Value %s does not fit field %s", v.AsText().c_str(), fieldName.c_str());
        return std::llround(d);
    }
    }
}

int32_t ValueToInt32(const TVirtualValue& v, const std::string& fieldName) {
    int64_t i = ValueToInt64(v, fieldName);
    // The 64-bit conversion runs first, so a non-finite or huge value fails with its message, and
    // a value that fits 64 bits but not 32 fails here.
    if (i < INT32_MIN || i > INT32_MAX)
        DbfRaise("Value %s does not fit field %s (32-bit integer)", v.AsText().c_str(), fieldName.c_str());
    return static_cast<int32_t>(i);
}

bool ValueToDateTime(const TVirtualValue& v, const std::string& fieldName, double& out) {
    if (v.ValueType == vtDate || v.ValueType == vtDateTime || v.ValueType == vtFloat) {
        // Numeric kinds are taken as a day count; over 3e6 in magnitude or non-finite is refused.
        out = v.FloatValue;
        if (!std::isfinite(out) || std::fabs(out) > 3e6)
            DbfRaise("Invalid date-time value %g for field %s", out, fieldName.c_str());
        return true;
    }
    // Text is read where it lies (this runs for every row of a load); other
    // kinds go through their text form.
    std::string other;
    if (v.ValueType != vtText && v.ValueType != vtBlob) other = v.AsText();
    std::string_view text = v.ValueType == vtText || v.ValueType == vtBlob ? std::string_view(v.Text) : other;
    // Bytes up to ' ' include tabs, CR, LF and NUL; an all-blank text returns false (no date)
    // rather than failing.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    if (text.empty()) return false;
    if (!ParseDateTimeText(text, out))
        DbfRaise("Invalid date-time value '%s' for field %s", std::string(text).c_str(), fieldName.c_str());
    return true;
}

void SplitDateTime(double dateTime, int64_t& day, int64_t& msOfDay) {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(dateTime, y, m, d, h, n, s, ms);
    day = DaysFromCivil(y, m, d);
    // Worked example: 13:45:30.250 gives 46800000 + 2700000 + 30000 + 250 = 49530250 ms.
    msOfDay = h * 3600000 + n * 60000 + s * 1000 + ms;
}

double JoinDateTime(int64_t day, int64_t msOfDay) {
    int64_t y;
    unsigned m, d;
    CivilFromDays(day, y, m, d);
    // The inverse of SplitDateTime: 49530250 ms gives hour 13, minute 825 % 60 = 45, second 49530
    // % 60 = 30 and 250 ms.
    return EncodeDateTime(static_cast<int>(y), m, d, static_cast<int>(msOfDay / 3600000),
                          static_cast<int>(msOfDay / 60000 % 60), static_cast<int>(msOfDay / 1000 % 60),
                          static_cast<int>(msOfDay % 1000));
}

void CheckColumnSize(const std::string& name, char letter, int length, int scale) {
    // Only the upper bound is checked here; lengths of zero or below are left to the caller.
    if (length > 255)
        DbfRaise("Field %s type %s: length %d is not allowed, the length must be 1 to 255", name.c_str(),
                 Letter(letter).c_str(), length);
    // For N and F the decimals must leave a digit: length 5 with 5 decimals is refused, with 4
    // accepted. Other types only cap decimals at 255; zero or negative scales pass.
    if (scale > 0 && (scale > 255 || ((letter == 'N' || letter == 'F') && scale >= length)))
        DbfRaise("Field %s type %s: %d decimals do not fit the length %d", name.c_str(),
                 Letter(letter).c_str(), scale, length);
}

std::string LengthRule(TDBFFormat format, char type, int length) {
    auto range = [&](int lo, int hi) -> std::string {
        if (length >= lo && length <= hi) return {};
        return lo == hi ? "must be " + std::to_string(lo)
                        : "must be " + std::to_string(lo) + " to " + std::to_string(hi);
    };
    // A nonzero fixed length from the flavour wins over the switch; range yields "" in range, else
    // text such as "must be 8" or "must be 1 to 254".
    if (int fixed = DBFFlavour(format).FixedLength(type)) return range(fixed, fixed);
    switch (type) {
    case 'C':
    case 'Q':
    case 'V':
        return range(1, 254);
    case 'N':
    case 'F':
        return range(1, 32);
    case 'D':
    case 'T':
    case '@':
    case 'Y':
        return range(8, 8);
    case 'L':
        return range(1, 1);
    case 'I':
    case '+':
        return range(4, 4);
    case 'B':
    case 'O':
    case 'M':
    case 'G':
    case 'W':
    case '0':
        return range(1, 255);
    default:
        return {};
    }
}

std::string CompanionFile(const std::string& tableFile, const std::string& ext) {
    std::string base = tableFile;
    size_t slash = base.find_last_of('/');
    size_t dot = base.find_last_of('.');
    bool lowerExt = false;
    // A dot counts as the extension only after the last '/', so "dir.v1/table" has none.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string tableExt = base.substr(dot);
        // True only when the extension has letters and all are lower-case: ".dbf" yes, ".DBF" and
        // ".Dbf" no.
        lowerExt = tableExt == LowerCase(tableExt) && tableExt != UpperCase(tableExt);
        base.resize(dot);
    }
    std::string upper = base + ext, lower = base + LowerCase(ext);
    if (DbfFileExists(upper)) return upper;
    if (DbfFileExists(lower)) return lower;
    // An existing upper-case spelling is preferred; with neither on disk, "data/t.dbf" and ".DBT"
    // give "data/t.dbt".
    return lowerExt ? lower : upper;
}

int CodePageOfCpgText(const std::string& text) {
    std::string t = UpperCase(Trim(text));
    for (const char* prefix : {"ANSI ", "OEM "})
        if (t.rfind(prefix, 0) == 0) t = Trim(t.substr(std::char_traits<char>::length(prefix)));
    if (t.rfind("LDID/", 0) == 0) {
        int id = 0;
        auto r = std::from_chars(t.data() + 5, t.data() + t.size(), id);
        // The number must fill the rest of the text and lie in 1..255: "LDID/87" maps through the
        // language driver table, "LDID/87x" and "LDID/0" give 0.
        return r.ec == std::errc() && r.ptr == t.data() + t.size() && id > 0 && id < 256
                   ? CodePageOfLanguageDriver(static_cast<uint8_t>(id))
                   : 0;
    }
    return ParseCodePage(t);
}

void ReportDamageOnce(const std::string& text) {
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The mutex covers only the set insert; the log call runs outside it, and a text already
        // in the set is not logged again.
        if (!reported.insert(text).second) return;
    }
    TLog::Global().Error(text);
}

void ReportIndexDamage(const std::string& indexFile, const std::string& reason) {
    ReportDamageOnce("Index file " + indexFile + " is damaged and not used: " + reason +
                     "; REINDEX rebuilds it");
}

void WriteCodePageFile(const std::string& fileName, int codePage) {
    TDBFFileStream cpg;
    cpg.Create(fileName);
    // Code page 65001 is written as "UTF-8", every other one as its decimal number.
    cpg.WriteAt(0, codePage == 65001 ? std::string("UTF-8") : std::to_string(codePage));
    cpg.Close();
}

} // namespace velmora
