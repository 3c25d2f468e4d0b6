// Text arrives in the DBF code page, or the run says what changed: Access
// text converted by the program into character and memo fields under several
// code pages, read back byte for byte against mdb-export
// (tests/e2e/text_arrival.py); each warning counts the values that changed.
// Also where the code page comes from when several places name one.
#include "ConvertRunSupport.h"

#include <filesystem>

using namespace velmora;
using namespace velmora::test;

namespace {

std::vector<std::string> TableSetSession(const std::string& table) {
    return Head("TableSetToTableSet", "TableSet", "TableSet") +
           std::vector<std::string>{
               "SourceSchema=", "ShowViews=0",      "SelectedItems=" + table,
               "DestSchema=",   "LoadType=Replace", "TableMaps=-1;" + table + ";To Be Created",
               "FieldsMaps="} +
           kTail;
}

// The log's "Warning: field" lines, in order.
std::vector<std::string> Warnings(const std::string& log) {
    std::vector<std::string> lines;
    for (size_t at = log.find("] Warning: field "); at != std::string::npos;
         at = log.find("] Warning: field ", at + 1))
        lines.push_back(log.substr(at + 2, log.find("\r\n", at) - at - 2));
    return lines;
}

std::string Unconvertible(const std::string& field, int n, const std::string& codePage) {
    return "Warning: field " + field + ": " + std::to_string(n) + " values held characters that code page " +
           codePage + " cannot hold; they were written as ?";
}

std::string Cut(const std::string& field, int n, const std::string& unit) {
    return "Warning: field " + field + ": " + std::to_string(n) + " values were cut to 254 " + unit;
}

} // namespace

// The text columns of nwind's Customers (field names cut to 10 characters).
const char* const kNwindCustomers =
    "CompanyName=CompanyNam,ContactName=ContactNam,Address=Address,City=City,Region=Region";

