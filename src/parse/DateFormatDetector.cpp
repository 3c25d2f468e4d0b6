/*
 * Works out which known date format a text is written in. BuildEntries turns each format name into
 * an anchored regular expression and adds three Excel number patterns at the end. TCompiledEntries
 * compiles these once and keeps, for each, its shortest match length and the bytes a match can
 * start with. Every detector shares this one list. DetectIndex trims and upper-cases the text,
 * skips entries that the length or first byte rule out, and returns the first entry that matches,
 * in list order.
 */
#include "parse/DateFormatDetector.h"

#include "parse/Regex.h"
#include "platform/Exception.h"

#include <algorithm>

namespace velmora {

namespace {

// Trial order matters: earlier entries win over later ones.
const char* const FormatNames[] = {
    "dd/mon/yyyy:hh24:mi:ss TZR",
    "mon dd yyyy hh:miAM",
    "mm/dd/yyyy",
    "yyyy.mm.dd",
    "dd/mm/yyyy",
    "dd.mm.yyyy",
    "dd-mm-yyyy",
    "dd mon yyyy",
    "mon dd, yyyy",
    "hh24:mi:ss",
    "mon dd yyyy hh:mi:ss:fffAM",
    "mm-dd-yyyy",
    "yyyy/mm/dd",
    "yyyymmdd",
    "yyyymmddhh24miss",
    "dd mon yyyy hh24:mi:ss:fff",
    "hh24:mi:ss:fff",
    "hh24:mi:ss AM",
    "yyyy-mm-dd hh24:mi:ss",
    "yyyy-mm-dd hh24:mi",
    "yyyymmdd hh24:mi:ss",
    "yyyy-mm-dd hh24:mi:ss.f",
    "yyyy-mm-dd hh24:mi:ss.ff",
    "yyyy-mm-dd hh24:mi:ss.fff",
    "yyyy-mm-ddThh24:mi:ss.fff",
    "yyyy.mm.dd hh24:mi:ss.fff",
    "mm/dd/yy",
    "yy.mm.dd",
    "dd/mm/yy",
    "dd.mm.yy",
    "dd-mm-yy",
    "dd mon yy",
    "mon dd, yy",
    "mm-dd-yy",
    "yy/mm/dd",
    "yymmdd",
    "yyyymm",
    "yyyy-mm",
    "mm/dd/yy hh:mi:ss AM",
    "yyyy-mm-dd",
    "dd/mm/yyyy hh24:mi:ss",
    "mm.dd.yyyy hh24.mi.ss",
    "yyyy/mm/dd hh24:mi",
    "dd/mm/yyyy hh24:mi",
    "dd-mon-yy",
    "yyyy/mm/dd AM hh:mi:ss",
    "yyyy-mm-dd AM hh:mi:ss",
    "yyyy-mm-dd-hh24.mi.ss.ffffff",
    "yyyy-mm-dd hh24:mi:ss.ffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
    "yyyy-mm-dd hh24:mi:ss.ffffffTZR",
    "dy, dd mon yyyy",
    "dy, dd mon yyyy hh24:mi:ss TZR",
    "dy mon dd yyyy hh24:mi:ss GMTTZR",
    "dy mon dd hh24:mi:ss TZR yyyy",
    "ISODate",
    "yyyy-mm-dd hh24:mi:ssTZR",
    "yyyy-mm-dd hh24:mi:ssZ",
    "yyyy-mm-ddThh24:mi:ssZ",
    "yyyy-mm-ddThh24:mi:ss.fffZ",
    "yyyy-mm-ddThh24:mi:ss.ffffffZ",
    "yyyy-mm-ddThh24:mi:ss.ffffff",
    "yyyy-mm-ddThh24:mi:ssTZR",
    "yyyy-mm-ddThh24:mi:ss.fffTZR",
    "dd.mm.yyyy.",
    "dd.mm.yyyy. hh24:mi:ss",
    "dd.mm.yyyy hh24:mi:ss",
    "yyyy/mm/dd hh24:mi:ss",
    "mm/dd/yy hh24:mi:ss",
    "mm/dd/yyyy hh:mi:ss AM",
    "dd/mm/yyyy hh:mi:ss AM",
    "mm/dd/yy hh:mi AM",
    "dd/mm/yyyy hh24.mi",
    "yyyy_mm_dd_hh24:mi:ss",
    "yyyy_mm_dd hh24:mi:ss",
    "yyyy_mm_dd hh24_mi_ss",
    "yyyy:mm:dd",
    "yyyy:mm:dd hh24:mi:ss",
    "yyyy:mm:dd hh24:mi:ssTZR",
};

// Month and day must be written with two digits in these, or a run of digits
// could be cut in more than one way.
const char* const CompactFormats[] = {"yyyymmdd", "yyyymmddhh24miss", "yyyymmdd hh24:mi:ss",
                                      "yymmdd",   "yyyymm",           "yyyy-mm"};

const char* const IrregularDotted = "yyyy.mm.dd hh24:mi:ss.fff";

// A token longer than what is left of s doesn't match, because compare reads no further than the
// end of s.
bool StartsWithAt(const std::string& s, size_t i, const char* token) {
    return s.compare(i, std::char_traits<char>::length(token), token) == 0;
}

std::vector<TDateFormatEntry> BuildEntries() {
    std::vector<TDateFormatEntry> entries;
    auto add = [&entries](std::string expression, std::string name) {
        TDateFormatEntry entry;
        entry.Expression = std::move(expression);
        entry.FormatName = std::move(name);
        entries.push_back(std::move(entry));
    };
    // Entries keep the order of FormatNames, so the indexes DetectIndex returns follow that list.
    for (const char* name : FormatNames) {
        std::string format = name;
        if (format == ISODateFormat) {
            add("^ISODATE", format);
        } else if (format == IrregularDotted) {
            // The date dots stay unescaped, so any character may stand there.
            add("^(\\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-"
                "9]):"
                "(0?[0-9]|[1-5][0-9])\\.(\\d{3})$",
                format);
        } else {
            // Only the names in CompactFormats get a two-digit month and day.
            bool compact = std::any_of(std::begin(CompactFormats), std::end(CompactFormats),
                                       [&](const char* c) { return format == c; });
            add(TDateFormatDetector::BuildExpression(format, compact), format);
        }
    }
    // The Excel number patterns come after every named format, so a text that a named format
    // matches never reaches them.
    add("^0\\.(\\d*)$", ExcelTimeFormat);
    add("^(\\d{1,5})$", ExcelDateFormat);
    add("^(\\d{1,5})\\.(\\d*)$", ExcelDateTimeFormat);
    return entries;
}

struct TCompiledEntries {
    std::vector<TDateFormatEntry> Entries;
    // Owns the compiled expressions. Each entry's Regex points into this vector, so both live
    // exactly as long as the shared object.
    std::vector<std::unique_ptr<TRegex>> Regexes;

