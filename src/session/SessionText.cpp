/*
 * Text rules for session values: an encoding that keeps line breaks off the line, comma-separated
 * lists with double-quote quoting, map booleans, integers bounded to 32 bits, and splitting on a
 * separator. A list written by FormatDelimitedList parses back into the same items through
 * ParseDelimitedList, because every character that would end or trim an item is quoted.
 */
#include "session/SessionText.h"

#include "core/TextUtils.h"
#include "platform/Exception.h"

#include <cerrno>
#include <cstdlib>

namespace velmora {

namespace {

const char* const kBr = "{<br>}";

bool IsBlank(char c) {
    // Blanks are the space and every control character except NUL.
    return static_cast<unsigned char>(c) <= ' ' && c != '\0';
}

} // namespace

std::string EncodeLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // CR LF, a lone CR and a lone LF each become one marker; decoding always gives CR LF,
            // so "a\nb" comes back as "a\r\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += kBr;
        } else if (text[i] == '\n') {
            out += kBr;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string DecodeLineBreaks(const std::string& text) {
    return ReplaceAll(text, kBr, "\r\n");
}

std::string FormatDelimitedList(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += ',';
        const std::string& n = names[i];
        bool quote = n.empty();
        for (char c : n)
            quote = quote || static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
        if (!quote) {
            out += n;
            continue;
        }
        out += '"';
        for (char c : n) {
            out += c;
            if (c == '"') out += '"';
        }
        out += '"';
    }
    return out;
}

std::vector<std::string> ParseDelimitedList(const std::string& text, bool blanksSeparate) {
    std::vector<std::string> out;
    size_t p = 0, n = text.size();
    while (p < n && IsBlank(text[p]))
        ++p;
    while (p < n) {
        std::string item;
        // A quoted item ends at a single quote, a doubled quote gives one quote, and an unclosed
        // quote takes the rest of the text.
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            size_t start = p;
            // With blanksSeparate, a blank ends an unquoted item just as a comma does, so "a b ,c"
            // gives "a", "b", "c"; without it only trailing blanks are trimmed, giving "a b" and
            // "c".
            while (p < n && (!blanksSeparate || !IsBlank(text[p])) && text[p] != ',')
                ++p;
            item = blanksSeparate ? text.substr(start, p - start) : TrimRight(text.substr(start, p - start));
        }
        out.push_back(item);
        while (p < n && IsBlank(text[p]))
            ++p;
        if (p < n && text[p] == ',') {
            // A comma that is the last character adds an empty final item: "a," gives "a" and "".
            if (p + 1 == n) out.emplace_back();
            ++p;
            while (p < n && IsBlank(text[p]))
                ++p;
        }
    }
    return out;
}

std::string FormatMapBool(bool value) {
    // True is written as -1.
    return value ? "-1" : "0";
}

bool ParseMapBool(const std::string& text) {
    // "True" and "False" are accepted in any case; otherwise the text must be a whole decimal
    // number, and any nonzero number is true. Leading blanks, trailing text or an overflow raise.
    if (SameText(text, "True")) return true;
    if (SameText(text, "False")) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || IsBlank(text[0]) || *end != '\0' || errno == ERANGE)
        throw Exception("'" + text + "' is not a valid boolean value");
    return v != 0;
}

long long ParseSessionInt(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The value must fit in 32 bits: "2147483648" raises, and so does " 5" because of its leading
    // blank.
    if (text.empty() || IsBlank(text[0]) || *end != '\0' || errno == ERANGE || v > 2147483647LL ||
        v < -2147483648LL)
        throw Exception("'" + text + "' is not a valid integer value");
    return v;
}

std::string NormalizeMapSeparators(const std::string& text) {
    // Each "#" is read as ";" only when the text has no ";" at all; a text that holds any ";" is
    // kept as it is.
    return text.find(';') == std::string::npos ? ReplaceAll(text, "#", ";") : text;
}

std::vector<std::string> SplitKeepEmpty(const std::string& text, char separator) {
    std::vector<std::string> out;
    // Empty text gives no parts, but "a,,b" gives three parts and "a," gives two, the last one
    // empty.
    if (text.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t p = text.find(separator, start);
        out.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) return out;
        start = p + 1;
    }
}

std::string JoinTexts(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace velmora
