// The arithmetic and comparison of Access SQL on SQLite values: the
// translated operators + - * / (acc_add, acc_sub, acc_mul, acc_div), the
// aggregates Sum and Avg, Round, LIKE and the "ACCESS" collation that text
// columns are declared with.
//
// Numbers are added, subtracted and multiplied as exact decimals of the
// values shown (0.1 + 0.2 is 0.3, Currency sums carry no binary error);
// dates are day numbers in arithmetic; text compares without regard to case.
#include "dac/access/AccessSqlValues.h"

#include <cmath>
#include <memory>
#include <string>

namespace velmora::accsql {

namespace {

using TArgs = sqlite3_value**;

enum class TOperand { Text, Date, Number, Other };

TOperand KindOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return TOperand::Number;
    case SQLITE_TEXT:
        return LooksLikeDate(v) ? TOperand::Date : TOperand::Text;
    default:
        return TOperand::Other;
    }
}

void Mismatch(sqlite3_context* ctx, const char* op, sqlite3_value* a, sqlite3_value* b) {
    std::string m =
        std::string("Type mismatch: '") + Text(a) + "' " + op + " '" + Text(b) + "' needs numbers or dates";
    sqlite3_result_error(ctx, m.c_str(), int(m.size()));
}

// a op b on exact decimals (op '+', '-' or '*'), falling back to doubles
// when the decimals grow beyond 120 bits.
bool Arithmetic(sqlite3_context* ctx, char op, sqlite3_value* a, sqlite3_value* b) {
    if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
        int64_t x = sqlite3_value_int64(a), y = sqlite3_value_int64(b), r;
        bool over = op == '+'   ? __builtin_add_overflow(x, y, &r)
                    : op == '-' ? __builtin_sub_overflow(x, y, &r)
                                : __builtin_mul_overflow(x, y, &r);
        if (!over) {
            sqlite3_result_int64(ctx, r);
            return true;
        }
    }
    TDecimal x, y, r;
    if (!DecimalOf(a, x) || !DecimalOf(b, y)) return false;
    if (op == '-') y.Mantissa = -y.Mantissa;
    bool ok = op == '*' ? DecimalMul(x, y, r) : DecimalAdd(x, y, r);
    if (ok) {
        ResultDecimal(ctx, r);
    } else {
        double p = Number(a), q = Number(b);
        sqlite3_result_double(ctx, op == '+' ? p + q : op == '-' ? p - q : p * q);
    }
    return true;
}

// Serial of a date shifted by a number of days, as a date.
bool DateShift(sqlite3_context* ctx, sqlite3_value* date, sqlite3_value* days, bool minus) {
    double serial, n;
    if (!SerialOf(date, serial) || !NumberOf(days, n)) return false;
    TDecimal s, d, r;
    if (DecimalFromDouble(serial, s) && DecimalFromDouble(minus ? -n : n, d) && DecimalAdd(s, d, r))
        ResultDate(ctx, std::strtod(DecimalText(r).c_str(), nullptr));
    else
        ResultDate(ctx, serial + (minus ? -n : n));
    return true;
}

// + joins two texts and adds everything else; Null on either side gives Null.
void FnAdd(sqlite3_context* ctx, int, TArgs argv) {
    sqlite3_value *a = argv[0], *b = argv[1];
    if (IsNull(a) || IsNull(b)) return sqlite3_result_null(ctx);
    TOperand ka = KindOf(a), kb = KindOf(b);
    if (ka != TOperand::Number && kb != TOperand::Number && ka != TOperand::Other && kb != TOperand::Other)
        return ResultText(ctx, JoinText(a) + JoinText(b));
    if (ka == TOperand::Date && kb == TOperand::Number && DateShift(ctx, a, b, false)) return;
    if (kb == TOperand::Date && ka == TOperand::Number && DateShift(ctx, b, a, false)) return;
    if (!Arithmetic(ctx, '+', a, b)) Mismatch(ctx, "+", a, b);
}

void FnSub(sqlite3_context* ctx, int, TArgs argv) {
    sqlite3_value *a = argv[0], *b = argv[1];
    if (IsNull(a) || IsNull(b)) return sqlite3_result_null(ctx);
    TOperand ka = KindOf(a), kb = KindOf(b);
    if (ka == TOperand::Date && kb != TOperand::Date && kb != TOperand::Text && DateShift(ctx, a, b, true))
        return;
    // date - date and number - number: a number (of days).
    if (!Arithmetic(ctx, '-', a, b)) Mismatch(ctx, "-", a, b);
}

