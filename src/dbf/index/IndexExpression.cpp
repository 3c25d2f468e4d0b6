/*
 * Reads a tag expression as either one column with at most one function and two integer arguments,
 * or a list of parts whose texts are joined into one key, and then evaluates those forms. Lex
 * splits the text into names, numbers and one-character symbols. ParseIndexExpression splits the
 * tokens at each top-level "+", and ReadCall and ReadPart check each piece against the table's
 * columns, keeping only the first failure text. JoinedKeyText builds a joined key from the table's
 * current record, while the ApplyExpression functions apply the single function to a value the
 * caller passes in.
 */
#include "dbf/index/IndexExpression.h"

#include "core/TextUtils.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFDBase.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

struct TToken {
    enum Kind { Name, Number, Symbol, End } kind = End;
    std::string text;
};

std::vector<TToken> Lex(const std::string& s) {
    std::vector<TToken> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
        } else if ((c == '/' && i + 1 < n && s[i + 1] == '/') || (c == '&' && i + 1 < n && s[i + 1] == '&')) {
            size_t e = s.find('\n', i);
            i = e == std::string::npos ? n : e + 1;
        } else if (std::isalpha(c) || c == '_' || c >= 0x80) {
            size_t b = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' ||
                             static_cast<unsigned char>(s[i]) >= 0x80))
                ++i;
            out.push_back({TToken::Name, s.substr(b, i - b)});
        } else if (std::isdigit(c) ||
                   ((c == '-' || c == '+' || c == '.') && i + 1 < n &&
                    (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.'))) {
            // A sign or dot directly before a digit or dot joins the number, so in "A+1" the "+1"
            // is one Number token rather than a separator. Dots are taken in any count.
            size_t b = i++;
            while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
                ++i;
            out.push_back({TToken::Number, s.substr(b, i - b)});
        } else {
            out.push_back({TToken::Symbol, std::string(1, static_cast<char>(c))});
            ++i;
        }
    }
    return out;
}

struct TFunctionName {
    const char* name;
    TDBFExpression expr;
};

// Functions allowed on a single column. STR and DTOS calls are handled before this table is
// searched, and a name not listed leaves DbfExpression at deNONE.
const TFunctionName kFunctions[] = {
    {"ABS", deABS},   {"ALLTRIM", deALLTRIM}, {"CHR", deCHR},     {"INT", deINT},     {"FLOOR", deFLOOR},
    {"LEFT", deLEFT}, {"LOWER", deLOWER},     {"LTRIM", deLTRIM}, {"RIGHT", deRIGHT}, {"ROUND", deROUND},
    {"STR", deSTR},   {"SUBSTR", deSUBSTR},   {"TRIM", deTRIM},   {"UPPER", deUPPER}, {"VAL", deVAL},
};

int FieldByName(const TDBFDBase& table, const std::string& name) {
    for (int i = 0; i < table.FieldCount(); ++i)
        if (SameText(table.Field(i).Name, name)) return i;
    return -1;
}

int32_t NumberArg(const std::string& text) {
    // Anything that is not a plain integer counts as 0.
    char* end = nullptr;
    // strtoll accepts a leading sign, so "+3" gives 3. "2.5" stops at the dot and gives 0, as does
    // a value outside int32_t.
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int32_t>(v);
}

