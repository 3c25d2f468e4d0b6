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

struct TPiece {
    std::string Text;
    enum { Space, Operand, Operator } Kind;
};

// One run of operands and operators between two boundaries: the binary
// operators ^ + - * / and backslash become acc_pow, acc_add, acc_sub,
// acc_mul, acc_div and acc_idiv calls, folded from the left; ^ first, then
// * / backslash Mod, then + -.
std::string RenderTerms(const std::vector<TPiece>& pieces) {
    size_t b = 0, e = pieces.size();
    while (b < e && pieces[b].Kind == TPiece::Space)
        ++b;
    while (e > b && pieces[e - 1].Kind == TPiece::Space)
        --e;
    std::string lead, trail, all;
    for (size_t i = 0; i < b; ++i)
        lead += pieces[i].Text;
    for (size_t i = e; i < pieces.size(); ++i)
        trail += pieces[i].Text;
    // Factors and the binary operators between them.
    std::vector<std::string> factors(1), ops;
    bool operand = false;
    for (size_t i = b; i < e; ++i) {
        const TPiece& p = pieces[i];
        if (p.Kind == TPiece::Operator && operand) {
            ops.push_back(p.Text);
            factors.emplace_back();
            operand = false;
            continue;
        }
        if (p.Kind == TPiece::Space) {
            if (!factors.back().empty()) factors.back() += p.Text;
            continue;
        }
        factors.back() += p.Text;
        operand = p.Kind == TPiece::Operand && p.Text != ".";
    }
    for (auto& f : factors)
        while (!f.empty() && f.back() == ' ')
            f.pop_back();
    if (ops.empty() || factors.back().empty()) {
        for (size_t i = b; i < e; ++i)
            all += pieces[i].Text;
        return lead + all + trail;
    }
    auto call = [](const char* fn, const std::string& a, const std::string& x) {
        return std::string(fn) + "(" + a + ", " + x + ")";
    };
    // ^ binds tightest: its runs become single factors first.
    for (size_t k = 0; k < ops.size();) {
        if (ops[k] != "^") {
            ++k;
            continue;
        }
        factors[k] = call("acc_pow", factors[k], factors[k + 1]);
        factors.erase(factors.begin() + long(k) + 1);
        ops.erase(ops.begin() + long(k));
    }
    std::string sum, term = factors[0];
    const char* pending = nullptr;
    auto closeTerm = [&](const char* next) {
        sum = pending ? call(pending, sum, term) : term;
        pending = next;
    };
    for (size_t k = 0; k < ops.size(); ++k) {
        const std::string& op = ops[k];
        const std::string& f = factors[k + 1];
        if (op == "*")
            term = call("acc_mul", term, f);
        else if (op == "/")
            term = call("acc_div", term, f);
        else if (op == "\\")
            term = call("acc_idiv", term, f);
        else if (op == "%")
            term = "(" + term + " % " + f + ")";
        else {
            closeTerm(op == "+" ? "acc_add" : "acc_sub");
            term = f;
        }
    }
    closeTerm(nullptr);
    return lead + sum + trail;
}

} // namespace

// Renders tokens [b, e), rewriting the arithmetic of every level.
std::string RenderArithmetic(const std::vector<TSqlToken>& t, size_t b, size_t e) {
    std::string out;
    std::vector<TPiece> run;
    for (size_t i = b; i < e; ++i) {
        const TSqlToken& k = t[i];
        if (IsSym(k, "(")) {
            size_t j = i + 1;
            for (int depth = 0; j < e; ++j) {
                if (IsSym(t[j], "(")) ++depth;
                if (IsSym(t[j], ")") && depth-- == 0) break;
            }
            std::string inner = "(" + RenderArithmetic(t, i + 1, j) + (j < e ? ")" : "");
            run.push_back({inner, TPiece::Operand});
            i = j;
        } else if (k.Kind == TSqlTokenKind::Space || k.Text.empty()) {
            run.push_back({k.Text, TPiece::Space});
        } else if (IsArithmeticOperator(k)) {
            // * after a qualifier ("t.*") names columns.
            bool star = k.Text == "*" && !run.empty() && run.back().Text == ".";
            run.push_back({k.Text, star ? TPiece::Operand : TPiece::Operator});
        } else if (EndsArithmetic(k)) {
            out += RenderTerms(run);
            run.clear();
            out += k.Text;
        } else {
            run.push_back({k.Text, TPiece::Operand});
        }
    }
    return out + RenderTerms(run);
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
    std::sort(inserts.begin(), inserts.end());
    for (auto it = inserts.rbegin(); it != inserts.rend(); ++it)
        t.insert(t.begin() + long(it->At), it->Tokens.begin(), it->Tokens.end());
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