    TCompiledEntries() : Entries(BuildEntries()) {
        for (auto& e : Entries) {
            Regexes.push_back(std::make_unique<TRegex>(e.Expression));
            e.Regex = Regexes.back().get();
            // MinLength lets DetectIndex skip entries a shorter text can't match. When the first
            // bytes can't be worked out, all bytes are allowed, so the entry is never skipped for
            // its first byte.
            e.MinLength = e.Regex->MinLength();
            // Every expression starts with "^" and has no top-level "|", so the
            // bytes its unanchored body can start with are those a match can.
            if (!TRegex(e.Expression.substr(1)).FirstBytes(e.FirstBytes)) e.FirstBytes.set();
        }
    }
};

// Built once on first use; C++ makes that initialization thread-safe, and each detector keeps a
// pointer into it.
const TCompiledEntries& SharedEntries() {
    static const TCompiledEntries entries;
    return entries;
}

// Trimming drops blanks and control characters at both ends.
bool IsSpaceChar(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

// Reads the format's tokens from left to right and tries longer tokens before their prefixes: yyyy
// before yy, and hh24 before hh. Example: hh24:mi gives ^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$.
std::string TDateFormatDetector::BuildExpression(const std::string& format, bool compact) {
    std::string re = "^";
    size_t i = 0;
    while (i < format.size()) {
        if (StartsWithAt(format, i, "yyyy")) {
            re += "(\\d{4})";
            i += 4;
        } else if (StartsWithAt(format, i, "yy")) {
            re += "(\\d{2})";
            i += 2;
        } else if (StartsWithAt(format, i, "mon")) {
            // A month name is any run without digits, blanks, hyphens or backslashes, so its
            // spelling is not checked.
            re += "([^\\d\\s\\-\\\\]*)";
            i += 3;
        } else if (StartsWithAt(format, i, "mm")) {
            // Formats that are not compact also accept a one-digit month.
            re += compact ? "(1[0-2]|0[0-9])" : "(1[0-2]|0?[0-9])";
            i += 2;
        } else if (StartsWithAt(format, i, "mi")) {
            re += "([0-5]?[0-9])";
            i += 2;
        } else if (StartsWithAt(format, i, "dd")) {
            re += compact ? "([1|2][0-9]|3[0-1]|0[0-9])" : "([1|2][0-9]|3[0-1]|0?[0-9])";
            i += 2;
        } else if (StartsWithAt(format, i, "dy")) {
            // The weekday is any three word characters and is not captured.
            re += "\\w{3}";
            i += 2;
        } else if (StartsWithAt(format, i, "hh24")) {
            re += "(2[0-4]|1[0-9]|0?[0-9])";
            i += 4;
        } else if (StartsWithAt(format, i, "hh")) {
            re += "(2[0-4]|1[0-9]|0?[0-9])";
            i += 2;
        } else if (StartsWithAt(format, i, "ss")) {
            re += "(0?[0-9]|[1-5][0-9])";
            i += 2;
        } else if (format[i] == 'f') {
            size_t n = 0;
            while (i + n < format.size() && format[i + n] == 'f')
                ++n;
            re += n == 1 ? std::string("(\\d)") : "(\\d{" + std::to_string(n) + "})";
            i += n;
        } else if (StartsWithAt(format, i, "AM")) {
            // The AM or PM marker is any run without digits or blanks.
            re += "([^\\d\\s]*)";
            i += 2;
        } else if (StartsWithAt(format, i, "TZR")) {
            // The time-zone offset is an optional sign, then hours, then an optional colon and
            // minutes.
            re += "[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?";
            i += 3;
        } else if (StartsWithAt(format, i, "GMT")) {
            re += "(GMT)";
            i += 3;
        } else if (format[i] == ' ') {
            // One blank in the format accepts any run of whitespace in the text.
            re += "\\s+";
            ++i;
        } else if (format[i] == '.') {
            re += "\\.";
            ++i;
        } else {
            // Other characters, such as -, /, : and T, are copied without escaping.
            re += format[i];
            ++i;
        }
    }
    return re + "$";
}

TDateFormatDetector::TDateFormatDetector() : FEntries(&SharedEntries().Entries) {}

// Returns -1 when no entry matches; otherwise returns the index into the shared entry list.
int TDateFormatDetector::DetectIndex(std::string_view text) const {
    size_t b = 0, e = text.size();
    while (b < e && IsSpaceChar(text[b]))
        ++b;
    while (e > b && IsSpaceChar(text[e - 1]))
        --e;
    // Short texts stay on the stack.
    char local[128];
    std::string heap;
    size_t n = e - b;
    char* buffer = local;
    // Texts longer than 128 bytes go to heap; a text of exactly 128 bytes still fits in local.
    if (n > sizeof local) {
        heap.resize(n);
        buffer = heap.data();
    }
    for (size_t i = 0; i < n; ++i) {
        char c = text[b + i];
        // Only ASCII letters are raised, so the ISODATE entry matches in any letter case. All
        // other bytes stay as they are.
        buffer[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::string_view upper(buffer, n);
    const auto& entries = *FEntries;
    // An empty text has no first byte, so the first-byte test is skipped and only MinLength
    // filters.
    const unsigned char first = n ? static_cast<unsigned char>(upper[0]) : 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        if (n < entry.MinLength || (n && !entry.FirstBytes.test(first))) continue;
        // The first match in list order wins, so a text that fits several formats gets the
        // earliest one.
        if (entry.Regex->IsMatch(upper)) return static_cast<int>(i);
    }
    return -1;
}

std::string TDateFormatDetector::Detect(std::string_view text) const {
    int index = DetectIndex(text);
    // CannotDetectFormat is returned when no entry matches.
    return index < 0 ? std::string(CannotDetectFormat) : (*FEntries)[index].FormatName;
}

} // namespace velmora