// Only the space byte is trimmed. An all-blank text gives an empty string.
std::string BlankTrimLeft(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

std::string BlankTrimRight(const std::string& s) {
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

} // namespace

namespace {

// A call NAME(COLUMN [, number [, number]]) spanning tokens [b, e).
struct TCall {
    std::string Function;
    int FieldNo = -1;
    std::vector<int32_t> Args;
};

// The first failure met while reading an expression.
struct TFailure {
    std::string Text;
    // Only the first text is kept, so a later, more general message never hides the specific one.
    // It always returns false, so callers can return its result directly.
    bool Fail(std::string text) {
        if (Text.empty()) Text = std::move(text);
        return false;
    }
};

bool ReadCall(const std::vector<TToken>& t, size_t b, size_t e, const TDBFDBase& table, TCall& call,
              TFailure& f) {
    if (e - b < 2 || t[b].kind != TToken::Name || t[b + 1].text != "(")
        return f.Fail(DbfFormat("Unknown expression value %s", b < e ? t[b].text.c_str() : ""));
    // Only NAME(COLUMN ...) is accepted. A nested call such as UPPER(TRIM(X)) fails, because TRIM
    // is looked up as a column.
    if (e - b < 3 || t[b + 2].kind != TToken::Name)
        return f.Fail(DbfFormat("Unknown expression FieldName %s", e - b < 3 ? "" : t[b + 2].text.c_str()));
    call.Function = UpperCase(t[b].text);
    call.FieldNo = FieldByName(table, t[b + 2].text);
    if (call.FieldNo < 0) return f.Fail(DbfFormat("Unknown expression FieldName %s", t[b + 2].text.c_str()));
    // SUBSTR(CODE,2,3) lexes as eight tokens. The loop takes 2, then 3, and stops at p = 7, where
    // ")" must be the last token. A third pair fails as "index 2 too high".
    size_t p = b + 3;
    for (; p + 1 < e && t[p].text == "," && t[p + 1].kind == TToken::Number; p += 2) {
        if (call.Args.size() == 2)
            return f.Fail(
                DbfFormat("Expression values index %d too high", static_cast<int>(call.Args.size())));
        call.Args.push_back(NumberArg(t[p + 1].text));
    }
    if (p + 1 != e || t[p].text != ")")
        return f.Fail(DbfFormat("Unknown expression value %s", p < e ? t[p].text.c_str() : ""));
    return true;
}

// One part of a joined key: a character column, STR() of a number column,
// DTOS() of a date column.
bool ReadPart(const std::vector<TToken>& t, size_t b, size_t e, const TDBFDBase& table,
              TDBFExpressionPart& part, TFailure& f) {
    // A bare name as a joined part must be a character column, and its stored width becomes the
    // part's width.
    if (e - b == 1 && t[b].kind == TToken::Name) {
        part.FieldNo = FieldByName(table, t[b].text);
        if (part.FieldNo < 0) return f.Fail(DbfFormat("Unknown expression FieldName %s", t[b].text.c_str()));
        if (table.Field(part.FieldNo).Type != 'C')
            return f.Fail(DbfFormat("Unknown expression value %s", t[b].text.c_str()));
        part.Kind = TDBFExpressionPart::pkText;
        part.Length = table.Field(part.FieldNo).Length;
        return true;
    }
    TCall call;
    if (!ReadCall(t, b, e, table, call, f)) return false;
    part.FieldNo = call.FieldNo;
    char type = table.Field(call.FieldNo).Type;
    // DTOS needs a D column and no arguments, and it always adds 8 characters.
    if (call.Function == "DTOS") {
        part.Kind = TDBFExpressionPart::pkDtos;
        part.Length = 8;
        if (type == 'D' && call.Args.empty()) return true;
        return f.Fail(DbfFormat("Unknown expression value %s", t[b].text.c_str()));
    }
    // Any function other than DTOS is read as STR. STR(N) defaults to width 10 with no decimals,
    // and STR(QTY,8,2) gives width 8 with 2 decimals. The part fails for another function name, a
    // non-number column type, a width outside 1..255, or decimals not below the width.
    part.Kind = TDBFExpressionPart::pkStr;
    part.Length = call.Args.empty() ? 10 : call.Args[0];
    part.Decimals = call.Args.size() < 2 ? 0 : call.Args[1];
    if (call.Function == "STR" && std::strchr("NFIBYO+", type) && part.Length >= 1 && part.Length <= 255 &&
        part.Decimals >= 0 && part.Decimals < part.Length)
        return true;
    return f.Fail(DbfFormat("Unknown expression value %s", t[b].text.c_str()));
}

} // namespace

int TDBFExpressionValue::JoinedLength() const {
    int n = 0;
    for (const TDBFExpressionPart& p : Parts)
        n += p.Length;
    return n;
}

TDBFExpressionValue ParseIndexExpression(const std::string& text, const TDBFDBase& table) {
    TDBFExpressionValue r;
    // Without "(" or "+", the trimmed text must be a column name. An unknown name leaves FieldNo
    // at -1 and sets Error.
    if (text.find('(') == std::string::npos && text.find('+') == std::string::npos) {
        r.FieldNo = FieldByName(table, Trim(text));
        if (r.FieldNo < 0) r.Error = DbfFormat("Unknown expression FieldName %s", Trim(text).c_str());
        return r;
    }
    TFailure failure;
    // Each failure returns a fresh value, so no partly filled FieldNo or Parts leak out. The first
    // recorded failure wins over the generic message naming the whole text.
    auto unknown = [&] {
        TDBFExpressionValue u;
        u.Error =
            failure.Text.empty() ? DbfFormat("Unknown expression value %s", text.c_str()) : failure.Text;
        return u;
    };
    std::vector<TToken> t = Lex(text);
    // The parts joined by "+" outside parentheses.
    std::vector<std::pair<size_t, size_t>> parts;
    int depth = 0;
    size_t from = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        // Only symbol tokens change the depth. A ")" with nothing open fails at once.
        if (t[i].kind != TToken::Symbol) continue;
        depth += t[i].text == "(" ? 1 : t[i].text == ")" ? -1 : 0;
        if (depth < 0) {
            failure.Fail(DbfFormat("Unknown expression value %s", t[i].text.c_str()));
            return unknown();
        }
        if (depth == 0 && t[i].text == "+") {
            parts.emplace_back(from, i);
            from = i + 1;
        }
    }
    // The tokens after the last top-level "+" close the list. A trailing "+" leaves this part
    // empty, which fails below.
    parts.emplace_back(from, t.size());
    if (depth != 0) {
        failure.Fail(DbfFormat("Unknown expression value %s", "("));
        return unknown();
    }
    // A lone STR or DTOS becomes a one-part joined key, since its key is text. Other calls keep
    // their column and up to two arguments, which ReadCall has already capped at two.
    if (parts.size() == 1) {
        TCall call;
        if (!ReadCall(t, 0, t.size(), table, call, failure)) return unknown();
        if (call.Function == "STR" || call.Function == "DTOS") {
            TDBFExpressionPart part;
            if (!ReadPart(t, 0, t.size(), table, part, failure)) return unknown();
            r.Parts.push_back(part);
            return r;
        }
        for (auto& f : kFunctions)
            if (call.Function == f.name) r.DbfExpression = f.expr;
        if (r.DbfExpression == deNONE) {
            failure.Fail(DbfFormat("Unknown expression value %s", t[0].text.c_str()));
            return unknown();
        }
        r.FieldNo = call.FieldNo;
        for (size_t i = 0; i < call.Args.size(); ++i)
            r.Args[i] = call.Args[i];
        return r;
    }
    for (auto [b, e] : parts) {
        TDBFExpressionPart part;
        // An empty part comes from "A++B" or from a leading or trailing "+".
        if (b >= e) {
            failure.Fail(DbfFormat("Unknown expression value %s", "+"));
            return unknown();
        }
        if (!ReadPart(t, b, e, table, part, failure)) return unknown();
        r.Parts.push_back(part);
    }
    return r;
}

