// Rewrites of Access SQL that need more than one token at a time: the
// arithmetic operators as calls of the provider's functions, the Expr1000
// names of unnamed expression columns, and what DISTINCTROW means.
#include "dac/access/AccessSqlRewrite.h"

#include "core/TextUtils.h"

#include <algorithm>
#include <set>

namespace velmora::accsql {

namespace {

bool IsArithmeticOperator(const TSqlToken& t) {
    return t.Kind == TSqlTokenKind::Symbol &&
           (t.Text == "+" || t.Text == "-" || t.Text == "*" || t.Text == "/" || t.Text == "\\" ||
            t.Text == "%" || t.Text == "^");
}

// Tokens that end an operand of + - * /: the boundaries of & and LIKE, the
// other keywords of a statement and every symbol that is no part of a term.
bool EndsArithmetic(const TSqlToken& t) {
    if (IsBoundary(t)) return true;
    if (t.Kind == TSqlTokenKind::Symbol)
        return !(IsArithmeticOperator(t) || t.Text == "." || t.Text == "(" || t.Text == ")");
    static const char* words[] = {"END",    "EXISTS", "ESCAPE", "COLLATE", "INNER",    "LEFT",
                                  "RIGHT",  "OUTER",  "CROSS",  "USING",   "OFFSET",   "PERCENT",
                                  "HAVING", "WHERE",  "INTO",   "EXCEPT",  "INTERSECT"};
    if (t.Kind == TSqlTokenKind::Word)
        for (const char* w : words)
            if (t.IsWord(w)) return true;
    return false;
}

// Renders the arithmetic of a token range into one output text. Every token
// is looked at once per level and written once: a parenthesised group is
// found through the matching parenthesis computed up front, and a chain of
// operators is written as its calls' openings, then each operand once.
class TArithmeticRenderer {
public:
    explicit TArithmeticRenderer(const std::vector<TSqlToken>& t) : FTokens(t), FMatch(t.size(), npos) {
        std::vector<size_t> open;
        for (size_t i = 0; i < t.size(); ++i) {
            if (IsSym(t[i], "(")) open.push_back(i);
            if (IsSym(t[i], ")") && !open.empty()) {
                FMatch[open.back()] = i;
                open.pop_back();
            }
        }
    }

    std::string Render(size_t b, size_t e) {
        FOut.clear();
        Range(b, e);
        return std::move(FOut);
    }

private:
    static constexpr size_t npos = size_t(-1);

    // A token, or a parenthesised group of tokens (Token is its "(").
    struct TPiece {
        enum { Space, Operand, Operator } Kind;
        size_t Token;
        size_t GroupEnd = npos; // the group's ")" or the end of its range
        bool Closed = false;    // the group has its ")"
        bool IsGroup() const { return GroupEnd != npos; }
    };

    // Pieces [Begin, End) of a run between two binary operators.
    struct TFactor {
        size_t Begin, End;
        bool Empty = true;
    };

    const std::string& Text(const TPiece& p) const { return FTokens[p.Token].Text; }

    void Write(const TPiece& p) {
        if (!p.IsGroup()) {
            FOut += Text(p);
            return;
        }
        FOut += '(';
        Range(p.Token + 1, p.GroupEnd);
        if (p.Closed) FOut += ')';
    }

    // Tokens [b, e), rewriting the arithmetic of every level.
    void Range(size_t b, size_t e) {
        std::vector<TPiece> run;
        for (size_t i = b; i < e; ++i) {
            const TSqlToken& k = FTokens[i];
            if (IsSym(k, "(")) {
                size_t j = FMatch[i] < e ? FMatch[i] : e;
                run.push_back({TPiece::Operand, i, j, j < e});
                i = j;
            } else if (k.Kind == TSqlTokenKind::Space || k.Text.empty()) {
                run.push_back({TPiece::Space, i});
            } else if (IsArithmeticOperator(k)) {
                // * after a qualifier ("t.*") names columns.
                bool star = k.Text == "*" && !run.empty() && !run.back().IsGroup() && Text(run.back()) == ".";
                run.push_back({star ? TPiece::Operand : TPiece::Operator, i});
            } else if (EndsArithmetic(k)) {
                Terms(run);
                run.clear();
                FOut += k.Text;
            } else {
                run.push_back({TPiece::Operand, i});
            }
        }
        Terms(run);
    }

