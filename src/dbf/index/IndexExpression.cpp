#include "dbf/index/IndexExpression.h"

#include "app/core/TextUtils.h"
#include "dbf/table/DBFDBase.h"
#include "dbf/io/DBFError.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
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
        } else if (std::isdigit(c) || ((c == '-' || c == '+' || c == '.') && i + 1 < n &&
                                       (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.'))) {
            size_t b = i++;
            while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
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

const TFunctionName kFunctions[] = {
    {"ABS", deABS},     {"ALLTRIM", deALLTRIM}, {"CHR", deCHR},       {"INT", deINT},   {"FLOOR", deFLOOR},
    {"LEFT", deLEFT},   {"LOWER", deLOWER},     {"LTRIM", deLTRIM},   {"RIGHT", deRIGHT}, {"ROUND", deROUND},
    {"STR", deSTR},     {"SUBSTR", deSUBSTR},   {"TRIM", deTRIM},     {"UPPER", deUPPER}, {"VAL", deVAL},
};

int FieldByName(const TDBFDBase& table, const std::string& name) {
    for (int i = 0; i < table.FieldCount(); ++i)
        if (SameText(table.Field(i).Name, name)) return i;
    return -1;
}

int32_t NumberArg(const std::string& text) {
    // Anything that is not a plain integer counts as 0.
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int32_t>(v);
}

std::string BlankTrimLeft(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

std::string BlankTrimRight(const std::string& s) {
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

} // namespace

TDBFExpressionValue ParseIndexExpression(const std::string& text, const TDBFDBase& table) {
    TDBFExpressionValue r;
    if (text.find('(') == std::string::npos) {
        r.FieldNo = FieldByName(table, Trim(text));
        return r;
    }
    std::vector<TToken> t = Lex(text);
    size_t p = 0;
    auto at = [&](size_t i) -> const TToken& {
        static const TToken end;
        return i < t.size() ? t[i] : end;
    };
    bool known = false;
    if (at(0).kind == TToken::Name)
        for (auto& f : kFunctions)
            if (SameText(at(0).text, f.name)) {
                r.DbfExpression = f.expr;
                known = true;
            }
    if (!known) {
        // Not one of ours: keyed on the first column.
        r.FieldNo = 0;
        return r;
    }
    p = 1;
    if (at(p).kind == TToken::Symbol && at(p).text == "(") ++p;
    if (at(p).kind != TToken::Name || (r.FieldNo = FieldByName(table, at(p).text)) < 0)
        DbfRaise("Unknown expression FieldName %s", at(p).text.c_str());
    ++p;
    int argNo = 0;
    for (; p < t.size(); ++p) {
        const TToken& k = at(p);
        if (k.kind == TToken::Symbol && k.text == ")") break;
        if (k.kind == TToken::Symbol && k.text == ",") continue;
        if (k.kind == TToken::Number) {
            if (argNo >= 2) DbfRaise("Expression values index %d too high", argNo);
            r.Args[argNo++] = NumberArg(k.text);
            continue;
        }
        DbfRaise("Unknown expression value %s", k.text.c_str());
    }
    return r;
}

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
        while (b < text.data() + text.size() && *b == ' ') ++b;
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
    if (v < -9.2e18 || v > 9.2e18) return 0;
    return static_cast<int64_t>(v);
}

} // namespace velmora
