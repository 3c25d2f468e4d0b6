/*
 * Translates Access SQL text into SQLite SQL, and reads tokenized statements to classify them.
 * TokenizeAccessSql splits the text into tokens whose Text is what gets written out and whose
 * Value holds the parsed content. TranslateAccessSql then runs NameExpressions, a per-token pass
 * over literals, names, words and "!", and then RewriteTop, RewriteConcatenation and RewriteLike,
 * in that order, before RenderArithmetic writes the final text. Rewrites drop a token by clearing
 * its Text, so indices stay valid while later passes still see its Kind and Value.
 * WritingStatementKind and PlainSelectTable inspect a token list without changing it.
 */
#include "dac/access/AccessSqlTranslator.h"
#include "dac/access/AccessSqlRewrite.h"

#include "core/TextUtils.h"
#include "dac/DacSqlText.h"
#include "dac/access/AccessSqlValues.h"
#include "dac/access/MdbValueDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace velmora {

// Only Word tokens can match, and the match is on Value, ignoring case, so a bracketed [Select] (a
// Name token) is never taken for a keyword.
bool TSqlToken::IsWord(const char* upper) const {
    return Kind == TSqlTokenKind::Word && SameText(Value, upper);
}

namespace {

// Bytes from 0x80 up count as letters, so the bytes of a UTF-8 character stay inside one word.
// IsWordChar also allows "$", so Left$ is a single word.
bool IsWordStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

TSqlToken Make(TSqlTokenKind kind, std::string text, std::string value = {}) {
    TSqlToken t;
    t.Kind = kind;
    t.Text = std::move(text);
    t.Value = std::move(value);
    return t;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "x" + s + "y".
std::string Enclose(char q, const std::string& s) {
    // Each quote character inside s is doubled, e.g. Enclose('\'', "O'Neil") gives 'O''Neil'.
    std::string r(1, q);
    for (char c : s) {
        r += c;
        if (c == q) r += c;
    }
    r += q;
    return r;
}
std::string QuoteString(const std::string& s) {
    return Enclose('\'', s);
}

const std::set<std::string>& FunctionSet() {
    // Built once, on first use, from AccessSqlFunctions; lookups use the lower-case name.
    static const std::set<std::string> names = [] {
        std::set<std::string> s;
        for (const auto& n : AccessSqlFunctions())
            s.insert(n);
        return s;
    }();
    return names;
}

} // namespace

// Shared with the rewrites (AccessSqlRewrite.h).
namespace accsql {

// The match is on Text, so a symbol whose Text a rewrite has replaced or cleared no longer
// matches.
bool IsSym(const TSqlToken& t, const char* s) {
    return t.Kind == TSqlTokenKind::Symbol && t.Text == s;
}
bool IsSpace(const TSqlToken& t) {
    return t.Kind == TSqlTokenKind::Space;
}

// Words and symbols that end an operand of `&` or LIKE: everything that binds
// more loosely than those operators, and clause keywords.
bool IsBoundary(const TSqlToken& t) {
    static const char* words[] = {"SELECT", "WHERE", "AND",   "OR",    "NOT",     "ON",       "HAVING",
                                  "WHEN",   "THEN",  "ELSE",  "CASE",  "BETWEEN", "IS",       "IN",
                                  "LIKE",   "AS",    "FROM",  "BY",    "SET",     "DISTINCT", "ALL",
                                  "GROUP",  "ORDER", "UNION", "JOIN",  "VALUES",  "XOR",      "EQV",
                                  "IMP",    "ASC",   "DESC",  "LIMIT", "TOP",     "GLOB",     "ESCAPE"};
    // Words are matched on Value, ignoring case; symbols are matched on their exact Text.
    if (t.Kind == TSqlTokenKind::Word) {
        for (const char* w : words)
            if (SameText(t.Value, w)) return true;
        return false;
    }
    if (t.Kind != TSqlTokenKind::Symbol) return false;
    static const char* syms[] = {",", "=", "<>", "<", ">", "<=", ">=", "!=", "==", "&", ";"};
    for (const char* s : syms)
        if (t.Text == s) return true;
    return false;
}

size_t SkipSpaceBack(const std::vector<TSqlToken>& t,
                     size_t i) { // index of first non-space at or before i, or npos
    // Relies on unsigned wraparound: callers pass i - 1 with i == 0, which is npos, and npos then
    // comes back unchanged.
    while (i != size_t(-1) && IsSpace(t[i]))
        --i;
    return i;
}

} // namespace accsql

namespace {

using namespace accsql;

// First token of the operand that ends just before position `op`.
size_t OperandStart(const std::vector<TSqlToken>& t, size_t op) {
    // Walks back over spaces; depth counts the ")" seen, so a "(" at depth 0 is the opening of an
    // enclosing group and ends the operand. For "x = (a + b) & c" with op at "&", the walk passes
    // ")", b, +, a and "(", then stops at the boundary "=", so start is "(". When nothing
    // qualifies, op itself comes back, which callers read as no operand.
    int depth = 0;
    size_t start = op;
    for (size_t i = op; i-- > 0;) {
        const TSqlToken& k = t[i];
        if (IsSpace(k)) continue;
        if (IsSym(k, ")")) {
            ++depth;
        } else if (IsSym(k, "(")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && IsBoundary(k)) {
            break;
        }
        start = i;
    }
    return start;
}

// One past the last token of the operand that starts after position `op`.
size_t OperandEnd(const std::vector<TSqlToken>& t, size_t op) {
    int depth = 0;
    // The mirror of OperandStart. When no operand follows, op + 1 comes back.
    size_t end = op + 1;
    for (size_t i = op + 1; i < t.size(); ++i) {
        const TSqlToken& k = t[i];
        if (IsSpace(k)) continue;
        if (IsSym(k, "(")) {
            ++depth;
        } else if (IsSym(k, ")")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && IsBoundary(k)) {
            break;
        }
        end = i + 1;
    }
    return end;
}

// The rewrites below make one pass each: what comes before the current token
// is already in `out`, where a rewrite may wrap the operand just written
// (moving only that operand), and what a rewrite adds further on waits in a
// list of inserts by input position. So their time follows the statement's
// length, not the number of rewrites times the length.

// Tokens waiting to go in front of input token At (or at the end).
struct TPendingInsert {
    // A position in the input tokens, not in the output.
    size_t At;
    std::vector<TSqlToken> Tokens;
};

// Moves the tokens of `at` in front of the input token being copied.
void EmitInserts(std::vector<TSqlToken>& out, std::vector<TPendingInsert>& pending, size_t i) {
    // The last pushed first: a later rewrite's ")" closes inside an earlier one's.
    while (!pending.empty() && pending.back().At == i) {
        // Only the last entry is compared with i, so entries must be pushed with At not increasing
        // toward the back, or some would never be emitted before the end.
        for (auto& k : pending.back().Tokens)
            out.push_back(std::move(k));
        pending.pop_back();
    }
}

void InsertAt(std::vector<TSqlToken>& out, size_t at, std::initializer_list<TSqlToken> tokens) {
    out.insert(out.begin() + long(at), tokens);
}

// Turns a & b & c into acc_concat(a, b, c). For [x, sp, &, sp, y, sp, &, sp, z]: at the first "&",
// start is 0 and the chain is ops {2, 6} with end 9. Then space 1 and space 5 are cleared,
// acc_concat( is inserted before x, "," replaces each "&", and ")" waits at 9. The result is
// acc_concat(x, y, z).
void RewriteConcatenation(std::vector<TSqlToken>& t) {
    std::vector<TSqlToken> out;
    out.reserve(t.size());
    std::vector<TPendingInsert> closes; // innermost (earliest) last
    // Both are indexed by input position and set ahead of the scan once a chain is found. Later
    // "&" of a chain therefore reach the chainOp check before the "&" test and never start a chain
    // of their own.
    std::vector<char> chainOp(t.size(), 0), clearSpace(t.size(), 0);
    for (size_t i = 0; i < t.size(); ++i) {
        EmitInserts(out, closes, i);
        if (chainOp[i]) {
            out.push_back(Make(TSqlTokenKind::Symbol, ","));
            continue;
        }
        if (!IsSym(t[i], "&")) {
            out.push_back(std::move(t[i]));
            if (clearSpace[i]) out.back().Text.clear();
            continue;
        }
        size_t start = OperandStart(out, out.size());
        // Collect the chain a & b & c at this level.
        std::vector<size_t> ops{i};
        size_t end = OperandEnd(t, i);
        for (;;) {
            size_t j = end;
            while (j < t.size() && IsSpace(t[j]))
                ++j;
            if (j < t.size() && IsSym(t[j], "&")) {
                ops.push_back(j);
                end = OperandEnd(t, j);
            } else {
                break;
            }
        }
        // start == out.size() means nothing was written on the left; end == last op + 1 means
        // OperandEnd found nothing on the right.
        if (start == out.size() || end == ops.back() + 1)
            throw EAccessSqlError("Operator & needs an operand on both sides");
        // Access concatenation treats NULL as empty text.
        for (size_t op : ops) {
            chainOp[op] = 1;
            if (op > i && IsSpace(t[op - 1])) clearSpace[op - 1] = 1;
        }
        // Clears the space before the first "&", so the output reads "x," rather than "x ,".
        if (IsSpace(out.back())) out.back().Text.clear();
        InsertAt(out, start,
                 {Make(TSqlTokenKind::Word, "acc_concat", "acc_concat"), Make(TSqlTokenKind::Symbol, "(")});
        out.push_back(Make(TSqlTokenKind::Symbol, ","));
        closes.push_back({end, {Make(TSqlTokenKind::Symbol, ")")}});
    }
    EmitInserts(out, closes, t.size());
    t = std::move(out);
}

// Access wildcards: * ? # [list] [!list]. Without # and lists the pattern
// becomes a LIKE pattern; otherwise a GLOB over lower-case text.
void RewriteLike(std::vector<TSqlToken>& t) {
    std::vector<TSqlToken> out;
    out.reserve(t.size());
    std::vector<TPendingInsert> pending;
    // Up to this input index (the end of a pattern known only at run time), tokens are copied
    // without looking for LIKE.
    size_t plainUntil = 0; // a pattern known at run time is copied as it stands
    for (size_t i = 0; i < t.size(); ++i) {
        EmitInserts(out, pending, i);
        if (i < plainUntil || !t[i].IsWord("LIKE")) {
            out.push_back(std::move(t[i]));
            continue;
        }
        size_t p = i + 1;
        while (p < t.size() && IsSpace(t[p]))
            ++p;
        if (p >= t.size()) throw EAccessSqlError("LIKE needs a pattern");
        if (t[p].Kind != TSqlTokenKind::String) {
            // A pattern known only at run time is converted by a function.
            size_t end = OperandEnd(t, i);
            TSqlToken fn = Make(TSqlTokenKind::Word, "acc_likepattern", "acc_likepattern");
            TSqlToken open = Make(TSqlTokenKind::Symbol, "("), close = Make(TSqlTokenKind::Symbol, ")");
            // One Symbol token carries the whole clause, leading space included, and is written
            // out as it stands.
            TSqlToken escape = Make(TSqlTokenKind::Symbol, " ESCAPE '\\'");
            if (end > p) {
                // Pushed in this order so that the entry with the smaller At, p, is at the back,
                // as EmitInserts needs.
                pending.push_back({end, {close, escape}});
                pending.push_back({p, {fn, open}});
            } else if (end + 2 < p) {
                // No pattern operand: the call lands among the blanks before
                // the next token, where SQLite then says what is wrong.
                pending.push_back({p - 2, {fn, open}});
                pending.push_back({end, {close, escape}});
            } else {
                pending.push_back({end, end == p       ? std::vector<TSqlToken>{fn, open, close, escape}
                                        : end + 1 == p ? std::vector<TSqlToken>{close, fn, open, escape}
                                                       : std::vector<TSqlToken>{close, escape, fn, open}});
            }
            plainUntil = end;
            out.push_back(std::move(t[i]));
            continue;
        }
        const std::string& pat = t[p].Value;
        // Any "#" or "[" selects GLOB; otherwise the literal's Text is replaced by the LIKE
        // pattern with a backslash escape, while its Value is kept.
        bool glob = pat.find('#') != std::string::npos || pat.find('[') != std::string::npos;
        if (!glob) {
            t[p].Text = QuoteString(DacSql::LikePattern(pat)) + " ESCAPE '\\'";
            out.push_back(std::move(t[i]));
            continue;
        }
        // Both sides in lower case: the pattern here, the value by acc_lcase.
        std::string pattern;
        const std::string folded = accsql::FoldCase(pat);
        // For a#[!x]* the folded text becomes a[0-9][^x]*: "#" turns into a digit class, a "!" at
        // the start of a list turns into "^", and "*" and "?" pass through because GLOB reads them
        // the same way.
        for (size_t k = 0; k < folded.size(); ++k) {
            char c = folded[k];
            if (c == '#') {
                pattern += "[0-9]";
            } else if (c == '[') {
                size_t close = folded.find(']', k + 1);
                if (close == std::string::npos)
                    throw EAccessSqlError("Unclosed [ in LIKE pattern '" + pat + "'");
                std::string list = folded.substr(k + 1, close - k - 1);
                if (!list.empty() && list[0] == '!') list[0] = '^';
                pattern += "[" + list + "]";
                k = close;
            } else {
                pattern += c;
            }
        }
        t[p].Text = QuoteString(pattern);
        // NOT LIKE keeps its NOT in front of GLOB.
        size_t operandEnd = out.size();
        size_t before = SkipSpaceBack(out, operandEnd - 1);
        if (before != size_t(-1) && out[before].IsWord("NOT")) operandEnd = before;
        size_t start = OperandStart(out, operandEnd);
        if (start >= operandEnd) throw EAccessSqlError("LIKE needs a value to compare");
        InsertAt(out, SkipSpaceBack(out, operandEnd - 1) + 1, {Make(TSqlTokenKind::Symbol, ")")});
        InsertAt(out, start,
                 {Make(TSqlTokenKind::Word, "acc_lcase", "acc_lcase"), Make(TSqlTokenKind::Symbol, "(")});
        out.push_back(std::move(t[i]));
        out.back().Text = "GLOB";
    }
    EmitInserts(out, pending, t.size());
    t = std::move(out);
}

void RewriteTop(std::vector<TSqlToken>& t) {
    // The end of a select: the closing parenthesis of its level, a ";" on
    // its level or the end. Each level keeps the LIMITs (by TOP position)
    // waiting for it.
    using TLimit = std::pair<size_t, std::string>;
    std::vector<std::vector<TLimit>> waiting(1);
    std::vector<TPendingInsert> inserts;
    auto endLevel = [&](size_t at) {
        for (auto& limit : waiting.back())
            inserts.push_back({at, {Make(TSqlTokenKind::Symbol, limit.second)}});
        waiting.back().clear();
    };
    for (size_t i = 0; i < t.size(); ++i) {
        if (IsSym(t[i], "(")) {
            // Every "(" opens a level, a function call's included, and a LIMIT waits on the level
            // where its TOP stands.
            waiting.emplace_back();
        } else if (IsSym(t[i], ")")) {
            endLevel(i);
            // A ")" with no matching "(" ends the outermost level but never removes it.
            if (waiting.size() > 1) waiting.pop_back();
        } else if (IsSym(t[i], ";")) {
            endLevel(i);
        } else if (t[i].IsWord("TOP")) {
            size_t n = i + 1;
            while (n < t.size() && IsSpace(t[n]))
                ++n;
            if (n >= t.size() || t[n].Kind != TSqlTokenKind::Number)
                throw EAccessSqlError("TOP needs a row count");
            size_t after = n + 1;
            while (after < t.size() && IsSpace(t[after]))
                ++after;
            if (after < t.size() && t[after].IsWord("PERCENT"))
                throw EAccessSqlError("TOP " + t[n].Text + " PERCENT is not supported");
            // The LIMIT clause is one Symbol token with a leading space. TOP and its count keep
            // their places with empty Text, so "SELECT TOP 5 a FROM t" becomes "SELECT  a FROM t
            // LIMIT 5".
            waiting.back().push_back({i, " LIMIT " + t[n].Text});
            t[i].Text.clear();
            t[n].Text.clear();
            i = n;
        }
    }
    // Selects still open end with the statement, in the order of their TOPs.
    std::vector<TLimit> open;
    for (auto& level : waiting)
        open.insert(open.end(), level.begin(), level.end());
    // Sorting by TOP position writes the LIMITs of selects still open in the order their TOPs
    // appear.
    std::sort(open.begin(), open.end());
    waiting.assign(1, std::move(open));
    endLevel(t.size());
    if (inserts.empty()) return;
    std::vector<TSqlToken> out;
    out.reserve(t.size() + inserts.size());
    size_t next = 0;
    // endLevel is called with rising positions, so the inserts are already in order and one merge
    // pass places each single LIMIT token.
    for (size_t i = 0; i <= t.size(); ++i) {
        for (; next < inserts.size() && inserts[next].At == i; ++next)
            out.push_back(std::move(inserts[next].Tokens[0]));
        if (i < t.size()) out.push_back(std::move(t[i]));
    }
    t = std::move(out);
}

int MonthFromName(const std::string& s) {
    static const char* names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only the first three letters are compared, ignoring case, so "Jan" and "January" both give
    // 1. Text shorter than three letters gives 0.
    std::string l = LowerCase(s.substr(0, 3));
    for (int i = 0; i < 12; ++i)
        if (l == names[i] && s.size() >= 3) return i + 1;
    return 0;
}

bool ValidDate(int y, int m, int d) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years run from 100 to 9999. February allows 29 here, and 29 is then kept only in leap years:
    // 2000 passes, 1900 does not.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    if (m == 2 && d == 29) return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return true;
}

} // namespace

