/*
 * Works out how a numeric text is spelled and rewrites it as plain number text. Classify looks at
 * the text alone, plus the decimal separator for the ambiguous "d,ddd" case, and picks one
 * TNumberFormat. Convert takes that kind, applies the matching rewrite, adapts the decimal point
 * for the "DB" target, strips one layer of quotes and trims. The separator is fixed per parser; by
 * default it is the process-wide locale value, read once.
 */
#include "parse/NumberFormatParser.h"

#include "core/TextUtils.h"
#include "parse/ParseError.h"
#include "platform/SystemInfo.h"

#include <cstdint>

namespace velmora {

namespace {

constexpr std::string_view Yes = "\xE6\x98\xAF"; // 是
constexpr std::string_view No = "\xE5\x90\xA6";  // 否

char LocaleDecimalSeparator() {
    // A function-local static is initialised once, on first use, even with several threads.
    static const char separator = SystemDecimalSeparator();
    return separator;
}

std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

bool IsTrueOrFalse(std::string_view t) {
    return (t.size() == 4 && SameText(t, "true")) || (t.size() == 5 && SameText(t, "false"));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Removes one pair of enclosing quotes; doubled quotes inside become single.
void Unquote(std::string& s, char q) {
    // "'it''s'" becomes "it's". A text shorter than two bytes, or not wrapped in q at both ends,
    // stays as it is.
    if (s.size() < 2 || s.front() != q || s.back() != q) return;
    std::string out;
    out.reserve(s.size() - 2);
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        out += s[i];
        if (s[i] == q && i + 2 < s.size() && s[i + 1] == q) ++i;
    }
    s.swap(out);
}

std::string HexToDecimal(std::string_view text) {
    uint64_t value = 0;
    for (char c : text) {
        unsigned digit = IsDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
        // Shifting in another digit would drop bits once the value exceeds UINT64_MAX >> 4, so a
        // seventeenth significant hex digit raises an error instead of wrapping.
        if (value > (UINT64_MAX >> 4))
            throw EParseError("'" + std::string(text) + "' is not a valid integer value");
        value = (value << 4) | digit;
    }
    return std::to_string(value);
}

void RemoveChar(std::string& s, char c) {
    size_t j = 0;
    for (char x : s)
        if (x != c) s[j++] = x;
    s.resize(j);
}

void ReplaceCharInPlace(std::string& s, char from, char to) {
    for (char& c : s)
        if (c == from) c = to;
}

} // namespace

TNumberFormatParser::TNumberFormatParser() : FDecimalSeparator(LocaleDecimalSeparator()) {}

TNumberFormatParser::TNumberFormatParser(char decimalSeparator) : FDecimalSeparator(decimalSeparator) {}

TNumberFormat TNumberFormatParser::Classify(std::string_view text) const {
    // A trailing minus, as in "12-", or a comma used as a decimal mark means nfNethedland. For
    // example, "1.234,56" has one comma followed by two bytes, so it is nfNethedland, and so is
    // "0,123". "1,234" with a '.' separator and "1,234,567" both fall through and end as nfNormal.
    if (!text.empty() && text.back() == '-') return nfNethedland;
    if (auto comma = text.find(','); comma != std::string_view::npos) {
        std::string_view rest = text.substr(comma + 1);
        if (rest.size() == 3) {
            // "1,234" is a thousands group unless the locale writes decimal commas.
            if (text.substr(0, comma) == "0" || FDecimalSeparator == ',') return nfNethedland;
        } else if (rest.find(',') == std::string_view::npos) {
            return nfNethedland;
        }
    }
    std::string_view trimmed = TrimView(text);
    if (IsTrueOrFalse(trimmed) || trimmed == Yes || trimmed == No) return nfBoolean;
    bool hexOnly = !text.empty(), anyLetter = false;
    // Hex needs only 0-9 and upper-case A-F with at least one letter: "1A" and "FF" are nfHex,
    // while "123" and "1a" are not.
    for (char c : text) {
        if (c >= 'A' && c <= 'F')
            anyLetter = true;
        else if (!IsDigit(c)) {
            hexOnly = false;
            break;
        }
    }
    if (hexOnly && anyLetter) return nfHex;
    if (trimmed.starts_with("$")) return nfDollar;
    if (trimmed.starts_with("NumberInt")) return nfNumberInt;
    if (trimmed.starts_with("NumberLong")) return nfNumberLong;
    return nfNormal;
}

std::string TNumberFormatParser::Convert(std::string_view text, TNumberFormat kind,
                                         std::string_view target) const {
    const bool db = SameText(target, "DB");
    // Plain digits, point and sign (what readers hand over for every number)
    // come out as they are unless the point has to change: a shortcut for
    // the row loop.
    if ((kind == nfNormal || kind == nfUndefined) &&
        (!db || FDecimalSeparator == '.' || static_cast<unsigned char>(FDecimalSeparator) <= ' ') &&
        !text.empty() && text.find_first_not_of("0123456789.-") == std::string_view::npos)
        return std::string(text);
    std::string result;
    switch (kind) {
    // With the "DB" target and a comma locale, the text is already in the locale's form. Otherwise
    // "1.234,5-" becomes "-1.234,5", then the dots go and the comma turns into a point, giving
    // "-1234.5".
    case nfNethedland:
        if (db && FDecimalSeparator == ',') {
            result = text;
            break;
        }
        if (!text.empty() && text.back() == '-') {
            result = "-";
            result += text.substr(0, text.find('-'));
        } else {
            result = text;
        }
        RemoveChar(result, '.');
        ReplaceCharInPlace(result, ',', '.');
        break;
    case nfBoolean: {
        std::string_view t = TrimView(text);
        // Only "true" in any case and the Yes text give "1"; "false", the No text and anything
        // else give "0".
        result = (t.size() == 4 && SameText(t, "true")) || t == Yes ? "1" : "0";
        break;
    }
    case nfHex:
        result = HexToDecimal(text);
        break;
    case nfDollar: {
        auto p = text.find('$');
        // Everything after the first '$' is kept, so "$12.50" gives "12.50".
        result = p == std::string_view::npos ? std::string(text) : std::string(text.substr(p + 1));
        break;
    }
    case nfNumberInt:
    case nfNumberLong: {
        std::string_view prefix = kind == nfNumberInt ? "NumberInt(" : "NumberLong(";
        auto p = text.find(prefix);
        // "NumberInt(42)" gives "42"; without the prefix the result is empty.
        std::string_view inner =
            p == std::string_view::npos ? std::string_view() : text.substr(p + prefix.size());
        inner = TrimView(inner);
        if (!inner.empty() && inner.back() == ')') inner.remove_suffix(1);
        result = inner;
        break;
    }
    case nfNormal:
    case nfUndefined:
    default:
        result = text;
        // For "DB" with a comma locale the point becomes a comma. Otherwise commas are taken as
        // thousands groups and dropped, so "1,234.5" becomes "1234.5".
        if (db && FDecimalSeparator == ',')
            ReplaceCharInPlace(result, '.', ',');
        else
            RemoveChar(result, ',');
        break;
    }
    // For "DB", a printable separator other than the comma replaces the point; a blank or control
    // separator leaves the point alone, as in the shortcut above.
    if (db && FDecimalSeparator != ',' && static_cast<unsigned char>(FDecimalSeparator) > ' ')
        ReplaceCharInPlace(result, '.', FDecimalSeparator);
    // Quotes are stripped after the rewrite, single quotes first and then double, so "'12'" ends
    // as "12".
    Unquote(result, '\'');
    Unquote(result, '"');
    return std::string(TrimView(result));
}

} // namespace velmora
