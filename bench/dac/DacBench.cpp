// Per-row cost of the data-access layer against plain SQLite calls on the
// same connection and the same virtual tables:
//  - a prepared INSERT with 10 bound parameters into a virtual table whose
//    update callback keeps nothing, committed every 1,000 rows;
//  - SELECT * over a 10-column virtual table, every value read.
//   dac_bench [rows]
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/SqliteVtabModule.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

using namespace velmora;

namespace {

// Eight texts picked with `& 7`, so any row number maps to one of them; the cursor and both insert
// loops use the same formula, so every path handles the same values.
const char* const kTexts[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};

// Rows generated from the row number: four integers, three doubles, three texts.
class TGenCursor : public TSqliteVirtualCursor {
public:
    explicit TGenCursor(std::int64_t rows) : FRows(rows) {}
    // The filter arguments are ignored and the row is reset to 1, so every scan, including a
    // rescan of the same cursor, yields rows 1 through FRows in order.
    void Filter(int, const char*, int, sqlite3_value**) override { FRow = 1; }
    void Next() override { ++FRow; }
    // With FRows zero or negative the cursor is at its end from the start, so the table reads as
    // empty.
    bool Eof() const override { return FRow > FRows; }
    // Row 5, for example, gives 5, 10, 15, 20 in columns 0 to 3, then 5/2, 5/3, 5/4 in columns 4
    // to 6, then kTexts[4], kTexts[5], kTexts[6] ("echo", "foxtrot", "golf") in columns 7 to 9;
    // the texts are string literals that live as long as the program.
    void Column(TSqliteResult& r, int col) override {
        if (col < 4)
            r.SetInt64(FRow * (col + 1));
        else if (col < 7)
            r.SetDouble(static_cast<double>(FRow) / (col - 2));
        else
            r.SetTextStatic(kTexts[(FRow + col) & 7]);
    }
    // The rowid is the 1-based row number itself.
    std::int64_t RowId() override { return FRow; }

private:
    std::int64_t FRows;
    // Starting at 1 keeps Eof meaningful even before Filter runs.
    std::int64_t FRow = 1;
};

class TGenTable : public TSqliteVirtualTable {
public:
    explicit TGenTable(std::int64_t rows) : FRows(rows) {}
    std::unique_ptr<TSqliteVirtualCursor> OpenCursor() override {
        return std::make_unique<TGenCursor>(FRows);
    }
    // Inserts are counted and dropped: the benchmark measures the way there.
    void Update(int argc, sqlite3_value**, std::int64_t* newRowId) override {
        // In SQLite's update convention a single argument is a delete, which is ignored here;
        // inserts and updates get the next counter value as rowid, and the counter keeps rising
        // across all three timed runs because the table persists.
        if (argc > 1) *newRowId = ++Inserted;
    }
    std::int64_t Inserted = 0;

private:
    std::int64_t FRows;
};

class TGenModule : public TSqliteModule {
public:
    // Copied into each table when it is created, so it must be set before any `create virtual
    // table ... using gen`.
    std::int64_t Rows = 0;
    std::unique_ptr<TSqliteVirtualTable> Connect(sqlite3*, int, const char* const*,
                                                 std::string& decl) override {
        // Ten columns in the order Column fills them: four integers, three floats, three texts;
        // the names are the ones kNames and kInsert use.
        decl = "CREATE TABLE x(i1 INTEGER, i2 INTEGER, i3 INTEGER, i4 BIGINT, f1 FLOAT, f2 FLOAT, f3 FLOAT, "
               "s1 VARCHAR(10), s2 VARCHAR(10), s3 VARCHAR(10))";
        return std::make_unique<TGenTable>(Rows);
    }
};

// Its address is handed to CreateModule, so it is a global that outlives every connection.
TGenModule gModule;

class TBenchConnection : public TDacProviderConnection {
public:
    void Connect(const TDacConnectParams&) override {
        // Each connect opens a fresh in-memory database, so the virtual tables exist only while
        // this connection is open.
        FSqlite.Open(":memory:");
        FSqlite.CreateModule("gen", &gModule);
    }
};

class TBenchProvider : public TDacProvider {
public:
    // Must match the name passed to SetProviderName in main.
    std::string GetProviderName() const override { return "Bench"; }
    std::unique_ptr<TDacProviderConnection> CreateConnection() override {
        return std::make_unique<TBenchConnection>();
    }
};

// Process CPU time, best of three runs: the figures should not depend on
// what else the machine is doing.
double CpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Each run repeats the whole workload, so side effects such as the insert counter and the checksum
// accumulate three times; only the smallest CPU time is kept.
double Seconds(const std::function<void()>& f) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double t0 = CpuNow();
        f();
        best = std::min(best, CpuNow() - t0);
    }
    return best;
}