const std::vector<std::string>& AccessSqlFunctions() {
    // Lower-case Access function names. TranslateAccessSql renames a call whose name matches,
    // after dropping a trailing "$", to acc_ plus that name.
    static const std::vector<std::string> names = {
        "iif",   "nz",     "len",    "left",       "right", "mid",     "ucase",    "lcase",    "trim",
        "ltrim", "rtrim",  "instr",  "now",        "date",  "time",    "year",     "month",    "day",
        "hour",  "minute", "second", "dateserial", "cstr",  "clng",    "cint",     "cdbl",     "csng",
        "val",   "format", "isnull", "int",        "fix",   "chr",     "asc",      "space",    "first",
        "last",  "ccur",   "sum",    "avg",        "round", "dateadd", "datediff", "datepart", "weekday"};
    return names;
}

// Joining the Texts of the result gives the input back, except that each comment becomes one
// space. String, Name and Date tokens also carry their content in Value.
std::vector<TSqlToken> TokenizeAccessSql(const std::string& sql) {
    std::vector<TSqlToken> out;
    size_t i = 0, n = sql.size();
    int depth = 0;
    auto at = [&](size_t k) -> unsigned char { return k < n ? static_cast<unsigned char>(sql[k]) : 0; };
    while (i < n) {
        unsigned char c = at(i);
        size_t start = i;
        if (std::isspace(c)) {
            while (i < n && std::isspace(at(i)))
                ++i;
            out.push_back(Make(TSqlTokenKind::Space, sql.substr(start, i - start)));
        } else if (c == '-' && at(i + 1) == '-') {
            while (i < n && at(i) != '\n')
                ++i;
            out.push_back(Make(TSqlTokenKind::Space, " "));
        } else if (c == '/' && at(i + 1) == '*') {
            size_t e = sql.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
            out.push_back(Make(TSqlTokenKind::Space, " "));
        } else if (c == '\'' || c == '"') {
            std::string value;
            ++i;
            bool closed = false;
            while (i < n) {
                // A doubled quote stands for one, so 'it''s' gives the Value it's.
                if (at(i) == c && at(i + 1) == c) {
                    value += char(c);
                    i += 2;
                } else if (at(i) == c) {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += sql[i++];
                }
            }
            if (!closed) throw EAccessSqlError("Unterminated string starting at " + sql.substr(start, 20));
            out.push_back(Make(TSqlTokenKind::String, sql.substr(start, i - start), value));
        } else if (c == '[' || c == '`') {
            char close = c == '[' ? ']' : '`';
            size_t e = sql.find(close, i + 1);
            if (e == std::string::npos)
                throw EAccessSqlError("Unterminated name starting at " + sql.substr(start, 20));
            out.push_back(
                Make(TSqlTokenKind::Name, sql.substr(start, e + 1 - start), sql.substr(i + 1, e - i - 1)));
            i = e + 1;
        } else if (c == '#') {
            size_t e = sql.find('#', i + 1);
            std::string date;
            // A date literal longer than 40 characters, unclosed, or rejected by
            // ParseAccessDateLiteral throws. The Value is the normalized date text.
            if (e == std::string::npos || e - i > 40 ||
                !ParseAccessDateLiteral(sql.substr(i + 1, e - i - 1), date))
                throw EAccessSqlError("Invalid date literal " +
                                      sql.substr(start, e == std::string::npos ? 20 : e + 1 - start));
            out.push_back(Make(TSqlTokenKind::Date, sql.substr(start, e + 1 - start), date));
            i = e + 1;
        } else if (c == ':' && IsWordStart(at(i + 1))) {
            ++i;
            while (i < n && IsWordChar(at(i)))
                ++i;
            out.push_back(Make(TSqlTokenKind::Param, sql.substr(start, i - start)));
        } else if (std::isdigit(c) || (c == '.' && std::isdigit(at(i + 1)))) {
            while (i < n && (std::isdigit(at(i)) || at(i) == '.'))
                ++i;
            // An exponent is taken only when digits follow, so in "1e" the number is 1 and e
            // becomes a word.
            if ((at(i) == 'e' || at(i) == 'E') &&
                (std::isdigit(at(i + 1)) ||
                 ((at(i + 1) == '+' || at(i + 1) == '-') && std::isdigit(at(i + 2))))) {
                i += 2;
                while (i < n && std::isdigit(at(i)))
                    ++i;
            }
            out.push_back(Make(TSqlTokenKind::Number, sql.substr(start, i - start)));
        } else if (IsWordStart(c)) {
            while (i < n && IsWordChar(at(i)))
                ++i;
            std::string w = sql.substr(start, i - start);
            out.push_back(Make(TSqlTokenKind::Word, w, w));
        } else {
            static const char* twos[] = {"<>", "<=", ">=", "!=", "||", "=="};
            std::string two = sql.substr(i, 2);
            bool isTwo = false;
            for (const char* s : twos)
                if (two == s) isTwo = true;
            i += isTwo ? 2 : 1;
            out.push_back(Make(TSqlTokenKind::Symbol, sql.substr(start, i - start)));
            // The rewrites go down one level per parenthesis.
            if (c == '(' && ++depth > kMaxAccessSqlNesting)
                throw EAccessSqlError("The statement nests parentheses more than " +
                                      std::to_string(kMaxAccessSqlNesting) + " levels deep");
            // depth is kept only to cap nesting; a ")" with nothing open does not take it below
            // zero.
            if (c == ')' && depth > 0) --depth;
        }
    }
    return out;
}

