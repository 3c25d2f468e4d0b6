/*
 * Scans SQL script text so that quoted stretches, bracketed names and comments are never taken for
 * syntax. Each scanner first asks SkipLength at its current position, then either jumps over the
 * stretch it reports or copies it whole, and only looks at the characters left over. It finds
 * parameters, statement ends, words and the blank tail this way. SplitStatements also drops DEFINE
 * lines and keeps semicolons inside a CREATE TRIGGER statement until its text ends in END.
 * MacroNames runs ReplaceMacros with a callback that records each name and declines every
 * replacement.
 */
#include "dac/DacSqlText.h"

#include "core/TextUtils.h"

namespace velmora::DacSql {

size_t SkipLength(std::string_view t, size_t pos) {
    // Precondition: pos < t.size(); no caller passes the end.
    char c = t[pos];
    auto closeAt = [&](char close) -> size_t {
        // Doubled closing quotes stay inside the stretch.
        size_t j = pos + 1;
        while (j < t.size()) {
            if (t[j] == close) {
                // Only quotes treat a doubled closer as text, so 'it''s' is one stretch, while
                // [a]]b] ends at the first ']'.
                if (close != ']' && j + 1 < t.size() && t[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1 - pos;
            }
            ++j;
        }
        return t.size() - pos; // unterminated: the rest of the text
    };
    switch (c) {
    case '\'':
        return closeAt('\'');
    case '"':
        return closeAt('"');
    case '`':
        return closeAt('`');
    case '[':
        return closeAt(']');
    case '-':
        if (pos + 1 < t.size() && t[pos + 1] == '-') {
            // The length stops before the '\n', so the caller still sees the line break;
            // SplitStatements relies on that to mark the next line start.
            size_t e = t.find('\n', pos);
            return (e == std::string_view::npos ? t.size() : e) - pos;
        }
        return 0;
    case '/':
        if (pos + 1 < t.size() && t[pos + 1] == '*') {
            size_t e = t.find("*/", pos + 2);
            return (e == std::string_view::npos ? t.size() : e + 2) - pos;
        }
        return 0;
    default:
        return 0;
    }
}

std::vector<std::string> ParamNames(std::string_view sql) {
    std::vector<std::string> names;
    size_t i = 0;
    while (i < sql.size()) {
        size_t skip = SkipLength(sql, i);
        if (skip) {
            i += skip;
            continue;
        }
        if (sql[i] == ':') {
            // Both colons are consumed, so in "x::int" the "int" is never read as a parameter.
            if (i + 1 < sql.size() && sql[i + 1] == ':') {
                i += 2;
                continue;
            }
            // "a:b" inside an identifier-like run (time text outside quotes is
            // no SQL anyway) still names a parameter, as ":name" does.
            size_t j = i + 1;
            // A colon followed by a digit, a blank or the end names nothing: ":1" and ": x" are
            // skipped.
            if (j < sql.size() && IsIdentStart(sql[j])) {
                while (j < sql.size() && IsIdentChar(sql[j]))
                    ++j;
                std::string name(sql.substr(i + 1, j - i - 1));
                bool seen = false;
                // ":Id" and ":ID" give one entry, spelled as it first appears.
                for (const auto& n : names)
                    if (SameText(n, name)) seen = true;
                if (!seen) names.push_back(name);
                i = j;
                continue;
            }
        }
        ++i;
    }
    return names;
}

namespace {

// Position after the line that starts at `pos`.
size_t LineEnd(std::string_view t, size_t pos) {
    size_t e = t.find('\n', pos);
    return e == std::string_view::npos ? t.size() : e + 1;
}

bool LineStartsWithDefine(std::string_view t, size_t pos) {
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t'))
        ++pos;
    if (pos + 6 > t.size() || !SameText(t.substr(pos, 6), "define")) return false;
    // The word must end at a non-identifier character, so "DEFINE x=1" matches but "defined" does
    // not.
    return pos + 6 == t.size() || !IsIdentChar(t[pos + 6]);
}

bool IsTriggerStatement(const std::string& stmt) {
    std::string u = UpperCase(stmt);
    std::vector<std::string> words;
    std::string w;
    for (char c : u) {
        if (IsIdentChar(c))
            w += c;
        else if (!w.empty()) {
            words.push_back(w);
            w.clear();
            // Only the first words matter (CREATE, optional TEMP or TEMPORARY, TRIGGER), so the
            // scan stops after four.
            if (words.size() >= 4) break;
        }
    }
    if (!w.empty()) words.push_back(w);
    if (words.size() < 2 || words[0] != "CREATE") return false;
    size_t k = 1;
    if (k < words.size() && (words[k] == "TEMP" || words[k] == "TEMPORARY")) ++k;
    return k < words.size() && words[k] == "TRIGGER";
}

// The last word of `s` upper-cased.
std::string LastWord(const std::string& s) {
    size_t e = s.size();
    // Trailing blanks and punctuation are skipped before the word is taken, so "BEGIN ... END "
    // gives "END".
    while (e > 0 && !IsIdentChar(s[e - 1]))
        --e;
    size_t b = e;
    while (b > 0 && IsIdentChar(s[b - 1]))
        --b;
    return UpperCase(s.substr(b, e - b));
}

} // namespace

std::vector<std::string> SplitStatements(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        std::string s = Trim(cur);
        if (!s.empty()) out.push_back(s);
        cur.clear();
    };
    size_t i = 0;
    bool lineStart = true;
    while (i < text.size()) {
        // A DEFINE line is dropped with its line break and never reaches any statement; lineStart
        // is true at the start of the text and after every '\n' copied outside quotes and
        // comments.
        if (lineStart && LineStartsWithDefine(text, i)) {
            i = LineEnd(text, i);
            continue;
        }
        lineStart = false;
        size_t skip = SkipLength(text, i);
        if (skip) {
            // Quotes and comments are copied into the statement as they are, so a ';' inside them
            // never splits.
            cur.append(text.substr(i, skip));
            i += skip;
            // A line comment ends at its line break, which starts a new line.
            continue;
        }
        char c = text[i];
        if (c == ';') {
            // In "CREATE TRIGGER t ... BEGIN UPDATE x SET a=1; END;" the first ';' stays in the
            // text because the last word is SET's value, not END; the second ';' follows END and
            // ends the statement.
            if (IsTriggerStatement(cur) && LastWord(cur) != "END") {
                cur += c;
                ++i;
                continue;
            }
            flush();
            ++i;
            continue;
        }
        cur += c;
        if (c == '\n') lineStart = true;
        ++i;
    }
    // The last statement needs no closing ';'.
    flush();
    return out;
}

std::vector<std::string> MacroNames(std::string_view text) {
    std::vector<std::string> names;
    ReplaceMacros(text, [&](const std::string& name, std::string&) {
        bool seen = false;
        for (const auto& n : names)
            if (SameText(n, name)) seen = true;
        if (!seen) names.push_back(name);
        // Returning false leaves every macro unreplaced; the rebuilt text is discarded.
        return false;
    });
    return names;
}

namespace {

// Index of the first character from `i` on that is not a blank, a comment or
// `extra`.
size_t SkipFiller(std::string_view sql, size_t i, char extra) {
    while (i < sql.size()) {
        // Every byte up to ' ' counts as blank, control characters included.
        if (static_cast<unsigned char>(sql[i]) <= ' ' || sql[i] == extra) {
            ++i;
            continue;
        }
        // Only '-' or '/' can start a comment, so a quote stops the skip: FirstWord of "'x'" is
        // "".
        size_t comment = (sql[i] == '-' || sql[i] == '/') ? SkipLength(sql, i) : 0;
        if (!comment) break;
        i += comment;
    }
    return i;
}

} // namespace

std::string FirstWord(std::string_view sql) {
    // Leading parentheses are skipped too, so "((SELECT 1))" gives "select"; text that starts with
    // no identifier character gives "".
    size_t i = SkipFiller(sql, 0, '(');
    size_t j = i;
    while (j < sql.size() && IsIdentChar(sql[j]))
        ++j;
    return LowerCase(std::string(sql.substr(i, j - i)));
}

bool ContainsWord(std::string_view sql, std::string_view word) {
    size_t i = 0;
    while (i < sql.size()) {
        size_t skip = SkipLength(sql, i);
        if (skip) {
            i += skip;
            continue;
        }
        if (IsIdentChar(sql[i])) {
            size_t j = i;
            while (j < sql.size() && IsIdentChar(sql[j]))
                ++j;
            // Whole words only: "selection" does not contain the word "select".
            if (SameText(sql.substr(i, j - i), word)) return true;
            i = j;
            continue;
        }
        ++i;
    }
    return false;
}

std::string TrimStatementEnd(std::string_view sql) {
    size_t e = sql.size();
    // Comments stay; "SELECT 1; -- x" keeps its comment.
    while (e > 0 && (static_cast<unsigned char>(sql[e - 1]) <= ' ' || sql[e - 1] == ';'))
        --e;
    return std::string(sql.substr(0, e));
}

std::string QuoteIdentifier(std::string_view name) {
    std::string q;
    q.reserve(name.size() + 2);
    q += '"';
    for (char c : name) {
        // a"b becomes "a""b".
        if (c == '"') q += '"';
        q += c;
    }
    q += '"';
    return q;
}

std::string LikePattern(std::string_view accessPattern) {
    std::string out;
    out.reserve(accessPattern.size());
    for (char c : accessPattern) {
        if (c == '*') {
            out += '%';
        } else if (c == '?') {
            out += '_';
        } else {
            // "A_*" becomes "A\_%": the underscore matches only itself and the star matches any
            // text.
            if (c == '%' || c == '_' || c == '\\') out += '\\';
            out += c;
        }
    }
    return out;
}

bool IsBlankTail(std::string_view t) {
    // Empty text counts as blank.
    return SkipFiller(t, 0, ';') == t.size();
}

} // namespace velmora::DacSql