    // One run of operands and operators between two boundaries: the binary
    // operators ^ + - * / and backslash become acc_pow, acc_add, acc_sub,
    // acc_mul, acc_div and acc_idiv calls, folded from the left; ^ first,
    // then * / backslash Mod, then + -.
    void Terms(const std::vector<TPiece>& pieces) {
        size_t b = 0, e = pieces.size();
        while (b < e && pieces[b].Kind == TPiece::Space)
            ++b;
        while (e > b && pieces[e - 1].Kind == TPiece::Space)
            --e;
        // Factors and the binary operators between them.
        std::vector<TFactor> factors{{b, b}};
        std::vector<const std::string*> ops;
        bool operand = false;
        for (size_t i = b; i < e; ++i) {
            const TPiece& p = pieces[i];
            if (p.Kind == TPiece::Operator && operand) {
                ops.push_back(&Text(p));
                factors.back().End = i;
                factors.push_back({i + 1, i + 1});
                operand = false;
                continue;
            }
            if (p.Kind == TPiece::Space) continue;
            factors.back().Empty = false;
            operand = p.Kind == TPiece::Operand && (p.IsGroup() || Text(p) != ".");
        }
        factors.back().End = e;
        for (size_t i = 0; i < b; ++i)
            Write(pieces[i]);
        if (ops.empty() || factors.back().Empty) {
            for (size_t i = b; i < e; ++i)
                Write(pieces[i]);
        } else {
            Sum(pieces, factors.data(), ops.data(), ops.size());
        }
        for (size_t i = e; i < pieces.size(); ++i)
            Write(pieces[i]);
    }

    // A factor: its pieces without the blanks before the first one and
    // after the last one.
    void Factor(const std::vector<TPiece>& pieces, const TFactor& f) {
        size_t start = FOut.size();
        bool any = false;
        for (size_t i = f.Begin; i < f.End; ++i) {
            if (pieces[i].Kind == TPiece::Space && !any) continue;
            any = true;
            Write(pieces[i]);
        }
        while (FOut.size() > start && FOut.back() == ' ')
            FOut.pop_back();
    }

    static bool IsSumOp(const std::string& op) { return op == "+" || op == "-"; }

    void Sum(const std::vector<TPiece>& pieces, const TFactor* factors, const std::string* const* ops,
             size_t n) {
        // Terms split at + and -.
        std::vector<size_t> cuts{0};
        for (size_t k = 0; k < n; ++k)
            if (IsSumOp(*ops[k])) cuts.push_back(k + 1);
        cuts.push_back(n + 1);
        for (size_t k = cuts.size() - 2; k-- > 0;)
            FOut += *ops[cuts[k + 1] - 1] == "+" ? "acc_add(" : "acc_sub(";
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            if (k > 0) FOut += ", ";
            Term(pieces, factors, ops, cuts[k], cuts[k + 1] - 1);
            if (k > 0) FOut += ')';
        }
    }

    // Factors first .. last joined by * / backslash Mod (and ^ inside).
    void Term(const std::vector<TPiece>& pieces, const TFactor* factors, const std::string* const* ops,
              size_t first, size_t last) {
        std::vector<size_t> cuts{first};
        for (size_t k = first; k < last; ++k)
            if (*ops[k] != "^") cuts.push_back(k + 1);
        cuts.push_back(last + 1);
        for (size_t k = cuts.size() - 2; k-- > 0;) {
            const std::string& op = *ops[cuts[k + 1] - 1];
            FOut += op == "*" ? "acc_mul(" : op == "/" ? "acc_div(" : op == "\\" ? "acc_idiv(" : "(";
        }
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            if (k > 0) FOut += *ops[cuts[k] - 1] == "%" ? " % " : ", ";
            Power(pieces, factors, cuts[k], cuts[k + 1] - 1);
            if (k > 0) FOut += ')';
        }
    }

    // Factors first .. last joined by ^.
    void Power(const std::vector<TPiece>& pieces, const TFactor* factors, size_t first, size_t last) {
        for (size_t k = first; k < last; ++k)
            FOut += "acc_pow(";
        for (size_t k = first; k <= last; ++k) {
            if (k > first) FOut += ", ";
            Factor(pieces, factors[k]);
            if (k > first) FOut += ')';
        }
    }

    const std::vector<TSqlToken>& FTokens;
    std::vector<size_t> FMatch; // index of the matching ")" of each "("
    std::string FOut;
};

} // namespace

std::string RenderArithmetic(const std::vector<TSqlToken>& t, size_t b, size_t e) {
    return TArithmeticRenderer(t).Render(b, e);
}

