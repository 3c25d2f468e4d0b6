// What showing a query's first rows costs: opening "select * from [Sales]
// where 1 = 1" on the generated 200,000-row table and reading 10 rows,
// without and with the row count an open used to ask for (the count runs the
// whole query). Best of three of each.
//   sample_bench [file.mdb|file.accdb] [table]
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/access/AccessClassInit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace velmora;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds to open the query and read its first ten rows.
double FirstRows(TDacConnection& c, const std::string& sql, bool count, long long& total) {
    double t0 = Now();
    TDacQuery q(&c);
    q.SetSQL(sql);
    q.SetUnidirectional(true);
    q.SetQueryRecCount(count);
    q.Open();
    total = count ? q.RecordCount() : -1;
    for (int i = 0; i < 10 && !q.Eof(); ++i)
        q.Next();
    return Now() - t0;
}

} // namespace

int main(int argc, char** argv) {
    std::string file =
        argc > 1 ? argv[1] : std::string(VELMORA_FIXTURES_DIR) + "/access/generated/bench_200k.mdb";
    std::string table = argc > 2 ? argv[2] : "Sales";
    RegisterAccessProvider();
    try {
        TDacConnection c;
        c.SetProviderName("Access");
        c.SetDatabase(file);
        c.Connect();
        std::string sql = "select * from [" + table + "] where 1 = 1"; // a query, not a plain table
        for (bool count : {false, true}) {
            double best = 1e9;
            long long total = -1;
            for (int run = 0; run < 3; ++run)
                best = std::min(best, FirstRows(c, sql, count, total));
            std::printf("%-10s first 10 rows %s: %.4f s%s\n", table.c_str(),
                        count ? "with count" : "no count  ", best,
                        count ? (" (" + std::to_string(total) + " rows counted)").c_str() : "");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
