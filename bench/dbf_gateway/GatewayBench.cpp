// Throughput of the "DBF" provider against the engine API it sits on.
//
//   velmora_bench_dbf_gateway <empty folder> insert [rows] [flavour]
//   velmora_bench_dbf_gateway <empty folder> scan [rows] [flavour]
//   velmora_bench_dbf_gateway <empty folder> search [rows] dbase7|vfp
//   velmora_bench_dbf_gateway <empty folder> peer [rows]
//
// insert: the same 10-column rows appended once through the engine API
// (InsertRecord, Commit every 1,000 rows) and once through a prepared INSERT
// with 10 bound parameters in transactions of 1,000 rows; prints both rates
// and their ratio.
// peer: as insert, with the five dBase III columns (and values) the shapelib
// peer of bench/dbf writes (ID N(10,0), NAME C(30), AMOUNT N(12,2), BORN D,
// ACTIVE L), so that run.sh can set the gateway beside shapelib.
// scan: writes the rows with the engine, then reads them back with
// "SELECT * FROM T" on a forward-only query, touching every field.
// search: writes the rows with the engine, gives NAME and QTY a tag each and
// counts the rows of one and of two indexed conditions
// ("NAME > 'Customer 5'", "... AND QTY > 0"); needs dbase7 or vfp.
// flavour: dbase3 (default), dbase7 or vfp.
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dbf/sql/DBFClassInit.h"
#include "dbf/table/DBFEngine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// The first five columns are the shapelib peer's.
const char* kCreate =
    "CREATE TABLE %s (ID NUMERIC(10,0), NAME CHAR(30), AMOUNT NUMERIC(12,2), BORN DATE, ACTIVE LOGICAL, "
    "CITY CHAR(20), QTY NUMERIC(6,0), RATE NUMERIC(8,3), CODE CHAR(5), NOTE CHAR(40))";
const char* kCreatePeer =
    "CREATE TABLE %s (ID NUMERIC(10,0), NAME CHAR(30), AMOUNT NUMERIC(12,2), BORN DATE, ACTIVE LOGICAL)";
const char* const kNames[] = {"ID",   "NAME", "AMOUNT", "BORN", "ACTIVE",
                              "CITY", "QTY",  "RATE",   "CODE", "NOTE"};

TTableMembers Members(int columns) {
    TTableMembers m;
    m.Add("ID", "NUMERIC", 10, 0)
        .Add("NAME", "CHAR", 30)
        .Add("AMOUNT", "NUMERIC", 12, 2)
        .Add("BORN", "DATE")
        .Add("ACTIVE", "LOGICAL");
    if (columns > 5)
        m.Add("CITY", "CHAR", 20)
            .Add("QTY", "NUMERIC", 6, 0)
            .Add("RATE", "NUMERIC", 8, 3)
            .Add("CODE", "CHAR", 5)
            .Add("NOTE", "CHAR", 40);
    return m;
}

// Row i as the values both paths write; the note only where there is a
// NOTE column (the five peer columns format what the shapelib peer formats).
struct TRowText {
    char Name[48], Born[16], Note[64];
};
void MakeRow(long i, TRowText& t, int columns) {
    snprintf(t.Name, sizeof t.Name, "Customer %ld", i);
    snprintf(t.Born, sizeof t.Born, "%04ld-%02ld-%02ld", 1950 + i % 60, 1 + i % 12, 1 + i % 28);
    if (columns > 5) snprintf(t.Note, sizeof t.Note, "Note number %ld", i);
}

// Processor time of this process: the machine the numbers come from may be
// busy with other work, which wall-clock time would count against us.
struct TClock {
    std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
    double Cpu = CpuNow();
    static double CpuNow() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }
};
struct TTimes {
    double Wall = 0, Cpu = 0;
};
TTimes Seconds(const TClock& start) {
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start.Wall).count(),
            TClock::CpuNow() - start.Cpu};
}