void FnMul(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    if (!Arithmetic(ctx, '*', argv[0], argv[1])) Mismatch(ctx, "*", argv[0], argv[1]);
}

// / always divides as floating point (7 / 2 is 3.5).
void FnDiv(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    double a, b;
    if (!NumberOf(argv[0], a) || !NumberOf(argv[1], b)) return Mismatch(ctx, "/", argv[0], argv[1]);
    if (b == 0) return sqlite3_result_error(ctx, "Division by zero", -1);
    double q = a / b;
    // A quotient that is exact in decimals keeps its short form.
    TDecimal d;
    if (DecimalFromDouble(q, d)) return ResultDecimal(ctx, d);
    sqlite3_result_double(ctx, q);
}

// \ rounds both sides to whole numbers, then divides without remainder.
void FnIDiv(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    double a, b;
    if (!NumberOf(argv[0], a) || !NumberOf(argv[1], b)) return Mismatch(ctx, "\\", argv[0], argv[1]);
    a = std::nearbyint(a);
    b = std::nearbyint(b);
    if (b == 0) return sqlite3_result_error(ctx, "Division by zero", -1);
    ResultNumber(ctx, std::trunc(a / b));
}

void FnPow(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    double a, b;
    if (!NumberOf(argv[0], a) || !NumberOf(argv[1], b)) return Mismatch(ctx, "^", argv[0], argv[1]);
    double r = std::pow(a, b);
    if (!std::isfinite(r))
        return sqlite3_result_error(ctx, "Invalid procedure call: the power has no value", -1);
    ResultNumber(ctx, r);
}

void FnBool(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx); // Null = 1 is Null
    sqlite3_result_int(ctx, sqlite3_value_int64(argv[0]) ? -1 : 0);
    sqlite3_result_subtype(ctx, kBooleanSubtype);
}

// Round(x[, digits]): halves go to the even neighbour, on the decimal value.
void FnRound(sqlite3_context* ctx, int argc, TArgs argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    int64_t digits = argc > 1 && !IsNull(argv[1]) ? sqlite3_value_int64(argv[1]) : 0;
    if (digits < 0 || digits > 30)
        return sqlite3_result_error(ctx, "Round: the number of decimals must be 0 to 30", -1);
    TDecimal d;
    if (!DecimalOf(argv[0], d)) {
        double v;
        if (!NumberOf(argv[0], v))
            return sqlite3_result_error(ctx, "Type mismatch: Round needs a number", -1);
        return sqlite3_result_double(ctx, v);
    }
    ResultDecimal(ctx, DecimalRound(d, int(digits)));
}

// Sum and Avg add exact decimals; Null values are left out.
struct TSum {
    TDecimal Total;
    double Float;
    int64_t Count;
    bool Inexact;
};

// The state lives on the heap: the aggregate context of SQLite is only
// 8-byte aligned, too little for the 128-bit decimal.
TSum* SumState(sqlite3_context* ctx, bool create) {
    auto** slot = static_cast<TSum**>(sqlite3_aggregate_context(ctx, create ? sizeof(TSum*) : 0));
    if (!slot) return nullptr;
    if (!*slot && create) *slot = new TSum{};
    return *slot;
}

void SumStep(sqlite3_context* ctx, int, TArgs argv) {
    if (IsNull(argv[0])) return;
    TSum* st = SumState(ctx, true);
    if (!st) return sqlite3_result_error_nomem(ctx);
    double v;
    if (!NumberOf(argv[0], v)) {
        std::string m = "Type mismatch: Sum and Avg need numbers, not '" + Text(argv[0]) + "'";
        return sqlite3_result_error(ctx, m.c_str(), int(m.size()));
    }
    ++st->Count;
    st->Float += v;
    TDecimal d;
    if (!st->Inexact && !(DecimalOf(argv[0], d) && DecimalAdd(st->Total, d, st->Total))) st->Inexact = true;
}

