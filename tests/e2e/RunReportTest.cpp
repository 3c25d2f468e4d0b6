// The run report (report=FILE.json) parsed by Python's json module, and
// SIGINT/SIGTERM during a run: stopped as the window's Stop does, committed
// rows kept, report written, exit status 130 / 143.
#include "ConvertRunSupport.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Fields of the report, one "path=value" a line, as Python's json module reads it.
std::string ReportFields(TConvertRun& r, const std::string& report) {
    std::string script =
        "import json\n"
        "d = json.load(open('" +
        report +
        "', encoding='utf-8'))\n"
        "print('status=%s exit=%s errors=%d' % (d['status'], d['exit_code'], len(d['errors'])))\n"
        "for i in d['items']:\n"
        "    w = ','.join('%s:%s' % (x['field'], x['count']) for x in i['warnings'])\n"
        "    print('%s>%s %s %s %s read=%d written=%d failed=%d bad=%s warn=%s' % (i['source'], "
        "i['destination'], i['kind'], i['load_type'], i['status'], i['rows_read'], "
        "i['rows_written'], i['rows_failed'], i['bad_file'] is not None, w))\n";
    WriteFileBytes(r.Root + "/report.py", script);
    return RunShellCommand("/usr/bin/python3 " + r.Root + "/report.py", r.Root);
}

TEST(RunReport, SuccessFailingRowsAndARunThatNeverStartedAreReported) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    std::string report = r.Root + "/run.json";
    ASSERT_EQ(
        r.Run("'tables=Orders,Order Details' load=replace report=" + report, "real/nwind.mdb", "FoxPro2"), 0)
        << r.Log;
    EXPECT_EQ(
        ReportFields(r, report),
        "status=Success exit=0 errors=0\n"
        "Order Details>Order_Details TableSetToTableSet Replace Success read=2155 written=2155 failed=0 "
        "bad=False warn=\n"
        "Orders>Orders TableSetToTableSet Replace Success read=830 written=830 failed=0 bad=False "
        "warn=\n");
    // Values that arrived changed are counted per field.
    ASSERT_EQ(r.Run("tables=Sales take=1000 report=" + report, "generated/bench_200k.mdb", "FoxPro2"), 0)
        << r.Log;
    std::string sales = ReportFields(r, report);
    EXPECT_NE(sales.find("read=1000 written=1000 failed=0 bad=False warn=PRICE:101,RATE:833,SOLD_AT:942\n"),
              std::string::npos)
        << sales;
    // Rows that fail: the item is partly converted and names its bad-row file.
    EXPECT_EQ(
        r.Run("'query=SELECT CompanyName AS A FROM Customers WHERE CustomerID < \"B\"' dest_table=Orders "
              "report=" +
                  report,
              "real/nwind.mdb", "dBaseIII"),
        1);
    EXPECT_EQ(ReportFields(r, report), "status=Failed exit=1 errors=0\n"
                                       "Data>Orders QueryToTable Append Partly read=4 written=0 failed=4 "
                                       "bad=True warn=\n")
        << r.Log;
    // A run that fails before any item still leaves its report.
    EXPECT_EQ(r.Run("tables=Nope report=" + report, "real/nwind.mdb"), 1);
    EXPECT_EQ(ReportFields(r, report), "status=Failed exit=1 errors=1\n");
}

// Starts a one-line conversion of the 200,000 rows of Sales, sends `signals`
// once rows are being written, and gives the exit status.
int InterruptedRun(TConvertRun& r, const std::vector<int>& signals) {
    std::string env = "env -u DISPLAY HOME=" + r.Root + " VELMORA_CONFIG_HOME=" + r.Root + "/config ";
    std::string cmd = "exec " + env + "'" + VelmoraExe() +
                      "' tables=Sales 'access_database=" + r.Access("generated/bench_200k.mdb") +
                      "' dbf_database=" + r.Dbf() + " dbf_format=FoxPro2 logfile=" + r.Root +
                      "/run.log report=" + r.Root + "/run.json";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the first rows are committed.
    for (int k = 0; k < 200 && !std::filesystem::exists(r.Dbf() + "/Sales.DBF"); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int s : signals) {
        ::kill(pid, s);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.Log = ReadFileBytes(r.Root + "/run.log");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunInterrupt, SignalsStopTheRunKeepingCommittedRows) {
    VELMORA_REQUIRE_FIXTURES();
    for (int sig : {SIGINT, SIGTERM}) {
        TConvertRun r;
        ASSERT_EQ(InterruptedRun(r, {sig}), 128 + sig) << r.Log;
        EXPECT_NE(r.Log.find("Stopped by signal " + std::to_string(sig)), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find("] End Convert\r\n"), std::string::npos) << r.Log;
        std::string report = ReportFields(r, r.Root + "/run.json");
        EXPECT_EQ(
            report.rfind("status=Stopped exit=" + std::to_string(128 + sig) + " errors=0\nSales>Sales", 0),
            0u)
            << report;
        // The header counts exactly the rows a reader finds.
        size_t rows = TConvertRun::LineCount(r.Rows("Sales.DBF", "ID"));
        EXPECT_GT(rows, 0u);
        EXPECT_LT(rows, 200000u);
        EXPECT_NE(report.find("read=" + std::to_string(rows) + " written=" + std::to_string(rows)),
                  std::string::npos)
            << report;
    }
    // A second signal ends at once; what was committed still reads.
    TConvertRun r;
    EXPECT_EQ(InterruptedRun(r, {SIGINT, SIGINT}), 130) << r.Log;
    std::string rows = r.Rows("Sales.DBF", "ID");
    EXPECT_EQ(rows.find("Traceback"), std::string::npos) << rows;
}

} // namespace
