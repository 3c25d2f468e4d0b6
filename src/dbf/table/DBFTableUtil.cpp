#include "dbf/table/DBFTableUtil.h"

#include "app/core/TextUtils.h"
#include "dbf/io/DBFError.h"
#include "dbf/io/DBFFile.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmora {

bool AllSpaces(const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

std::string TrimSpacesRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

bool AllBlank(const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
    return true;
}

std::string GeneralFormat(double v, int p) {
    if (v == 0) return "0";
    char buf[64];
    snprintf(buf, sizeof buf, "%.*E", p - 1, v);
    std::string s = buf;
    size_t epos = s.find('E');
    int e = std::atoi(s.c_str() + epos + 1);
    auto strip = [](std::string t) {
        if (t.find('.') != std::string::npos) {
            while (!t.empty() && t.back() == '0')
                t.pop_back();
            if (!t.empty() && t.back() == '.') t.pop_back();
        }
        return t;
    };
    if (e < -5 || e >= p) {
        std::string mant = strip(s.substr(0, epos));
        return mant + "E" + (e < 0 ? "-" : "") + std::to_string(std::abs(e));
    }
    snprintf(buf, sizeof buf, "%.*f", std::max(0, p - 1 - e), v);
    return strip(buf);
}

int64_t ValueToInt64(const TVirtualValue& v, const std::string& fieldName) {
    switch (v.ValueType) {
    case vtInteger:
    case vtBoolean:
        return v.IntValue;
    case vtCurrency:
        return v.IntValue / 10000;
    default: {
        double d = v.AsFloat();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            DbfRaise("Value %s does not fit field %s", v.AsText().c_str(), fieldName.c_str());
        return std::llround(d);
    }
    }
}

int32_t ValueToInt32(const TVirtualValue& v, const std::string& fieldName) {
    int64_t i = ValueToInt64(v, fieldName);
    if (i < INT32_MIN || i > INT32_MAX)
        DbfRaise("Value %s does not fit field %s (32-bit integer)", v.AsText().c_str(), fieldName.c_str());
    return static_cast<int32_t>(i);
}

bool ValueToDateTime(const TVirtualValue& v, const std::string& fieldName, double& out) {
    if (v.ValueType == vtDate || v.ValueType == vtDateTime || v.ValueType == vtFloat) {
        out = v.FloatValue;
        if (!std::isfinite(out) || std::fabs(out) > 3e6)
            DbfRaise("Invalid date-time value %g for field %s", out, fieldName.c_str());
        return true;
    }
    std::string text = Trim(v.AsText());
    if (text.empty()) return false;
    if (!ParseDateTimeText(text, out))
        DbfRaise("Invalid date-time value '%s' for field %s", text.c_str(), fieldName.c_str());
    return true;
}

void SplitDateTime(double dateTime, int64_t& day, int64_t& msOfDay) {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(dateTime, y, m, d, h, n, s, ms);
    day = DaysFromCivil(y, m, d);
    msOfDay = h * 3600000 + n * 60000 + s * 1000 + ms;
}

double JoinDateTime(int64_t day, int64_t msOfDay) {
    int64_t y;
    unsigned m, d;
    CivilFromDays(day, y, m, d);
    return EncodeDateTime(static_cast<int>(y), m, d, static_cast<int>(msOfDay / 3600000),
                          static_cast<int>(msOfDay / 60000 % 60), static_cast<int>(msOfDay / 1000 % 60),
                          static_cast<int>(msOfDay % 1000));
}

void CutText(std::string& bytes, size_t length, const TCodePageConverter& converter) {
    if (bytes.size() <= length) return;
    bytes.resize(length);
    for (int guard = 0; guard < 3 && !bytes.empty(); ++guard) {
        size_t bad = 0;
        converter.ToUtf8(bytes, &bad);
        if (bad == 0) return;
        bytes.pop_back();
    }
}

std::string LengthRule(TDBFFormat format, char type, int length) {
    auto range = [&](int lo, int hi) -> std::string {
        if (length >= lo && length <= hi) return {};
        return lo == hi ? "must be " + std::to_string(lo)
                        : "must be " + std::to_string(lo) + " to " + std::to_string(hi);
    };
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
        return format == dfVisualFoxPro ? range(8, 8) : range(1, 255);
    case 'O':
        return format == dfdBaseVII ? range(8, 8) : range(1, 255);
    case 'M':
    case 'G':
    case 'W':
        if (format == dfVisualFoxPro) return range(4, 4);
        if (format == dfHiPerSix && type == 'M') return range(10, 10);
        return range(1, 255);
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
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string tableExt = base.substr(dot);
        lowerExt = tableExt == LowerCase(tableExt) && tableExt != UpperCase(tableExt);
        base.resize(dot);
    }
    std::string upper = base + ext, lower = base + LowerCase(ext);
    if (DbfFileExists(upper)) return upper;
    if (DbfFileExists(lower)) return lower;
    return lowerExt ? lower : upper;
}

} // namespace velmora
