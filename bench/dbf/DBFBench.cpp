// Append throughput of the DBF engine through its public API.
//
//   velmora_bench_dbf <output.dbf> [rows] [dbase3|dbase7|vfp] [peer|full]
//
// "peer" (default) writes the five columns the shapelib peer writes (ID
// N(10,0), NAME C(30), AMOUNT N(12,2), BORN D, ACTIVE L) so run.sh compares
// like with like; "full" writes ten columns including a memo and, where the
// flavour has them, an integer and a date-time. Commits every 10,000 rows.
// Prints rows/s and the peak resident set size.
#include "dbf/table/DBFEngine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace velmora;

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <output.dbf> [rows] [dbase3|dbase7|vfp] [peer|full]\n", argv[0]);
        return 2;
    }
    std::string path = argv[1];
    long rows = argc > 2 ? atol(argv[2]) : 1000000;
    std::string flavour = argc > 3 ? argv[3] : "dbase3";
    // Any fourth argument other than "full" means the peer columns.
    bool full = argc > 4 && std::strcmp(argv[4], "full") == 0;
    // An unknown flavour falls back to dBase III.
    TDBFFormat format = flavour == "dbase7" ? dfdBaseVII : flavour == "vfp" ? dfVisualFoxPro : dfdBaseIII;

    // "out/a.dbf" gives folder "out" and name "a.dbf"; a path without a slash uses the current
    // folder.
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    TTableMembers m;
    m.Add("ID", "NUMERIC", 10, 0)
        .Add("NAME", "CHAR", 30)
        .Add("AMOUNT", "NUMERIC", 12, 2)
        .Add("BORN", "DATE")
        .Add("ACTIVE", "LOGICAL");
    if (full) {
        m.Add("NOTE", "MEMO").Add("CITY", "CHAR", 20).Add("QTY", "NUMERIC", 6, 0);
        // dBase III gets a numeric and a char column in place of the integer and date-time
        // columns, keeping ten columns in every flavour.
        if (format == dfdBaseIII)
            m.Add("RATE", "NUMERIC", 8, 3).Add("CODE", "CHAR", 5);
        else
            m.Add("COUNT", "INTEGER").Add("STAMP", format == dfdBaseVII ? "TIMESTAMP" : "DATETIME");
    }
    try {
        auto t = NewDBFTable(format, dir, name);
        t->CreateTable(dir, name, m);
        // Five or ten slots from the column count; slots 5 to 9 are filled only in full mode.
        std::vector<TVirtualValue> v(m.Columns.size());
        char buf[64];
        auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < rows; ++i) {
            v[0] = TVirtualValue::Integer(i);
            snprintf(buf, sizeof buf, "Customer %ld", i);
            v[1] = TVirtualValue::FromText(buf);
            v[2] = TVirtualValue::Float(static_cast<double>(i % 100000) / 4.0);
            // Row 61 gives "1951-02-06"; the day stays within 1 to 28, so every month is valid.
            snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld", 1950 + i % 60, 1 + i % 12, 1 + i % 28);
            v[3] = TVirtualValue::FromText(buf);
            v[4] = TVirtualValue::Boolean(i % 3 != 0);
            if (full) {
                snprintf(buf, sizeof buf, "Note for customer %ld", i);
                v[5] = TVirtualValue::FromText(buf);
                v[6] = TVirtualValue::FromText(i % 2 ? "Springfield" : "Shelbyville");
                v[7] = TVirtualValue::Integer(i % 1000);
                if (format == dfdBaseIII) {
                    v[8] = TVirtualValue::Float(static_cast<double>(i % 1000) / 8.0);
                    v[9] = TVirtualValue::FromText(i % 5 ? "AB" : "XYZ");
                } else {
                    v[8] = TVirtualValue::Integer(i);
                    // Row 3725 gives "2005-06-02 05:05:02".
                    snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld", 2000 + i % 20,
                             1 + i % 12, 1 + i % 28, i % 24, i % 60, (i / 60) % 60);
                    v[9] = TVirtualValue::FromText(buf);
                }
            }
            t->InsertRecord(v);
            // Rows past the last multiple of 10,000 get no Commit here, only the Close below.
            if ((i + 1) % 10000 == 0) t->Commit();
        }
        t->Close();
        // Covers the inserts, commits and Close, but not CreateTable.
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        printf("%s %s: %ld rows in %.2f s, %.0f rows/s, peak RSS %.1f MB\n", flavour.c_str(),
               full ? "full" : "peer", rows, seconds, seconds > 0 ? rows / seconds : 0.0,
               ru.ru_maxrss / 1024.0);
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
