/*
 * Turns one column of a table's current record into a value for a TDBFValueSink. ReadDBFColumn
 * first tries ColumnFromRecord, which decodes C, N, F, D and L fields straight from the record
 * buffer. When that returns false, it falls back to the table's GetFieldValue and maps the value's
 * type onto the sink. SetNumberText converts the text values of integer, double and currency
 * columns.
 */
#include "dbf/sql/DBFColumnReader.h"

#include "dbf/table/DBFDBase.h"

#include <algorithm>
#include <charconv>

namespace velmora {

namespace {

// Number text of N/F columns as SQLite numbers; other text stays text.
void SetNumberText(TDBFValueSink& r, std::string text, bool integral) {
    // "3,5" becomes "3.5" before parsing.
    std::replace(text.begin(), text.end(), ',', '.'); // a locale's decimal comma
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ')
        ++b;
    // from_chars accepts no leading '+', so it is skipped.
    if (*b == '+') ++b;
    // Integer first: "42" gives 42; "42.5" fails that and becomes a double; text neither parses
    // stays text, with its commas already replaced.
    if (integral) {
        int64_t i = 0;
        auto [p, ec] = std::from_chars(b, e, i);
        if (ec == std::errc() && p == e) return r.SetInt64(i);
    }
    double d = 0;
    auto [p, ec] = std::from_chars(b, e, d);
    if (ec == std::errc() && p == e) return r.SetDouble(d);
    r.SetText(text);
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// A non-digit gives -1, which the date range checks then reject.
int DigitsAt(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The common dBase types straight from the record bytes, with the same
// results as the table's own value reading; anything unusual (text outside
// ASCII that needs the code page, number text that does not parse, odd
// dates) goes the long way.
bool ColumnFromRecord(TDBFDBase& table, int col, bool foxPro, TDBFValueSink& result) {
    TDBFDBase* file = &table;
    const TDBFFieldInfo& fi = file->Field(col);
    const std::string& rec = file->RecordBuffer();
    // The field must lie wholly inside the record buffer, or the slow path reads it.
    if (fi.Offset < 0 || fi.Length <= 0 || static_cast<size_t>(fi.Offset + fi.Length) > rec.size())
        return false;
    const char* p = rec.data() + fi.Offset;
    int n = fi.Length;
    // Visual FoxPro says null with its null-flag bits; blanks are values there.
    if (foxPro) {
        switch (fi.Type) {
        case 'C':
        case 'N':
        case 'F':
        case 'D':
        case 'L':
            break;
        default:
            return false;
        }
        if (file->GetFieldNull(col)) {
            result.SetNull();
            return true;
        }
    }
    switch (fi.Type) {
    case 'C': {
        // Trailing blanks are dropped; an all-blank field is empty text in FoxPro, where the flag
        // marks null, and null otherwise.
        while (n > 0 && p[n - 1] == ' ')
            --n;
        if (n == 0) {
            if (foxPro)
                result.SetText(std::string_view());
            else
                result.SetNull();
            return true;
        }
        // Any byte of 0x80 or above needs the code page, so the slow path converts it.
        for (int i = 0; i < n; ++i)
            if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
        result.SetText(std::string_view(p, static_cast<size_t>(n)));
        return true;
    }
    case 'N':
    case 'F': {
        // A blank last byte is taken as an empty number: null outside FoxPro, the slow path in
        // FoxPro.
        if (p[n - 1] == ' ') {
            if (foxPro) return false;
            result.SetNull();
            return true;
        }
        const char* b = p;
        const char* e = p + n;
        while (b < e && *b == ' ')
            ++b;
        if (b < e && *b == '+') ++b;
        // With no decimals an integer is tried first ("  -12" gives -12); text no parser takes
        // whole, such as "***", goes the slow path.
        if (fi.Decimals == 0) {
            int64_t i = 0;
            auto [q, ec] = std::from_chars(b, e, i);
            if (ec == std::errc() && q == e) {
                result.SetInt64(i);
                return true;
            }
        }
        double d = 0;
        auto [q, ec] = std::from_chars(b, e, d);
        if (ec != std::errc() || q != e) return false;
        result.SetDouble(d);
        return true;
    }
    case 'D': {
        if (n != 8) return false;
        if (p[0] == ' ') {
            if (foxPro) return false;
            result.SetNull();
            return true;
        }
        int y = DigitsAt(p, 4), m = DigitsAt(p + 4, 2), d = DigitsAt(p + 6, 2);
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // "20240229" passes because 2024 is a leap year and gives "2024-02-29"; "20230229", year
        // 0000 or any non-digit goes the slow path.
        if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0))
            return false;
        char text[10] = {p[0], p[1], p[2], p[3], '-', p[4], p[5], '-', p[6], p[7]};
        result.SetText(std::string_view(text, 10));
        return true;
    }
    case 'L':
        // T, t, Y or y give 1, F, f, N or n give 0, and any other byte (a blank or '?') gives
        // null.
        switch (p[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            result.SetInt64(1);
            break;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            result.SetInt64(0);
            break;
        default:
            result.SetNull();
            break;
        }
        return true;
    default:
        return false;
    }
}

} // namespace

bool UsesFoxProNulls(TDBFData& data) {
    return data.File()->DBFFormat() == dfVisualFoxPro;
}

void ReadDBFColumn(TDBFData& data, const std::vector<TVirtualFieldDesc>& fields, int col, bool fastColumns,
                   bool foxProNulls, TDBFValueSink& result) {
    // ColumnFromRecord returns false only before it touches the sink, so the fallback delivers the
    // one value.
    if (fastColumns && ColumnFromRecord(*data.File(), col, foxProNulls, result)) return;
    TVirtualValue v = data.GetFieldValue(col);
    const TVirtualFieldDesc& f = fields[static_cast<size_t>(col)];
    switch (v.ValueType) {
    case vtNull:
        result.SetNull();
        break;
    case vtInteger:
        result.SetInt64(v.IntValue);
        break;
    case vtBoolean:
        result.SetInt64(v.IntValue ? 1 : 0);
        break;
    case vtFloat:
        result.SetDouble(v.FloatValue);
        break;
    case vtCurrency:
        // Currency is held scaled by 10000: 123450 becomes 12.345.
        result.SetDouble(static_cast<double>(v.IntValue) / 10000.0);
        break;
    case vtDate:
        result.SetText(FormatDate(v.FloatValue));
        break;
    case vtDateTime:
        result.SetText(FormatDateTime(v.FloatValue));
        break;
    case vtBlob:
        result.SetBlob(v.Text);
        break;
    case vtText:
        // Text is converted by the column's declared kind; kinds other than numbers stay text.
        switch (f.DataKind) {
        case dkInt32:
        case dkInt64:
            SetNumberText(result, std::move(v.Text), true);
            break;
        case dkDouble:
        case dkCurrency:
            SetNumberText(result, std::move(v.Text), false);
            break;
        default:
            result.SetText(v.Text);
            break;
        }
        break;
    default:
        // Any other value type is passed as its text form.
        result.SetText(v.AsText());
        break;
    }
}

} // namespace velmora
