// Translation time of Access SQL against statement length, for statements of
// several shapes doubled in length step by step: nested parentheses (1,000
// levels, repeated), long sums, long select lists of expressions, `&` and
// LIKE rewrites, sub-selects with TOP. Prints characters, milliseconds and
// microseconds per 1,000 characters; a flat last column means linear time.
// Then the time to refuse 100,000 nested parentheses.
//   translate_bench [steps]
#include "dac/access/AccessSqlTranslator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace velmora;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Repeat(const std::string& s, int n, const std::string& sep = "") {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += (i ? sep : "") + s;
    return r;
}

std::string Nest(int depth) {
    return std::string(static_cast<size_t>(depth), '(') + "1" + std::string(static_cast<size_t>(depth), ')');
}

struct TShape {
    const char* Name;
    std::function<std::string(int)> Make; // statement of about n units
};

double Time(const std::string& sql) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double t0 = Now();
        std::string out = TranslateAccessSql(sql);
        best = std::min(best, Now() - t0);
        if (out.empty()) std::abort();
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int steps = argc > 1 ? std::atoi(argv[1]) : 6;
    const TShape shapes[] = {
        {"nested 1,000 deep, repeated",
         [](int n) { return "SELECT " + Repeat(Nest(1000), n / 2000, " + "); }},
        {"sum 1+1+...", [](int n) { return "SELECT " + Repeat("1", n / 2, "+"); }},
        {"select list of expressions",
         [](int n) { return "SELECT " + Repeat("a*2+b", n / 6, ", ") + " FROM t"; }},
        {"& concatenations", [](int n) { return "SELECT " + Repeat("a & b", n / 7, ", ") + " FROM t"; }},
        {"LIKE with # patterns",
         [](int n) { return "SELECT a FROM t WHERE " + Repeat("a LIKE '#x*'", n / 16, " OR "); }},
        {"sub-selects with TOP",
         [](int n) { return "SELECT " + Repeat("(SELECT TOP 1 a FROM t)", n / 26, ", ") + " FROM t"; }},
    };
    for (const auto& shape : shapes) {
        std::printf("%s\n%12s %12s %16s\n", shape.Name, "characters", "ms", "us per 1000 ch");
        for (int step = 0, n = 50000; step < steps; ++step, n *= 2) {
            std::string sql = shape.Make(n);
            double t = Time(sql);
            std::printf("%12zu %12.1f %16.1f\n", sql.size(), t * 1e3, t * 1e9 / double(sql.size()));
        }
    }
    std::string deep = "SELECT " + Nest(100000);
    double t0 = Now();
    try {
        TranslateAccessSql(deep);
        std::printf("100,000 nested parentheses: translated in %.1f ms\n", (Now() - t0) * 1e3);
    } catch (const EAccessSqlError& e) {
        std::printf("100,000 nested parentheses: refused in %.1f ms (%s)\n", (Now() - t0) * 1e3, e.what());
    }
    return 0;
}