// Access names unnamed expression columns Expr1000, Expr1001, ...: every
// item of a select list that is neither a column nor aliased gets that alias.
namespace {

// Whether tokens item[0 .. n) hold a comparison outside parentheses and CASE.
bool ComparesAtTop(const std::vector<TSqlToken>& t, const std::vector<size_t>& item, size_t n) {
    static const char* symbols[] = {"=", "<>", "<", ">", "<=", ">=", "!=", "=="};
    static const char* words[] = {"LIKE", "BETWEEN", "IS", "IN"};
    int depth = 0, cases = 0;
    for (size_t k = 0; k < n; ++k) {
        const TSqlToken& tok = t[item[k]];
        if (IsSym(tok, "(")) ++depth;
        if (IsSym(tok, ")")) --depth;
        if (tok.IsWord("CASE")) ++cases;
        if (tok.IsWord("END")) --cases;
        if (depth != 0 || cases != 0) continue;
        for (const char* sym : symbols)
            if (IsSym(tok, sym)) return true;
        for (const char* w : words)
            if (tok.IsWord(w)) return true;
    }
    return false;
}

} // namespace

void NameExpressions(std::vector<TSqlToken>& t) {
    struct TInsert {
        size_t At;
        int Order; // among inserts at one place
        std::vector<TSqlToken> Tokens;
        bool operator<(const TInsert& o) const { return At != o.At ? At < o.At : Order < o.Order; }
    };
    std::vector<TInsert> inserts;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord("SELECT")) continue;
        int counter = 1000;
        size_t j = i + 1;
        auto skipSpace = [&] {
            while (j < t.size() && IsSpace(t[j]))
                ++j;
        };
        skipSpace();
        while (j < t.size() &&
               (t[j].IsWord("DISTINCT") || t[j].IsWord("DISTINCTROW") || t[j].IsWord("ALL"))) {
            ++j;
            skipSpace();
        }
        if (j < t.size() && t[j].IsWord("TOP")) {
            j += 1;
            skipSpace();
            if (j < t.size()) ++j; // the count
            skipSpace();
            if (j < t.size() && t[j].IsWord("PERCENT")) ++j;
        }
        std::vector<size_t> item;
        size_t aliasAt = 0; // tokens of the item before AS; 0: no alias
        bool done = false;
        int depth = 0;
        auto finish = [&] {
            if (item.empty()) return;
            size_t n = aliasAt ? aliasAt : item.size();
            // A comparison shown as a value is -1 or 0, Access's True and False.
            if (n > 0 && ComparesAtTop(t, item, n)) {
                inserts.push_back({item[0],
                                   0,
                                   {TSqlToken{TSqlTokenKind::Word, "acc_bool", "acc_bool"},
                                    TSqlToken{TSqlTokenKind::Symbol, "(", ""}}});
                inserts.push_back({item[n - 1] + 1, 0, {TSqlToken{TSqlTokenKind::Symbol, ")", ""}}});
            }
            bool simple = !aliasAt;
            // name ((. | !) name)* or *
            for (size_t k = 0; simple && k < item.size(); ++k) {
                const TSqlToken& tok = t[item[k]];
                bool name = tok.Kind == TSqlTokenKind::Name ||
                            (tok.Kind == TSqlTokenKind::Word && !tok.IsWord("NULL") && !tok.IsWord("TRUE") &&
                             !tok.IsWord("FALSE") && !tok.IsWord("YES") && !tok.IsWord("NO")) ||
                            IsSym(tok, "*");
                simple = k % 2 == 0 ? name : (IsSym(tok, ".") || IsSym(tok, "!"));
            }
            simple = simple && item.size() % 2 == 1;
            if (!aliasAt && !simple) {
                std::string name = "Expr" + std::to_string(counter++);
                inserts.push_back(
                    {item.back() + 1,
                     1,
                     {TSqlToken{TSqlTokenKind::Space, " ", ""}, TSqlToken{TSqlTokenKind::Word, "AS", "AS"},
                      TSqlToken{TSqlTokenKind::Space, " ", ""},
                      TSqlToken{TSqlTokenKind::Name, "[" + name + "]", name}}});
            }
            item.clear();
            aliasAt = 0;
        };
        for (; j < t.size() && !done; ++j) {
            const TSqlToken& k = t[j];
            if (IsSpace(k)) continue;
            if (IsSym(k, "(")) ++depth;
            if (IsSym(k, ")") && depth-- == 0) done = true;
            if (depth == 0 && (k.IsWord("FROM") || k.IsWord("INTO") || k.IsWord("UNION") || IsSym(k, ";")))
                done = true;
            if (done) break;
            if (depth == 0 && IsSym(k, ",")) {
                finish();
                continue;
            }
            if (depth == 0 && k.IsWord("AS") && !aliasAt) aliasAt = item.size();
            item.push_back(j);
        }
        finish();
    }
    if (inserts.empty()) return;
    // All inserts in one pass over the tokens.
    std::sort(inserts.begin(), inserts.end());
    std::vector<TSqlToken> out;
    out.reserve(t.size() + 4 * inserts.size());
    size_t next = 0;
    for (size_t i = 0; i <= t.size(); ++i) {
        for (; next < inserts.size() && inserts[next].At == i; ++next)
            for (auto& k : inserts[next].Tokens)
                out.push_back(std::move(k));
        if (i < t.size()) out.push_back(std::move(t[i]));
    }
    t = std::move(out);
}