TEST(TextArrival, TextAndMemosInTheCodePageOfTheRun) {
    VELMORA_REQUIRE_FIXTURES();
    const struct Case {
        const char* Access;
        const char* Table;   // source table; the DBF file is named below
        const char* DbfFile; // created name: "Table" is an SQL word
        const char* Flavour;
        const char* CodePage; // dbf_codepage; "" for none (1252)
        const char* Codec;    // Python's name of the code page
        const char* Columns;  // source=DBF field, for text_arrival.py
        std::vector<std::string> Warnings;
        const char* Checked; // what text_arrival.py prints
    } cases[] = {
        {"real/testUnicodeCompV2003.mdb",
         "Table",
         "Table_.DBF",
         "dBaseIV",
         "",
         "cp1252",
         "Unicode=Unicode",
         {Unconvertible("Unicode", 4, "1252"), Cut("Unicode", 1, "characters")},
         "Unicode: unconvertible 4 cut 1\n"},
        {"real/testUnicodeCompV2003.mdb",
         "Table",
         "Table_.DBF",
         "FoxPro2",
         "UTF-8",
         "utf-8",
         "Unicode=Unicode",
         {Cut("Unicode", 1, "bytes")},
         "Unicode: unconvertible 0 cut 1\n"},
        {"real/testUnicodeCompV2003.mdb",
         "Table",
         "Table_.DBF",
         "VisualFoxPro",
         "windows-1251",
         "cp1251",
         "Unicode=Unicode",
         {Unconvertible("Unicode", 6, "1251"), Cut("Unicode", 1, "characters")},
         "Unicode: unconvertible 6 cut 1\n"},
        {"real/testUnicodeCompV2003.mdb",
         "Table",
         "Table_.DBF",
         "dBaseVII",
         "cp866",
         "cp866",
         "Unicode=Unicode",
         {Unconvertible("Unicode", 6, "866"), Cut("Unicode", 1, "characters")},
         "Unicode: unconvertible 6 cut 1\n"},
        // Access 97 text (a code page of its own): what 1252 holds arrives
        // whole, 1251 loses the accents.
        {"real/nwind.mdb",
         "Customers",
         "Customers.DBF",
         "dBaseIII",
         "",
         "cp1252",
         kNwindCustomers,
         {},
         "CompanyNam: unconvertible 0 cut 0\nContactNam: unconvertible 0 cut 0\n"
         "Address: unconvertible 0 cut 0\nCity: unconvertible 0 cut 0\nRegion: unconvertible 0 cut 0\n"},
        {"real/nwind.mdb",
         "Customers",
         "Customers.DBF",
         "FoxPro2",
         "1251",
         "cp1251",
         kNwindCustomers,
         {Unconvertible("CompanyNam", 21, "1251"), Unconvertible("ContactNam", 12, "1251"),
          Unconvertible("Address", 18, "1251"), Unconvertible("City", 19, "1251"),
          Unconvertible("Region", 2, "1251")},
         "CompanyNam: unconvertible 21 cut 0\nContactNam: unconvertible 12 cut 0\n"
         "Address: unconvertible 18 cut 0\nCity: unconvertible 19 cut 0\nRegion: unconvertible 2 cut 0\n"},
        // A character outside the Basic Multilingual Plane (record 19 of
        // C_TEXT, 9 of C_TEXT_NC) is one "?" more than mdb-export can tell.
        {"generated/types.mdb",
         "AllTypes",
         "AllTypes.DBF",
         "VisualFoxPro",
         "",
         "cp1252",
         "C_TEXT=C_TEXT,C_TEXT_NC=C_TEXT_NC,C_MEMO=C_MEMO",
         {Unconvertible("C_TEXT", 5, "1252"), Cut("C_TEXT", 1, "characters"),
          Unconvertible("C_TEXT_NC", 5, "1252"), Unconvertible("C_MEMO", 2, "1252")},
         "C_TEXT: unconvertible 4 cut 1\nC_TEXT record 19: not readable by mdb-export\n"
         "C_TEXT_NC: unconvertible 4 cut 0\nC_TEXT_NC record 9: not readable by mdb-export\n"
         "C_MEMO: unconvertible 2 cut 0\n"},
        {"generated/types.mdb",
         "AllTypes",
         "AllTypes.DBF",
         "VisualFoxPro",
         "UTF-8",
         "utf-8",
         "C_TEXT=C_TEXT,C_TEXT_NC=C_TEXT_NC,C_MEMO=C_MEMO",
         {Cut("C_TEXT", 1, "bytes")},
         "C_TEXT: unconvertible 0 cut 1\nC_TEXT record 19: not readable by mdb-export\n"
         "C_TEXT_NC: unconvertible 0 cut 0\nC_TEXT_NC record 9: not readable by mdb-export\n"
         "C_MEMO: unconvertible 0 cut 0\n"},
        {"generated/types.mdb",
         "AllTypes",
         "AllTypes.DBF",
         "VisualFoxPro",
         "1251",
         "cp1251",
         "C_TEXT=C_TEXT,C_TEXT_NC=C_TEXT_NC,C_MEMO=C_MEMO",
         {Unconvertible("C_TEXT", 5, "1251"), Cut("C_TEXT", 1, "characters"),
          Unconvertible("C_TEXT_NC", 5, "1251"), Unconvertible("C_MEMO", 3, "1251")},
         "C_TEXT: unconvertible 4 cut 1\nC_TEXT record 19: not readable by mdb-export\n"
         "C_TEXT_NC: unconvertible 4 cut 0\nC_TEXT_NC record 9: not readable by mdb-export\n"
         "C_MEMO: unconvertible 3 cut 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Table) + " " + c.Flavour + " " + c.CodePage);
        TConvertRun r;
        std::string args = "session=" + r.Session("text.ula", TableSetSession(c.Table));
        if (*c.CodePage) args += std::string(" dbf_codepage=") + c.CodePage;
        EXPECT_EQ(r.Run(args, c.Access, c.Flavour), 0) << r.Log;
        std::vector<std::string> expected = c.Warnings;
        std::vector<std::string> got;
        for (const std::string& line : Warnings(r.Log))
            if (line.find("field C_DATE:") == std::string::npos) got.push_back(line);
        EXPECT_EQ(got, expected) << r.Log;
        EXPECT_EQ(RunShellCommand("/usr/bin/python3 '" + SourceDir() + "/tests/e2e/text_arrival.py' '" +
                                      r.Access(c.Access) + "' " + c.Table + " '" + r.Dbf() + "/" + c.DbfFile +
                                      "' " + c.Codec + " " + c.Columns,
                                  r.Root),
                  c.Checked);
        // UTF-8 has no language driver byte: a code page file names it.
        const std::string cpg =
            r.Dbf() + "/" + std::string(c.DbfFile).replace(std::string(c.DbfFile).size() - 3, 3, "CPG");
        EXPECT_EQ(std::filesystem::exists(cpg), std::string(c.Codec) == "utf-8");
        if (std::string(c.Table) == "AllTypes") {
            const std::string bytes = ReadFileBytes(r.Dbf() + "/" + c.DbfFile);
            EXPECT_NE(bytes.find(std::string(c.Codec) == "utf-8" ? "emoji \xF0\x9F\x98\x80 outside BMP"
                                                                 : "emoji ? outside BMP"),
                      std::string::npos);
        }
    }
}

// The code page of a run: dbf_codepage, else the logon's (the "CodePage" of
// the session's [TargetDB] section), else VELMORA_DBF_CODEPAGE, else
// config.ini's [DBF] CodePage, else 1252. A table keeps the code page it was
// created in: the runs start from an empty folder.
TEST(TextArrival, WhereTheCodePageComesFrom) {
    VELMORA_REQUIRE_FIXTURES();
    const struct Case {
        const char* Config;   // config.ini [DBF] CodePage
        const char* Env;      // VELMORA_DBF_CODEPAGE
        const char* Section;  // [TargetDB] CodePage; nullptr: logon from arguments
        const char* Argument; // dbf_codepage
        unsigned char Driver; // header byte 29
        const char* CodePage; // as the warning names it
    } cases[] = {
        {"", "", nullptr, "", 0x57, "1252"},          {"866", "", nullptr, "", 0x65, "866"},
        {"866", "1251", nullptr, "", 0xC9, "1251"},   {"866", "1251", "1250", "", 0xC8, "1250"},
        {"866", "1251", "", "", 0xC9, "1251"}, // an empty key names none
        {"866", "1251", "1250", "UTF-8", 0, "UTF-8"}, {"866", "1251", nullptr, "1253", 0xCB, "1253"},
    };
    const std::string access = FixturesDir() + "/access/real/testUnicodeCompV2003.mdb";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Config) + "/" + c.Env + "/" + (c.Section ? c.Section : "-") + "/" +
                     c.Argument);
        TConvertRun r;
        std::filesystem::create_directories(r.Root + "/data");
        if (*c.Config)
            WriteFileBytes(r.Root + "/data/config.ini",
                           std::string("[DBF]\r\nCodePage=") + c.Config + "\r\n");
        std::vector<std::string> lines = TableSetSession("Table");
        std::string logon =
            " 'access_database=" + access + "' dbf_database=" + r.Dbf() + " dbf_format=dBaseIV";
        if (c.Section) {
            logon.clear();
            lines =
                lines + std::vector<std::string>{"[SourceDB]",          "DBType=Access",
                                                 "Database=" + access,  "[TargetDB]",
                                                 "DBType=DBF",          "Database=" + r.Dbf(),
                                                 "DBFFormat=dfdBaseIV", std::string("CodePage=") + c.Section};
        }
        std::string args =
            "session=" + r.Session("cp.ula", lines) + logon + " logfile=" + r.Root + "/run.log";
        if (*c.Argument) args += std::string(" dbf_codepage=") + c.Argument;
        int status = -1;
        RunShellCommand("env -u DISPLAY -u VELMORA_DBF_CODEPAGE HOME=" + r.Root +
                            " VELMORA_CONFIG_HOME=" + r.Root + "/config VELMORA_APPDATA=" + r.Root +
                            "/data VELMORA_DOCUMENTS=" + r.Root + "/docs " +
                            (*c.Env ? std::string("VELMORA_DBF_CODEPAGE=") + c.Env + " " : std::string()) +
                            "'" + VelmoraExe() + "' " + args,
                        r.Root, &status);
        const std::string log = ReadFileBytes(r.Root + "/run.log");
        EXPECT_EQ(status, 0) << log;
        const std::string table = ReadFileBytes(r.Dbf() + "/Table_.DBF");
        ASSERT_GT(table.size(), 29u) << log;
        EXPECT_EQ(static_cast<unsigned char>(table[29]), c.Driver);
        EXPECT_EQ(std::filesystem::exists(r.Dbf() + "/Table_.CPG"), c.Driver == 0);
        if (std::string(c.CodePage) != "UTF-8") {
            EXPECT_NE(log.find("code page " + std::string(c.CodePage) + " cannot hold"), std::string::npos)
                << log;
        }
    }
}
