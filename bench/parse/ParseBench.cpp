// Prints values per second for the value-parsing hot paths:
//   parse_bench [count]   (default 1,000,000 values per run)
#include "parse/DBFDateFormatParser.h"
#include "parse/NumberFormatParser.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Times one call of body, which must itself walk all count values; body returns a running total of
// output sizes, printed as "check", so the parse results are used and the runs can be compared.
template <class F> void Run(const char* name, size_t count, F&& body) {
    auto t0 = std::chrono::steady_clock::now();
    size_t sink = body();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-40s %10zu values %8.3f s %12.0f values/s  (check %zu)\n", name, count, s, count / s, sink);
}

// Repeats base round-robin into count entries, e.g. 28 bases and count 30 give entries 0 to 27 and
// then 0 and 1; built before timing, so copying never counts as parsing.
std::vector<std::string> Cycle(const std::vector<std::string>& base, size_t count) {
    std::vector<std::string> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back(base[i % base.size()]);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // A non-numeric argument makes strtoul return 0, giving runs over no values.
    size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;

    // One parser, with this translator, serves every date run below.
    TDBFDateFormatParser parser;
    parser.SetTranslator(std::make_unique<TDateLocaleTranslator>(
        TDateLocaleTranslator::TMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                           "Oct", "Nov", "Dec"},
        "AM", "PM"));

    // Fixed formats: a plain one, a rearranged one and one with clean-up.
    std::vector<std::string> isoValues, compactValues, fractionValues;
    // Days 1 to 28 exist in January; the fraction is d * 7 printed in three digits, so d = 2 gives
    // ".014" and d = 28 gives ".196".
    for (int d = 1; d <= 28; ++d) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "2020-01-%02d 10:20:30", d);
        isoValues.push_back(buf);
        std::snprintf(buf, sizeof buf, "202001%02d", d);
        compactValues.push_back(buf);
        std::snprintf(buf, sizeof buf, "2020-01-%02d 10:20:30.%03d", d, d * 7);
        fractionValues.push_back(buf);
    }
    // All three inputs have the same length, count, so the rates of the fixed formats are
    // comparable.
    auto iso = Cycle(isoValues, count);
    auto compact = Cycle(compactValues, count);
    auto fraction = Cycle(fractionValues, count);
    Run("Parse fixed yyyy-mm-dd hh:mi:ss", count, [&] {
        size_t n = 0;
        for (const auto& v : iso)
            n += parser.Parse(v, "yyyy-mm-dd hh:mi:ss").size();
        return n;
    });
    Run("Parse fixed yyyymmdd (rearranged)", count, [&] {
        size_t n = 0;
        for (const auto& v : compact)
            n += parser.Parse(v, "yyyymmdd").size();
        return n;
    });
    Run("Parse fixed yyyy-mm-dd hh:mi:ss.nnn", count, [&] {
        size_t n = 0;
        for (const auto& v : fraction)
            n += parser.Parse(v, "yyyy-mm-dd hh:mi:ss.nnn").size();
        return n;
    });

    // Mixed spellings from across the list, early and late entries alike.
    auto mixed = Cycle({"01/02/2020", "2020-01-02 10:11:12", "20200131", "31.01.2020", "Jan 5, 2020",
                        "2020-01-02T10:11:12.123Z", "Thu, 02 Jan 2020 10:11:12 +0800", "2020/01/02 10:11:12",
                        "13/02/2020 10:11:12 PM", "2020:01:02 10:11:12", "45000", "43861.5", "2020-01-02",
                        "ISODate(\"2020-01-02T10:11:12Z\")", "not a date", "10:11:12"},
                       count);
    // The same parser with the format "detect per record", over sixteen spellings that include
    // non-dates and bare numbers.
    Run("Parse detect per record (mixed)", count, [&] {
        size_t n = 0;
        for (const auto& v : mixed)
            n += parser.Parse(v, "detect per record").size();
        return n;
    });

    // One instance, built with '.', serves both number runs.
    TNumberFormatParser numbers('.');
    auto numberValues = Cycle({"123", "-12.75", "1.234,56-", "12,5", "TRUE", "1A", "$12.50", "NumberInt(42)",
                               "'12.5'", "7,654,321", "0.000123", "98765432"},
                              count);
    // Classify runs on each value before Convert, so its cost is part of the rate.
    Run("Number Classify+Convert SQL", count, [&] {
        size_t n = 0;
        for (const auto& v : numberValues)
            n += numbers.Convert(v, numbers.Classify(v), "SQL").size();
        return n;
    });
    // Same values as the run above; only the target argument differs, so the two rates set "SQL"
    // against "DB".
    Run("Number Classify+Convert DB", count, [&] {
        size_t n = 0;
        for (const auto& v : numberValues)
            n += numbers.Convert(v, numbers.Classify(v), "DB").size();
        return n;
    });
    return 0;
}