bool ParseAccessDateLiteral(const std::string& raw, std::string& out) {
    std::string s = Trim(raw);
    // Without a date part the defaults stay, so #3:05 PM# gives 1899-12-30 15:05:00.
    int y = 1899, m = 12, d = 30, hh = 0, nn = 0, ss = 0;
    std::string datePart, timePart;
    if (s.find(':') != std::string::npos) {
        size_t sp = s.find(' ');
        // The first part is a date only when a space comes before the first colon; otherwise the
        // whole text is read as a time.
        bool dateFirst = sp != std::string::npos && s.find(':') > sp;
        if (dateFirst) {
            datePart = s.substr(0, sp);
            timePart = Trim(s.substr(sp + 1));
        } else {
            timePart = s;
        }
    } else {
        datePart = s;
    }
    if (!datePart.empty()) {
        // "-" wins when present; 2024/01/02 falls to the last branch, where its four-digit first
        // part is read as the year.
        char sep = datePart.find('-') != std::string::npos ? '-' : '/';
        std::vector<std::string> parts;
        SplitText(datePart, sep, parts);
        if (parts.size() != 3) return false;
        auto num = [](const std::string& p, int& v) {
            if (p.empty() || p.size() > 4 || !std::all_of(p.begin(), p.end(), ::isdigit)) return false;
            v = std::stoi(p);
            return true;
        };
        int a, b, c;
        size_t yearDigits = 4;
        if (sep == '-' && parts[0].size() == 4) {
            if (!num(parts[0], y) || !num(parts[1], m) || !num(parts[2], d)) return false;
        } else if (sep == '-' && (m = MonthFromName(parts[1])) != 0) {
            if (!num(parts[0], d) || !num(parts[2], y)) return false; // 31-Jan-2024
            yearDigits = parts[2].size();
        } else {
            // Access reads literals the US way: month/day/year.
            if (!num(parts[0], a) || !num(parts[1], b) || !num(parts[2], c)) return false;
            if (parts[0].size() == 4) {
                y = a;
                m = b;
                d = c;
            } else {
                m = a;
                d = b;
                y = c;
                yearDigits = parts[2].size();
            }
        }
        // Years are widened by digit count: 24 becomes 2024 and 85 becomes 1985. "0024" has four
        // digits, stays 24 and fails ValidDate. For example, #31-Jan-24# gives 2024-01-31
        // 00:00:00.
        if (yearDigits <= 2) y += y < 30 ? 2000 : 1900;
        if (!ValidDate(y, m, d)) return false;
    }
    if (!timePart.empty()) {
        std::string t = UpperCase(timePart);
        bool pm = false, am = false;
        if (EndsText("PM", t)) pm = true;
        if (EndsText("AM", t)) am = true;
        if (pm || am) t = Trim(t.substr(0, t.size() - 2));
        // Seconds are optional and stay 0 when missing. 12 AM becomes hour 0, and 12 PM stays 12.
        int got = std::sscanf(t.c_str(), "%d:%d:%d", &hh, &nn, &ss);
        if (got < 2) return false;
        if (pm && hh < 12) hh += 12;
        if (am && hh == 12) hh = 0;
        if (hh < 0 || hh > 23 || nn < 0 || nn > 59 || ss < 0 || ss > 59) return false;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, nn, ss);
    out = buf;
    return true;
}