// (3.14159, 8, 2) formats as "3.14" and pads to "    3.14". (-0.001, 6, 2) first gives "-0.00",
// which then loses its sign. (12345.6, 5, 1) needs 7 characters and gives "*****".
std::string StrOfNumber(double value, int length, int decimals) {
    const std::string stars(static_cast<size_t>(std::max(length, 0)), '*');
    if (!std::isfinite(value)) return stars;
    char buf[800];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return stars;
    std::string s(buf, res.ptr);
    if (s[0] == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1); // no "-0.00"
    if (s.size() > static_cast<size_t>(length)) return stars;
    return std::string(static_cast<size_t>(length) - s.size(), ' ') + s;
}

// Text and DTOS parts copy Length bytes straight from the record at the column's offset. STR parts
// start as blanks and stay blank for a null or unreadable value, so the key is always
// JoinedLength() characters.
std::string JoinedKeyText(const TDBFExpressionValue& e, TDBFDBase& table) {
    std::string key;
    const std::string& record = table.RecordBuffer();
    for (const TDBFExpressionPart& p : e.Parts) {
        const TDBFFieldInfo& f = table.Field(p.FieldNo);
        switch (p.Kind) {
        case TDBFExpressionPart::pkText:
        case TDBFExpressionPart::pkDtos: // a D column holds YYYYMMDD as text
            key.append(record, static_cast<size_t>(f.Offset), static_cast<size_t>(p.Length));
            break;
        case TDBFExpressionPart::pkStr: {
            std::string text(static_cast<size_t>(p.Length), ' ');
            try {
                if (!table.GetFieldNull(p.FieldNo)) {
                    TVirtualValue v = table.GetFieldValue(p.FieldNo);
                    if (!v.IsNull()) text = StrOfNumber(v.AsFloat(), p.Length, p.Decimals);
                }
            } catch (const Exception&) {
                // A number that cannot be read keys as blanks.
            }
            key += text;
            break;
        }
        }
    }
    return key;
}

