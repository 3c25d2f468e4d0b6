// Reads every row of the generated 200,000-row Sales table through TDacQuery
// with every value rendered as text, and runs mdbtools' mdb-export of the same
// table to /dev/null for comparison. Prints wall time, rows per second and the
// peak resident set at 25%, 50% and 100% of the rows (flat memory = rows
// stream).
//   access_bench [file.mdb|file.accdb] [table]
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/access/AccessClassInit.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace velmora;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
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
        double t0 = Now();
        c.Connect();
        TDacQuery q(&c);
        q.SetSQL("select * from [" + table + "]");
        q.SetUnidirectional(true);
        q.Open();
        std::string text;
        size_t bytes = 0;
        long rows = 0;
        long rss[3] = {0, 0, 0};
        while (!q.Eof()) {
            for (int i = 0; i < q.FieldCount(); ++i) {
                text.clear();
                q.Fields(i).AppendText(text);
                bytes += text.size();
            }
            ++rows;
            if (rows == 50000) rss[0] = PeakRssKb();
            if (rows == 100000) rss[1] = PeakRssKb();
            q.Next();
        }
        rss[2] = PeakRssKb();
        double ours = Now() - t0;
        std::printf("velmora  %-28s %ld rows, %zu text bytes, %.3f s, %.0f rows/s, peak RSS kB at "
                    "50k/100k/end: %ld/%ld/%ld\n",
                    table.c_str(), rows, bytes, ours, rows / ours, rss[0], rss[1], rss[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "access_bench: %s\n", e.what());
        return 1;
    }
    std::string cmd = "mdb-export '" + file + "' '" + table + "' > /dev/null";
    double t1 = Now();
    int rc = std::system(cmd.c_str());
    double theirs = Now() - t1;
    if (rc != 0) {
        std::printf("mdb-export failed (exit %d)\n", rc);
        return 1;
    }
    std::printf("mdb-export %-26s %.3f s\n", table.c_str(), theirs);
    return 0;
}