TTimes EngineInsert(const std::string& dir, const std::string& name, TDBFFormat format, long rows,
                    int columns = 10) {
    auto t = NewDBFTable(format, dir, name);
    t->CreateTable(dir, name, Members(columns));
    std::vector<TVirtualValue> v(static_cast<size_t>(columns));
    TRowText r;
    TClock start;
    for (long i = 0; i < rows; ++i) {
        MakeRow(i, r, columns);
        v[0] = TVirtualValue::Integer(i);
        v[1] = TVirtualValue::FromText(r.Name);
        v[2] = TVirtualValue::Float(static_cast<double>(i % 100000) / 4.0);
        v[3] = TVirtualValue::FromText(r.Born);
        v[4] = TVirtualValue::Boolean(i % 3 != 0);
        if (columns > 5) {
            v[5] = TVirtualValue::FromText(i % 2 ? "Springfield" : "Shelbyville");
            v[6] = TVirtualValue::Integer(i % 1000);
            v[7] = TVirtualValue::Float(static_cast<double>(i % 1000) / 8.0);
            v[8] = TVirtualValue::FromText(i % 5 ? "AB" : "XYZ");
            v[9] = TVirtualValue::FromText(r.Note);
        }
        t->InsertRecord(v);
        if ((i + 1) % 1000 == 0) t->Commit();
    }
    t->Close();
    return Seconds(start);
}

void Connect(TDacConnection& c, const std::string& dir, const char* format) {
    c.SetProviderName("DBF");
    c.SetDatabase(dir);
    c.SpecificOptions().SetValue("Direct", "True");
    c.SpecificOptions().SetValue("DBFFormat", format);
    c.Connect();
}

TTimes GatewayInsert(const std::string& dir, const std::string& name, const char* format, long rows,
                     int columns = 10) {
    TDacConnection c;
    Connect(c, dir, format);
    char sql[512];
    snprintf(sql, sizeof sql, columns > 5 ? kCreate : kCreatePeer, name.c_str());
    c.ExecSQL(sql);
    TDacQuery q(&c);
    std::string cols, params;
    for (int k = 0; k < columns; ++k) {
        cols += std::string(k ? ", " : "") + kNames[k];
        params += std::string(k ? ", :" : ":") + kNames[k];
    }
    q.SetSQL("INSERT INTO " + name + " (" + cols + ") VALUES (" + params + ")");
    q.Prepare();
    TDacParam* p[10];
    for (int k = 0; k < columns; ++k)
        p[k] = &q.ParamByName(kNames[k]);
    TRowText r;
    TClock start;
    c.StartTransaction();
    for (long i = 0; i < rows; ++i) {
        MakeRow(i, r, columns);
        p[0]->SetAsLargeInt(i);
        p[1]->SetAsString(r.Name);
        p[2]->SetAsFloat(static_cast<double>(i % 100000) / 4.0);
        p[3]->SetAsString(r.Born);
        p[4]->SetAsBoolean(i % 3 != 0);
        if (columns > 5) {
            p[5]->SetAsString(i % 2 ? "Springfield" : "Shelbyville");
            p[6]->SetAsInteger(static_cast<int>(i % 1000));
            p[7]->SetAsFloat(static_cast<double>(i % 1000) / 8.0);
            p[8]->SetAsString(i % 5 ? "AB" : "XYZ");
            p[9]->SetAsString(r.Note);
        }
        q.Execute();
        if ((i + 1) % 1000 == 0) {
            c.Commit();
            c.StartTransaction();
        }
    }
    c.Commit();
    c.Disconnect();
    return Seconds(start);
}

TTimes GatewayScan(const std::string& dir, const std::string& name, const char* format, long& seen) {
    TDacConnection c;
    Connect(c, dir, format);
    TDacQuery q(&c);
    q.SetUnidirectional(true);
    q.SetSQL("SELECT * FROM " + name);
    TClock start;
    q.Open();
    seen = 0;
    std::size_t bytes = 0;
    int n = q.FieldCount();
    for (; !q.Eof(); q.Next()) {
        for (int k = 0; k < n; ++k) {
            TDacValueView v = q.Fields(k).Value();
            bytes += v.Bytes.size() + static_cast<std::size_t>(v.Int & 1);
        }
        ++seen;
    }
    q.Close();
    TTimes s = Seconds(start);
    if (bytes == 0) fprintf(stderr, "no data read\n");
    return s;
}

// Best of three CPU times of a count(*) query, and its count.
TTimes CountQuery(TDacConnection& c, const std::string& sql, long& count) {
    TTimes best{1e9, 1e9};
    for (int run = 0; run < 3; ++run) {
        TDacQuery q(&c);
        q.SetSQL(sql);
        TClock start;
        q.Open();
        count = q.Fields(0).AsInteger();
        q.Close();
        TTimes t = Seconds(start);
        if (t.Cpu < best.Cpu) best = t;
    }
    return best;
}