// SQLite numbers named parameters 1 to 10 in order of appearance, which the raw loop relies on
// when it binds by position c + 1.
const char* const kInsert = "insert into sink (i1, i2, i3, i4, f1, f2, f3, s1, s2, s3) "
                            "values (:i1, :i2, :i3, :i4, :f1, :f2, :f3, :s1, :s2, :s3)";
const char* const kNames[] = {"i1", "i2", "i3", "i4", "f1", "f2", "f3", "s1", "s2", "s3"};

} // namespace

int main(int argc, char** argv) {
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    // Set before the Exec below, because TGenModule::Connect copies Rows into each table it
    // creates.
    gModule.Rows = rows;
    TDacProviders::Register<TBenchProvider>("Bench");
    TDacConnection conn;
    conn.SetProviderName("Bench");
    conn.Connect();
    TSqliteDatabase& db = conn.ProviderConnection()->Sqlite();
    // sink receives the inserts, src feeds the selects; the raw and layer paths share this handle
    // and these tables.
    db.Exec("create virtual table sink using gen; create virtual table src using gen");
    sqlite3* h = db.Handle();

    // INSERT, plain SQLite.
    double rawInsert = Seconds([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, kInsert, -1, &st, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (std::int64_t r = 1; r <= rows; ++r) {
            for (int c = 0; c < 4; ++c)
                sqlite3_bind_int64(st, c + 1, r * (c + 1));
            for (int c = 4; c < 7; ++c)
                sqlite3_bind_double(st, c + 1, static_cast<double>(r) / (c - 2));
            for (int c = 7; c < 10; ++c)
                sqlite3_bind_text(st, c + 1, kTexts[(r + c) & 7], -1, SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_DONE) {
                std::fprintf(stderr, "insert failed: %s\n", sqlite3_errmsg(h));
                std::exit(1);
            }
            // Reset is needed before the statement can step again; the old bindings stay and are
            // overwritten on the next row.
            sqlite3_reset(st);
            if (r % 1000 == 0) sqlite3_exec(h, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
        }
        // Closes the last open transaction, also when rows is not a multiple of 1,000.
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(st);
    });

    // INSERT through the layer, as the writers do it: parameters looked up by
    // name for every value, grouped commits on the connection.
    double dacInsert = Seconds([&] {
        TDacQuery q(&conn);
        q.SetSQL(kInsert);
        // Prepared once before the loop, as the raw path prepares once.
        q.Prepare();
        conn.StartTransaction();
        for (std::int64_t r = 1; r <= rows; ++r) {
            for (int c = 0; c < 4; ++c)
                q.ParamByName(kNames[c]).SetAsLargeInt(r * (c + 1));
            for (int c = 4; c < 7; ++c)
                q.ParamByName(kNames[c]).SetAsFloat(static_cast<double>(r) / (c - 2));
            for (int c = 7; c < 10; ++c)
                q.ParamByName(kNames[c]).SetAsString(kTexts[(r + c) & 7]);
            q.Execute();
            // Same commit cadence as the raw path, so both do the same transaction work.
            if (r % 1000 == 0) {
                conn.Commit();
                conn.StartTransaction();
            }
        }
        conn.Commit();
    });

    // SELECT *, plain SQLite: every value read in its stored class.
    std::int64_t sink = 0;
    double rawSelect = Seconds([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "select * from src", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 10; ++c)
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    sink += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    sink += static_cast<std::int64_t>(sqlite3_column_double(st, c));
                    break;
                default:
                    // For text, its byte count plus one when the text pointer is not null.
                    sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
                }
        sqlite3_finalize(st);
    });

    // The same with one sqlite3_column_value per value, as the layer reads.
    double rawSelectValue = Seconds([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "select * from src", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 10; ++c) {
                sqlite3_value* v = sqlite3_column_value(st, c);
                switch (sqlite3_value_type(v)) {
                case SQLITE_INTEGER:
                    sink += sqlite3_value_int64(v);
                    break;
                case SQLITE_FLOAT:
                    sink += static_cast<std::int64_t>(sqlite3_value_double(v));
                    break;
                default:
                    sink += sqlite3_value_bytes(v) + (sqlite3_value_text(v) ? 1 : 0);
                }
            }
        sqlite3_finalize(st);
    });

    // SELECT * through a forward-only query, typed access.
    double dacSelect = Seconds([&] {
        TDacQuery q(&conn);
        q.SetUnidirectional(true);
        q.SetSQL("select * from src");
        q.Open();
        for (; !q.Eof(); q.Next())
            for (int c = 0; c < 10; ++c) {
                TDacValueView v = q.Fields(c).Value();
                switch (v.Kind) {
                case TDacValueKind::Integer:
                    sink += v.Int;
                    break;
                case TDacValueKind::Float:
                    sink += static_cast<std::int64_t>(v.Float);
                    break;
                default:
                    // Adds the byte count plus one, as the raw paths do for non-null text.
                    sink += static_cast<std::int64_t>(v.Bytes.size()) + 1;
                }
            }
    });

    // The same, every value rendered as text the way the readers take it.
    double dacSelectText = Seconds([&] {
        TDacQuery q(&conn);
        q.SetUnidirectional(true);
        q.SetSQL("select * from src");
        q.Open();
        // Cleared rather than recreated per value, so its buffer is reused.
        std::string text;
        for (; !q.Eof(); q.Next())
            for (int c = 0; c < 10; ++c) {
                text.clear();
                q.Fields(c).AppendText(text);
                sink += static_cast<std::int64_t>(text.size());
            }
    });

    auto rate = [&](double s) { return static_cast<double>(rows) / s; };
    std::printf("rows per run: %lld (best of 3, CPU time)\n", static_cast<long long>(rows));
    std::printf("INSERT 10 params, commit/1000  sqlite3 C API : %10.0f rows/s\n", rate(rawInsert));
    // Raw time over layer time: a raw run of 1.0 s against a layer run of 1.5 s prints 67%.
    std::printf("INSERT 10 params, commit/1000  TDacQuery     : %10.0f rows/s  (%.0f%% of the C API; target "
                ">= 60%%)\n",
                rate(dacInsert), 100.0 * rawInsert / dacInsert);
    std::printf("SELECT * 10 columns            sqlite3 C API : %10.0f rows/s\n", rate(rawSelect));
    std::printf("SELECT * 10 columns            column_value  : %10.0f rows/s\n", rate(rawSelectValue));
    // Compared with the column_value path, the one that reads values the way the layer does.
    std::printf("SELECT * 10 columns            TDacQuery     : %10.0f rows/s  (%.0f%% of column_value; "
                "target >= 1000000 rows/s)\n",
                rate(dacSelect), 100.0 * rawSelectValue / dacSelect);
    std::printf("SELECT * 10 columns as text    TDacQuery     : %10.0f rows/s\n", rate(dacSelectText));
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}