// DISTINCTROW keeps one row per distinct record of the tables whose fields
// are shown. When every shown field names its table and fewer tables are
// shown than joined, that is DISTINCT over the shown fields; otherwise each
// output row comes from other source rows and the keyword changes nothing.
bool DistinctRowNarrows(const std::vector<TSqlToken>& t, size_t at) {
    static const char* keywords[] = {"AS",    "TOP",  "PERCENT", "AND",     "OR",   "NOT",   "IS",
                                     "NULL",  "LIKE", "IN",      "BETWEEN", "TRUE", "FALSE", "YES",
                                     "NO",    "MOD",  "CASE",    "WHEN",    "THEN", "ELSE",  "END",
                                     "INNER", "LEFT", "RIGHT",   "OUTER",   "JOIN", "ON",    "DISTINCT"};
    auto keyword = [](const TSqlToken& k) {
        for (const char* w : keywords)
            if (k.IsWord(w)) return true;
        return false;
    };
    auto next = [&](size_t i) {
        ++i;
        while (i < t.size() && IsSpace(t[i]))
            ++i;
        return i;
    };
    auto prev = [&](size_t i) { return SkipSpaceBack(t, i - 1); };
    auto isName = [](const TSqlToken& k) {
        return k.Kind == TSqlTokenKind::Name || k.Kind == TSqlTokenKind::Word;
    };
    std::set<std::string> shown, joined;
    int depth = 0;
    size_t i = next(at);
    for (; i < t.size(); i = next(i)) {
        const TSqlToken& k = t[i];
        if (IsSym(k, "(")) ++depth;
        if (IsSym(k, ")") && --depth < 0) return false;
        if (depth == 0 && k.IsWord("FROM")) break;
        if (!isName(k) || keyword(k)) continue;
        size_t n = next(i), p = prev(i);
        bool qualified = n < t.size() && (IsSym(t[n], ".") || IsSym(t[n], "!"));
        bool member = p != size_t(-1) && (IsSym(t[p], ".") || IsSym(t[p], "!"));
        bool alias = p != size_t(-1) && t[p].IsWord("AS");
        bool function = n < t.size() && IsSym(t[n], "(");
        if (qualified)
            shown.insert(LowerCase(k.Value));
        else if (!member && !alias && !function)
            return false; // a field that does not name its table
    }
    if (i >= t.size() || shown.empty()) return false;
    depth = 0;
    for (i = next(i); i < t.size(); i = next(i)) {
        const TSqlToken& k = t[i];
        if (IsSym(k, "(")) ++depth;
        if (IsSym(k, ")") && --depth < 0) break;
        if (depth == 0 && (k.IsWord("WHERE") || k.IsWord("GROUP") || k.IsWord("HAVING") ||
                           k.IsWord("ORDER") || k.IsWord("UNION") || IsSym(k, ";")))
            break;
        size_t p = prev(i);
        bool starts = p != size_t(-1) &&
                      (t[p].IsWord("FROM") || t[p].IsWord("JOIN") || IsSym(t[p], ",") || IsSym(t[p], "("));
        if (!starts) continue;
        if (k.IsWord("SELECT")) return false; // a derived table
        if (!isName(k) || keyword(k)) continue;
        std::string name = LowerCase(k.Value);
        size_t n = next(i);
        if (n < t.size() && t[n].IsWord("AS")) n = next(n);
        if (n < t.size() && isName(t[n]) && !keyword(t[n])) name = LowerCase(t[n].Value);
        joined.insert(name);
    }
    for (const auto& s : shown)
        if (!joined.count(s)) return false;
    return shown.size() < joined.size();
}

} // namespace velmora::accsql