std::string TranslateAccessSql(const std::string& sql) {
    std::vector<TSqlToken> t = TokenizeAccessSql(sql);
    // Runs before literals and words get new Text. The Expr names, and the acc_bool tokens it
    // inserts, are handled by the switch below like any other token.
    NameExpressions(t);
    for (size_t i = 0; i < t.size(); ++i) {
        TSqlToken& k = t[i];
        switch (k.Kind) {
        case TSqlTokenKind::String:
            // Text compares without regard to case, also where no column
            // brings its collation (UCase(x) = 'abc', 'a' = 'A').
            k.Text = QuoteString(k.Value) + " COLLATE ACCESS";
            break;
        case TSqlTokenKind::Name:
            // Requoted from the unescaped Value, whether it came from [..] or `..`.
            k.Text = DacSql::QuoteIdentifier(k.Value);
            break;
        case TSqlTokenKind::Date:
            // The ISO text from ParseAccessDateLiteral, written as a string literal.
            k.Text = QuoteString(k.Value);
            break;
        case TSqlTokenKind::Word: {
            if (k.IsWord("TRANSFORM"))
                throw EAccessSqlError("Crosstab queries (TRANSFORM) are not supported");
            if (k.IsWord("PARAMETERS"))
                throw EAccessSqlError("Parameter declarations (PARAMETERS) are not supported");
            // Access's True is -1, as the provider delivers Yes/No values; the
            // function marks it a boolean for CStr and Format.
            if (k.IsWord("TRUE") || k.IsWord("YES"))
                k.Text = "acc_bool(-1)";
            else if (k.IsWord("FALSE") || k.IsWord("NO"))
                k.Text = "acc_bool(0)";
            else if (k.IsWord("MOD"))
                k.Text = "%";
            else if (k.IsWord("DISTINCTROW"))
                k.Text = DistinctRowNarrows(t, i) ? "DISTINCT" : "";
            else if (k.IsWord("OWNERACCESS")) {
                // WITH OWNERACCESS OPTION only concerns Access security.
                size_t w = SkipSpaceBack(t, i - 1);
                // WITH and OPTION are cleared only when they stand next to OWNERACCESS.
                if (w != size_t(-1) && t[w].IsWord("WITH")) t[w].Text.clear();
                k.Text.clear();
                size_t o = i + 1;
                while (o < t.size() && IsSpace(t[o]))
                    ++o;
                if (o < t.size() && t[o].IsWord("OPTION")) t[o].Text.clear();
            } else {
                size_t next = i + 1;
                while (next < t.size() && IsSpace(t[next]))
                    ++next;
                // Only a word followed by "(", spaces allowed, is a call. "Left$ (x, 2)" gets the
                // Text acc_left, while its Value stays Left$.
                if (next < t.size() && IsSym(t[next], "(")) {
                    std::string name = LowerCase(k.Value);
                    if (!name.empty() && name.back() == '$') name.pop_back(); // Left$, Mid$ ...
                    if (FunctionSet().count(name)) k.Text = "acc_" + name;
                }
            }
            break;
        }
        case TSqlTokenKind::Symbol:
            // The "!" of table!field becomes the "." that SQLite reads as a qualifier.
            if (k.Text == "!") k.Text = ".";
            break;
        default:
            break;
        }
    }
    RewriteTop(t);
    RewriteConcatenation(t);
    RewriteLike(t);
    return RenderArithmetic(t, 0, t.size());
}

