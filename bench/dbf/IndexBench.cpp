// Cost of keeping a production index current while appending, and point
// lookups through it.
//
//   velmora_bench_dbf_index <folder> [rows] [vfp|dbase7|dbase5] [asc|random] [lookups] [tag|pk]
//
// Appends `rows` records (ID C(10), NAME C(20)) twice: once into a table
// whose ID is the primary key (so every append also adds a key) and once
// into the same table without the key. Commits every 10,000 rows. Then runs
// `lookups` equality searches on ID through the table's data object, which
// answers them from the tag. Prints the times, the ratio and the rows/s,
// and for the keyed table how long its tags took to build as it closed and
// the longest stretch of that build without a call of the progress hook (the
// longest a window waits for a repaint), in wall time and in the thread's
// processor time (which leaves out the time other programs had the processor).
// With "pk" the key is named as the SQL gateway names primary keys, so every
// append also checks that its key is not there yet.
#include "dbf/index/IndexBuildProgress.h"
#include "dbf/index/IndexTree.h"
#include "dbf/table/DBFData.h"
#include "dbf/table/DBFEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace velmora;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string KeyOf(long i, bool random) {
    // A bijection of 0..10^9-1 keeps random keys distinct.
    unsigned long long v =
        random ? (static_cast<unsigned long long>(i) * 387420489ULL + 12345ULL) % 1000000000ULL
               : static_cast<unsigned long long>(i);
    char buf[32];
    std::snprintf(buf, sizeof buf, "K%09llu", v);
    return buf;
}

// Processor time of this process: steadier than the wall clock on a busy machine.
double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Processor time of this thread: a stretch without a hook call measured in
// it leaves out the time other programs had the processor.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct TCloseGaps {
    double Build = 0;                 // seconds of the close
    double LongestGap = 0;            // seconds without a hook call
    double LongestCpuGap = 0;         // the same in processor time
    long LongestCpuAt = 0;            // the hook call that ended it (0: the end of the close)
    double FirstGap = 0, LastGap = 0; // before the first call, after the last
    long Calls = 0;
};

double Append(const std::string& dir, const std::string& name, TDBFFormat format, long rows, bool keyed,
              bool random, bool primary, double& cpu, TCloseGaps& gaps) {
    // Clearing out the files of an earlier run is not part of the work measured.
    std::string base = dir + "/" + name;
    for (const char* ext : {".DBF", ".CDX", ".MDX"})
        std::remove((base + ext).c_str());
    double cpuStart = CpuSeconds();
    TTableMembers m;
    m.Add("ID", "CHAR", 10, -1, true).Add("NAME", "CHAR", 20);
    if (keyed) {
        TConstraintInfo c;
        c.ConstraintType = ctPrimaryKey;
        c.ConstraintName = primary ? "pk_keyed" : "id";
        c.Columns.push_back({0, false});
        m.Constraints.push_back(c);
    }
    auto start = std::chrono::steady_clock::now();
    auto t = NewDBFTable(format, dir, name);
    t->CreateTable(dir, name, m);
    for (long i = 0; i < rows; ++i) {
        t->InsertRecord(
            {TVirtualValue::FromText(KeyOf(i, random)), TVirtualValue::FromText("name of the row")});
        if ((i + 1) % 10000 == 0) t->Commit();
    }
    {
        auto closeStart = std::chrono::steady_clock::now(), last = closeStart;
        double lastCpu = ThreadCpuSeconds();
        auto gap = [&] {
            auto now = std::chrono::steady_clock::now();
            gaps.LastGap = std::chrono::duration<double>(now - last).count();
            if (gaps.Calls == 0) gaps.FirstGap = gaps.LastGap;
            gaps.LongestGap = std::max(gaps.LongestGap, gaps.LastGap);
            last = now;
            double cpu = ThreadCpuSeconds();
            if (cpu - lastCpu > gaps.LongestCpuGap) {
                gaps.LongestCpuGap = cpu - lastCpu;
                gaps.LongestCpuAt = gaps.Calls + 1;
            }
            lastCpu = cpu;
        };
        TIndexBuildProgressScope hook([&] {
            gap();
            ++gaps.Calls;
            return true;
        });
        t->Close();
        gap();
        gaps.Build = Seconds(closeStart);
    }
    cpu = CpuSeconds() - cpuStart;
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s <folder> [rows] [vfp|dbase7|dbase5] [asc|random] [lookups] [tag|pk]\n",
                     argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    long rows = argc > 2 ? std::atol(argv[2]) : 1000000;
    std::string flavour = argc > 3 ? argv[3] : "vfp";
    bool random = argc > 4 && std::string(argv[4]) == "random";
    long lookups = argc > 5 ? std::atol(argv[5]) : 100000;
    bool primary = argc > 6 && std::string(argv[6]) == "pk";
    TDBFFormat format = flavour == "dbase7" ? dfdBaseVII : flavour == "dbase5" ? dfdBaseV : dfVisualFoxPro;

    double plainCpu, keyedCpu;
    TCloseGaps plainGaps, gaps;
    double plain = Append(dir, "PLAIN", format, rows, false, random, false, plainCpu, plainGaps);
    double keyed = Append(dir, "KEYED", format, rows, true, random, primary, keyedCpu, gaps);
    std::printf("%s %s %s keys, %ld rows: without key %.2f s (%.0f rows/s), with key %.2f s (%.0f rows/s), "
                "ratio %.2f; "
                "processor time %.2f s / %.2f s, ratio %.2f\n",
                flavour.c_str(), random ? "random" : "ascending", primary ? "primary" : "tag", rows, plain,
                rows / plain, keyed, rows / keyed, keyed / plain, plainCpu, keyedCpu, keyedCpu / plainCpu);
    std::printf(
        "tags built as the table closed: %.2f s, %ld hook calls, longest stretch without one %.0f ms "
        "(before the first %.0f ms, after the last %.0f ms); in processor time %.1f ms (ended by call %ld)\n",
        gaps.Build, gaps.Calls, gaps.LongestGap * 1000, gaps.FirstGap * 1000, gaps.LastGap * 1000,
        gaps.LongestCpuGap * 1000, gaps.LongestCpuAt);

    TDBFData data(dir, format, "KEYED");
    auto start = std::chrono::steady_clock::now();
    long hits = 0;
    for (long i = 0; i < lookups; ++i) {
        long r = (i * 7919L) % rows;
        data.Open({{0, coEqual, TVirtualValue::FromText(KeyOf(r, random))}});
        if (!data.Eof()) ++hits;
    }
    double look = Seconds(start);
    auto* tree = dynamic_cast<TDBFIndexTree*>(data.File()->IndexFile());
    std::printf("%ld lookups: %.2f s (%.0f/s), %ld found, %lld node reads\n", lookups, look, lookups / look,
                hits, tree ? static_cast<long long>(tree->NodeReads()) : -1LL);
    return hits == lookups ? 0 : 1;
}