// TRIM here strips blanks from both ends, like ALLTRIM. Functions with no case here, such as VAL
// or ABS, leave the text unchanged.
std::string ApplyExpressionToText(const TDBFExpressionValue& e, const std::string& text) {
    switch (e.DbfExpression) {
    case deALLTRIM:
    case deTRIM:
        return BlankTrimRight(BlankTrimLeft(text));
    case deLTRIM:
        return BlankTrimLeft(text);
    case deCHR: {
        double v = 0;
        const char* b = text.data();
        while (b < text.data() + text.size() && *b == ' ')
            ++b;
        // Leading blanks are skipped before parsing, so " 65.7" gives the single byte 65. A value
        // outside 0..255, or no number at all, gives an empty key.
        auto r = std::from_chars(b, text.data() + text.size(), v); // never the locale's decimal comma
        if (r.ec != std::errc() || !std::isfinite(v) || v < 0 || v > 255) return {};
        return std::string(1, static_cast<char>(static_cast<int>(v)));
    }
    case deLEFT:
        return e.Args[0] <= 0 ? std::string() : text.substr(0, static_cast<size_t>(e.Args[0]));
    case deRIGHT: {
        if (e.Args[0] <= 0) return {};
        size_t n = static_cast<size_t>(e.Args[0]);
        return n >= text.size() ? text : text.substr(text.size() - n);
    }
    case deSUBSTR: {
        // SUBSTR counts from 1, so SUBSTR(X,2,3) on "ABCDEF" gives "BCD". A start past the text,
        // or a non-positive start or length, gives an empty key.
        if (e.Args[0] < 1 || e.Args[1] <= 0 || static_cast<size_t>(e.Args[0]) > text.size()) return {};
        return text.substr(static_cast<size_t>(e.Args[0]) - 1, static_cast<size_t>(e.Args[1]));
    }
    case deLOWER: {
        std::string s = text;
        for (auto& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }
    case deUPPER: {
        std::string s = text;
        for (auto& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    }
    default:
        return text;
    }
}

double ApplyExpressionToNumber(const TDBFExpressionValue& e, double value) {
    // A non-finite value keys as 0. INT and FLOOR both floor, so -2.5 becomes -3. ROUND rounds
    // halves away from zero.
    if (!std::isfinite(value)) return 0;
    switch (e.DbfExpression) {
    case deABS:
        return std::fabs(value);
    case deINT:
    case deFLOOR:
        return std::floor(value);
    case deROUND:
        return std::round(value);
    default:
        return value;
    }
}

int64_t ApplyExpressionToInteger(const TDBFExpressionValue& e, double value) {
    if (!std::isfinite(value)) return 0;
    double v;
    switch (e.DbfExpression) {
    case deABS:
        // ABS floors before taking the magnitude, so -2.5 becomes -3 and then 3. With no function,
        // the value is truncated toward zero, so -2.7 gives -2.
        v = std::fabs(std::floor(value));
        break;
    case deINT:
    case deFLOOR:
        v = std::floor(value);
        break;
    case deROUND:
        v = std::round(value);
        break;
    default:
        v = std::trunc(value);
        break;
    }
    // Values beyond about ±9.2e18 would not fit in int64_t, so they key as 0.
    if (v < -9.2e18 || v > 9.2e18) return 0;
    return static_cast<int64_t>(v);
}

} // namespace velmora