std::string WritingStatementKind(const std::vector<TSqlToken>& tokens) {
    static const char* writes[] = {"INSERT", "UPDATE", "DELETE", "REPLACE", "CREATE",  "DROP",
                                   "ALTER",  "ATTACH", "DETACH", "VACUUM",  "REINDEX", "UPSERT"};
    // first stays true across leading spaces and "(", so "(SELECT a INTO b FROM c)" gives "SELECT
    // INTO".
    bool first = true, select = false;
    for (const auto& k : tokens) {
        if (IsSpace(k) || IsSym(k, "(")) continue;
        if (k.Kind == TSqlTokenKind::Word) {
            for (const char* w : writes)
                if (k.IsWord(w)) return UpperCase(k.Value);
            if (first && k.IsWord("SELECT")) select = true;
            if (select && k.IsWord("INTO")) return "SELECT INTO";
            if (first && k.IsWord("PRAGMA")) {
                for (const auto& e : tokens)
                    if (IsSym(e, "=")) return "PRAGMA";
            }
        }
        first = false;
    }
    return {};
}

std::string PlainSelectTable(const std::vector<TSqlToken>& tokens) {
    // Returns the table name only for SELECT columns FROM one table, optionally ending in ";".
    // Spaces are ignored. "SELECT a, t.b FROM [My Table];" gives My Table.
    std::vector<const TSqlToken*> t;
    for (const auto& k : tokens)
        if (!IsSpace(k)) t.push_back(&k);
    while (!t.empty() && IsSym(*t.back(), ";"))
        t.pop_back();
    if (t.size() < 4 || !t[0]->IsWord("SELECT")) return {};
    size_t i = 1;
    // Column list: names, qualified names and * separated by commas.
    bool expectItem = true;
    for (; i < t.size(); ++i) {
        const TSqlToken& k = *t[i];
        if (k.IsWord("FROM")) break;
        if (expectItem) {
            // An item is "*", a Name, or a Word other than DISTINCT, DISTINCTROW, TOP and ALL.
            // Anything else, such as a number or a call, gives an empty result.
            if (!(IsSym(k, "*") || k.Kind == TSqlTokenKind::Name ||
                  (k.Kind == TSqlTokenKind::Word && !k.IsWord("DISTINCT") && !k.IsWord("DISTINCTROW") &&
                   !k.IsWord("TOP") && !k.IsWord("ALL"))))
                return {};
            expectItem = false;
        } else if (IsSym(k, ",")) {
            expectItem = true;
        } else if (IsSym(k, ".") || IsSym(k, "!")) {
            // A qualifier separator asks for another name, as "," does, so t.b and t!b pass.
            expectItem = true;
        } else {
            return {};
        }
    }
    // expectItem still being true means an empty list or a trailing separator. i + 2 == size
    // requires exactly one token after FROM.
    if (expectItem || i + 2 != t.size()) return {};
    const TSqlToken& table = *t[i + 1];
    if (table.Kind == TSqlTokenKind::Name) return table.Value;
    if (table.Kind == TSqlTokenKind::Word) return table.Value;
    // A double-quoted string is accepted as the table name; a single-quoted one is not.
    if (table.Kind == TSqlTokenKind::String && table.Text[0] == '"') return table.Value;
    return {};
}

} // namespace velmora
