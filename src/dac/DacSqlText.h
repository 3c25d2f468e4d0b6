#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmora::DacSql {

// Small lexical helpers over SQL text. Quotes ('...', "...", `...`), bracketed
// names ([...]) and comments (-- to the line end, /* ... */) are skipped
// wherever a helper looks for something in the text.

// Length of the quoted stretch, bracket or comment starting at text[pos]; 0
// when none starts there.
size_t SkipLength(std::string_view text, size_t pos);

// Names of ":name" parameters in order of first appearance, each once
// (ignoring case); "::" (a cast) is no parameter.
std::vector<std::string> ParamNames(std::string_view sql);

// Statements of a script, split at ";" outside quotes and comments, trimmed,
// empty ones dropped. Lines whose first word is DEFINE are left out; CREATE
// TRIGGER statements run to their END.
std::vector<std::string> SplitStatements(std::string_view text);

// Macro names written "&name" outside quotes and comments, each once. "&&"
// starts no macro (it is a defined-value reference of the SQL window).
std::vector<std::string> MacroNames(std::string_view text);
// Replaces "&name" by `value(name)` for names where `value` returns true.
template <class F> std::string ReplaceMacros(std::string_view text, F&& value);

// A name in double quotes with inner double quotes doubled: how every
// statement the program builds itself writes a table or column name.
std::string QuoteIdentifier(std::string_view name);
// The LIKE pattern of Access wildcards (* any text, ? one character) for an
// SQL LIKE with ESCAPE '\': * and ? become % and _, and %, _ and \ are
// escaped so they match themselves.
std::string LikePattern(std::string_view accessPattern);

// The first word of the text, lower-cased (comments and blanks skipped).
std::string FirstWord(std::string_view sql);
// Whether a word occurs outside quotes and comments (ignoring case).
bool ContainsWord(std::string_view sql, std::string_view word);
// Text without trailing blanks and semicolons.
std::string TrimStatementEnd(std::string_view sql);
// True when only blanks, semicolons and comments remain.
bool IsBlankTail(std::string_view tail);

inline bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}
inline bool IsIdentStart(char c) {
    return IsIdentChar(c) && !(c >= '0' && c <= '9');
}

template <class F> std::string ReplaceMacros(std::string_view text, F&& value) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t skip = SkipLength(text, i);
        if (skip) {
            out.append(text.substr(i, skip));
            i += skip;
            continue;
        }
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
            size_t j = i + 2;
            while (j < text.size() && IsIdentChar(text[j]))
                ++j;
            out.append(text.substr(i, j - i));
            i = j;
            continue;
        }
        if (text[i] == '&' && i + 1 < text.size() && IsIdentStart(text[i + 1])) {
            size_t j = i + 1;
            while (j < text.size() && IsIdentChar(text[j]))
                ++j;
            std::string name(text.substr(i + 1, j - i - 1));
            std::string v;
            if (value(name, v)) {
                out += v;
                i = j;
                continue;
            }
            out.append(text.substr(i, j - i));
            i = j;
            continue;
        }
        out += text[i++];
    }
    return out;
}

} // namespace velmora::DacSql