int Search(const std::string& dir, TDBFFormat format, const char* formatName, long rows) {
    EngineInsert(dir, "SEARCHED", format, rows);
    {
        auto t = OpenDBFTable(dir, "SEARCHED");
        for (const char* column : {"NAME", "QTY"}) {
            TTableMembers ci;
            ci.Add(column, "CHAR");
            ci.Constraints.push_back({ctPrimaryKey, column, {{0, false}}});
            t->AlterTableCreateIndex(ci);
        }
    }
    TDacConnection c;
    Connect(c, dir, formatName);
    const char* one = "SELECT count(*) FROM SEARCHED WHERE NAME > 'Customer 5'";
    const char* two = "SELECT count(*) FROM SEARCHED WHERE NAME > 'Customer 5' AND QTY > 0";
    long n1 = 0, n2 = 0;
    TTimes t1 = CountQuery(c, one, n1), t2 = CountQuery(c, two, n2);
    printf("indexed count(*) over %ld rows, tags on NAME and QTY (best of 3, CPU seconds)\n", rows);
    printf("  one condition   %7.3f s CPU %7.3f s wall  %ld rows\n", t1.Cpu, t1.Wall, n1);
    printf("  two conditions  %7.3f s CPU %7.3f s wall  %ld rows\n", t2.Cpu, t2.Wall, n2);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s <empty folder> insert|scan|search [rows] [dbase3|dbase7|vfp]\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    std::string mode = argv[2];
    long rows = argc > 3 ? atol(argv[3]) : 1000000;
    std::string flavour = argc > 4 ? argv[4] : "dbase3";
    TDBFFormat format = flavour == "dbase7" ? dfdBaseVII : flavour == "vfp" ? dfVisualFoxPro : dfdBaseIII;
    const char* formatName = format == dfdBaseVII       ? "dBaseVII"
                             : format == dfVisualFoxPro ? "VisualFoxPro"
                                                        : "dBaseIII";
    RegisterDBFProvider();
    try {
        if (mode == "insert" || mode == "peer") {
            const int columns = mode == "peer" ? 5 : 10;
            if (mode == "peer") {
                format = dfdBaseIII;
                formatName = "dBaseIII";
                flavour = "dbase3";
            }
            // Best of three runs each, taken in turns, so that a burst of
            // other work on the machine does not decide the ratio.
            bool gatewayOnly = getenv("VELMORA_BENCH_GATEWAY_ONLY") != nullptr;
            TTimes e{1e9, 1e9}, g{1e9, 1e9};
            for (int run = 0; run < (gatewayOnly ? 1 : 3); ++run) {
                std::string suffix = std::to_string(run);
                // Each run starts from an empty folder: the gateway registers
                // (and its transactions touch) every table there.
                if (!gatewayOnly) {
                    TTimes t = EngineInsert(dir, "ENGINE" + suffix, format, rows, columns);
                    if (t.Cpu < e.Cpu) e = t;
                    DbfDeleteFile(DBFTablePath(dir, "ENGINE" + suffix));
                }
                TTimes t = GatewayInsert(dir, "GATEWAY" + suffix, formatName, rows, columns);
                if (t.Cpu < g.Cpu) g = t;
                DbfDeleteFile(DBFTablePath(dir, "GATEWAY" + suffix));
            }
            if (gatewayOnly) e = {1, 1};
            double er = rows / e.Cpu, gr = rows / g.Cpu;
            printf("%s insert, %ld rows of %d columns, commit every 1,000 rows (best of 3, rates per CPU "
                   "second)\n",
                   flavour.c_str(), rows, columns);
            printf("  engine API   %7.2f s CPU %7.2f s wall %12.0f rows/s\n", e.Cpu, e.Wall, er);
            printf("  SQL gateway  %7.2f s CPU %7.2f s wall %12.0f rows/s   %.0f%% of the engine API\n",
                   g.Cpu, g.Wall, gr, 100.0 * gr / er);
        } else if (mode == "search") {
            return Search(dir, format, formatName, rows);
        } else if (mode == "scan" || mode == "scan-only") {
            // scan-only reads the table a previous scan left (for profilers).
            if (mode == "scan") EngineInsert(dir, "SCANNED", format, rows);
            long seen = 0;
            TTimes s = GatewayScan(dir, "SCANNED", formatName, seen);
            printf("%s scan, SELECT * over %ld rows of 10 columns (rate per CPU second)\n", flavour.c_str(),
                   seen);
            printf("  SQL gateway  %7.2f s CPU %7.2f s wall %12.0f rows/s\n", s.Cpu, s.Wall, seen / s.Cpu);
            if (seen != rows) {
                fprintf(stderr, "read %ld rows instead of %ld\n", seen, rows);
                return 1;
            }
        } else {
            fprintf(stderr, "unknown mode %s\n", mode.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