template <bool Average> void SumFinal(sqlite3_context* ctx) {
    std::unique_ptr<TSum> st(SumState(ctx, false));
    if (!st || st->Count == 0) return sqlite3_result_null(ctx);
    if (!Average) {
        if (st->Inexact) return sqlite3_result_double(ctx, st->Float);
        return ResultDecimal(ctx, st->Total);
    }
    double total = st->Inexact ? st->Float : std::strtod(DecimalText(st->Total).c_str(), nullptr);
    double avg = total / double(st->Count);
    TDecimal d;
    if (DecimalFromDouble(avg, d)) return ResultDecimal(ctx, d);
    sqlite3_result_double(ctx, avg);
}

// Code point of the UTF-8 text at p (advancing p), folded to lower case.
char32_t NextFolded(const unsigned char*& p, const unsigned char* end) {
    unsigned char c = *p;
    if (c < 0x80) {
        ++p;
        return char32_t(std::tolower(c));
    }
    int n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    ++p;
    for (int k = 1; k < n && p < end; ++k, ++p)
        cp = (cp << 6) | (*p & 0x3F);
    return MapCase(std::u32string(1, cp), false)[0];
}

// Text comparison without regard to case, code point order otherwise.
int CompareText(void*, int n1, const void* s1, int n2, const void* s2) {
    auto *p = static_cast<const unsigned char*>(s1), *e1 = p + n1;
    auto *q = static_cast<const unsigned char*>(s2), *e2 = q + n2;
    while (p < e1 && q < e2) {
        char32_t a = NextFolded(p, e1), b = NextFolded(q, e2);
        if (a != b) return a < b ? -1 : 1;
    }
    return p < e1 ? 1 : q < e2 ? -1 : 0;
}

// SQL LIKE (% and _, optional escape) without regard to case, on code points.
bool Like(const std::u32string& pat, size_t pi, const std::u32string& s, size_t si, char32_t esc) {
    while (pi < pat.size()) {
        char32_t c = pat[pi];
        if (c == U'%') {
            while (pi < pat.size() && pat[pi] == U'%')
                ++pi;
            if (pi == pat.size()) return true;
            for (size_t k = si; k <= s.size(); ++k)
                if (Like(pat, pi, s, k, esc)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        if (c == U'_') {
            ++pi;
            ++si;
            continue;
        }
        if (esc && c == esc && pi + 1 < pat.size()) c = pat[++pi];
        if (c != s[si]) return false;
        ++pi;
        ++si;
    }
    return si == s.size();
}

void FnLike(sqlite3_context* ctx, int argc, TArgs argv) {
    if (IsNull(argv[0]) || IsNull(argv[1]) || (argc > 2 && IsNull(argv[2]))) return sqlite3_result_null(ctx);
    char32_t esc = 0;
    if (argc > 2) {
        std::u32string e = Decode(Text(argv[2]));
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        esc = MapCase(e, false)[0];
    }
    std::u32string pat = MapCase(Decode(Text(argv[0])), false), s = MapCase(Decode(Text(argv[1])), false);
    sqlite3_result_int(ctx, Like(pat, 0, s, 0, esc) ? 1 : 0);
}

} // namespace

void RegisterOperatorFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct TFn {
        const char* Name;
        int Args;
        void (*Fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const TFn fns[] = {
        {"acc_add", 2, FnAdd},     {"acc_sub", 2, FnSub}, {"acc_mul", 2, FnMul},   {"acc_div", 2, FnDiv},
        {"acc_idiv", 2, FnIDiv},   {"acc_pow", 2, FnPow}, {"acc_bool", 1, FnBool}, {"acc_round", 1, FnRound},
        {"acc_round", 2, FnRound}, {"like", 2, FnLike},   {"like", 3, FnLike},
    };
    for (const auto& f : fns)
        sqlite3_create_function_v2(db, f.Name, f.Args, flags, nullptr, f.Fn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "acc_sum", 1, SQLITE_UTF8, nullptr, nullptr, SumStep, SumFinal<false>,
                               nullptr);
    sqlite3_create_function_v2(db, "acc_avg", 1, SQLITE_UTF8, nullptr, nullptr, SumStep, SumFinal<true>,
                               nullptr);
    sqlite3_create_collation_v2(db, "ACCESS", SQLITE_UTF8, nullptr, CompareText, nullptr);
}

} // namespace velmora::accsql
