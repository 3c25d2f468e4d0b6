// verify=1 on the built program: the rows of each item read back and
// compared, over nwind and the edge values of examples/sample.accdb, in
// several flavours and load types; a difference planted between the write
// and the read-back is listed in the log and the report and fails the run.
#include "ConvertRunSupport.h"

#include <cstdlib>

using namespace velmora;
using namespace velmora::test;

namespace {

// The "Verified: n rows" lines of the last run, in order.
std::vector<std::string> VerifiedLines(const std::string& log, size_t from) {
    std::vector<std::string> out;
    for (size_t at = log.find("] Verif", from); at != std::string::npos; at = log.find("] Verif", at + 1))
        out.push_back(log.substr(at + 2, log.find("\r\n", at) - at - 2));
    return out;
}

std::vector<std::string> Verified(std::initializer_list<int> rows) {
    std::vector<std::string> out;
    for (int n : rows)
        out.push_back("Verified: " + std::to_string(n) + (n == 1 ? " row" : " rows"));
    return out;
}

// The verification of each item of a report, one line each, as Python's json module reads it.
std::string ReportVerification(TConvertRun& r, const std::string& report) {
    std::string script =
        "import json\n"
        "d = json.load(open('" +
        report +
        "', encoding='utf-8'))\n"
        "print('exit=%s' % d['exit_code'])\n"
        "for i in d['items']:\n"
        "    v = i['verification']\n"
        "    print('%s %s %s rows=%d differing=%d' % (i['destination'], i['status'], "
        "v['status'], v['rows'], v['differing_rows']))\n"
        "    for x in v['differences']:\n"
        "        print('  %s|%s|%s|%s' % (x['row'], x['field'], x['source'], x['destination']))\n";
    WriteFileBytes(r.Root + "/verify.py", script);
    return RunShellCommand("/usr/bin/python3 " + r.Root + "/verify.py", r.Root);
}

TEST(VerifyRun, NwindPassesInSeveralFlavoursAndLoadTypes) {
    VELMORA_REQUIRE_FIXTURES();
    for (const char* flavour : {"dBaseIII", "FoxPro2", "VisualFoxPro"}) {
        SCOPED_TRACE(flavour);
        TConvertRun r;
        auto run = [&](const std::string& args) {
            size_t from = r.Log.size();
            EXPECT_EQ(r.Run(args + " verify=1", "real/nwind.mdb", flavour), 0) << args << "\n" << r.Log;
            return VerifiedLines(r.Log, from);
        };
        EXPECT_EQ(run("'tables=*'"), Verified({2155, 830, 77, 3, 8, 91, 9, 29, 830}));
        EXPECT_EQ(run("'tables=Orders,Order Details' load=replace take=100"), Verified({100, 100}));
        // Appended after the rows there.
        EXPECT_EQ(run("'tables=Orders,Order Details' skip=100"), Verified({2055, 730}));
        EXPECT_EQ(run("tables=Orders load=upsert key=OrderID skip=100 take=50"), Verified({50}));
        EXPECT_EQ(run("tables=Customers load=update key=CustomerID"), Verified({91}));
    }
}

// The edge values (text beyond its field, numbers beyond their decimals,
// times in date fields, characters outside the code page) arrive as the
// run's warnings say.
TEST(VerifyRun, EdgeValuesPass) {
    TConvertRun r;
    const std::string sample = SourceDir() + "/examples/sample.accdb";
    const std::pair<const char*, std::vector<std::string>> runs[] = {
        {"load=replace take=2", Verified({2, 2, 2, 2, 2})}, {"skip=2", Verified({48, 18, 38, 23, 1})}};
    for (const auto& [load, verified] : runs) {
        std::string env = "env -u DISPLAY HOME=" + r.Root + " VELMORA_CONFIG_HOME=" + r.Root +
                          "/config VELMORA_APPDATA=" + r.Root + "/data VELMORA_DOCUMENTS=" + r.Root +
                          "/docs ";
        int status = -1;
        RunShellCommand(env + "'" + VelmoraExe() + "' 'access_database=" + sample +
                            "' dbf_database=" + r.Dbf() + " dbf_format=VisualFoxPro 'tables=*' verify=1 " +
                            load + " logfile=" + r.Root + "/run.log",
                        r.Root, &status);
        std::string log = ReadFileBytes(r.Root + "/run.log");
        EXPECT_EQ(status, 0) << log;
        EXPECT_EQ(VerifiedLines(log, log.rfind("Start Convert")), verified) << log;
    }
    // The values that arrived changed were counted, and compared as such.
    EXPECT_NE(ReadFileBytes(r.Root + "/run.log").find("] Warning: field "), std::string::npos);
}

// Fractions written into a binary integer field are rounded as a number
// field's decimals are: counted in the warnings, so the rows verify (before,
// they were rounded without a word and verification found every row changed).
TEST(VerifyRun, FractionsIntoAnIntegerFieldAreCountedAndVerify) {
    VELMORA_REQUIRE_FIXTURES();
    for (const char* flavour : {"VisualFoxPro", "dBaseVII"}) {
        TConvertRun r;
        r.CreateTables("CREATE TABLE TI (ID INTEGER, N CHAR(5));", "real/nwind.mdb", flavour);
        ASSERT_EQ(r.Run("'query=SELECT ShipperID + 0.5 AS ID, CompanyName AS N FROM Shippers' dest_table=TI "
                        "verify=1",
                        "real/nwind.mdb", flavour),
                  0)
            << r.Log;
        EXPECT_NE(r.Log.find("] Warning: field ID: 3 values were rounded to 0 decimals\r\n"),
                  std::string::npos)
            << r.Log;
        // dbfread reads Visual FoxPro tables (not dBase VII's): rounded half away from zero.
        if (std::string(flavour) == "VisualFoxPro") {
            EXPECT_EQ(r.Rows("TI.DBF", "ID"), "2\n3\n4\n");
        }
        EXPECT_EQ(VerifiedLines(r.Log, 0), Verified({3}));
    }
}

// A change planted between the write and the read-back: the first
// differences with row, field and both values in the log and the report,
// the item "Partly" and exit status 1.
TEST(VerifyRun, APlantedDifferenceFailsTheRun) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    const std::string report = r.Root + "/run.json";
    setenv("VELMORA_VERIFY_TEST_SQL", "update Shippers set CompanyNam = 'Changed' where ShipperID = 2", 1);
    const int status = r.Run("tables=Shippers verify=1 report=" + report, "real/nwind.mdb");
    unsetenv("VELMORA_VERIFY_TEST_SQL");
    EXPECT_EQ(status, 1);
    EXPECT_NE(r.Log.find("] Verification: 1 of 3 rows differ; the first differences:\r\n"), std::string::npos)
        << r.Log;
    EXPECT_NE(r.Log.find("] Row 2, field CompanyNam: source \"United Package\", destination \"Changed\"\r\n"),
              std::string::npos)
        << r.Log;
    EXPECT_EQ(ReportVerification(r, report), "exit=1\n"
                                             "Shippers Partly Differences rows=3 differing=1\n"
                                             "  2|CompanyNam|United Package|Changed\n");
    // Without verify=1 nothing is compared, and a wrong value is refused.
    ASSERT_EQ(r.Run("tables=Shippers load=replace report=" + report, "real/nwind.mdb"), 0) << r.Log;
    EXPECT_EQ(r.Log.find("Verified:", r.Log.rfind("Start Convert")), std::string::npos);
    EXPECT_EQ(r.Run("tables=Shippers verify=maybe", "real/nwind.mdb"), 1);
    EXPECT_NE(r.Log.find("verify=maybe: give verify=1 or verify=0; nothing was run."), std::string::npos)
        << r.Log;
}

} // namespace
