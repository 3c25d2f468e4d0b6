// Values arrive exactly, or the run says what changed: the edge values of
// every Access number and date type, converted by the program into each
// flavour and read back byte for byte; each warning counts the values that
// changed (checked value by value against an independent reading of the
// fixtures while these expectations were made).
#include "ConvertRunSupport.h"

#include "core/TextUtils.h"

#include <map>

using namespace velmora;
using namespace velmora::test;

namespace {

const char* const kFlavours[] = {"dBaseIII", "dBaseIV",      "dBaseV",  "dBaseVII",
                                 "FoxPro2",  "VisualFoxPro", "HiPerSix"};

// How a flavour stores the columns below: the number fields (N), or dBase
// VII's binary double and timestamp (O, @), or Visual FoxPro's double,
// currency and date-time (B, Y, T).
enum TStorage { stNumbers, stDBaseVII, stVisualFoxPro };

TStorage StorageOf(const std::string& flavour) {
    return flavour == "dBaseVII" ? stDBaseVII : flavour == "VisualFoxPro" ? stVisualFoxPro : stNumbers;
}

// The record's ID from its field bytes: number text, or the integer of
// dBase VII (big-endian, sign bit flipped) or Visual FoxPro (little-endian).
int IdOf(const std::string& field, TStorage storage) {
    if (storage == stNumbers) return std::stoi(Trim(field));
    unsigned long v = std::stoul(field, nullptr, 16);
    if (storage == stDBaseVII) return static_cast<int>(v ^ 0x80000000UL);
    return static_cast<int>((v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | ((v & 0xFF) << 24));
}

// Record ID -> the fields after the ID, as dbf_fields.py prints them.
std::map<int, std::vector<std::string>> ById(const std::string& printed, TStorage storage) {
    std::map<int, std::vector<std::string>> rows;
    for (size_t at = 0; at < printed.size();) {
        size_t end = printed.find('\n', at);
        std::string line = printed.substr(at, end - at);
        at = end == std::string::npos ? printed.size() : end + 1;
        std::vector<std::string> fields;
        for (size_t f = 0, bar; f <= line.size(); f = bar + 1) {
            bar = line.find('|', f);
            if (bar == std::string::npos) bar = line.size();
            fields.push_back(line.substr(f, bar - f));
        }
        int id = IdOf(fields[0], storage);
        fields.erase(fields.begin());
        rows[id] = fields;
    }
    return rows;
}

// The log's warning lines about the given fields, in order.
std::vector<std::string> Warnings(const std::string& log, const std::vector<std::string>& fields) {
    std::vector<std::string> lines;
    for (size_t at = log.find("] Warning: field "); at != std::string::npos;
         at = log.find("] Warning: field ", at + 1)) {
        std::string line = log.substr(at + 2, log.find("\r\n", at) - at - 2);
        for (const std::string& f : fields)
            if (line.rfind("Warning: field " + f + ":", 0) == 0) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TableSetSession(const std::string& table) {
    return Head("TableSetToTableSet", "TableSet", "TableSet") +
           std::vector<std::string>{
               "SourceSchema=", "ShowViews=0",      "SelectedItems=" + table,
               "DestSchema=",   "LoadType=Replace", "TableMaps=-1;" + table + ";To Be Created",
               "FieldsMaps="} +
           kTail;
}

} // namespace

// AllTypes of types.mdb and types_v2016.accdb (which adds BigInt) into each
// flavour: Currency and Decimal digit
// for digit (the smallest currency needs 21 characters: one decimal goes),
// BigInt exact, Singles and Doubles from their shortest text rounded to the
// field's decimals (the smallest Single is its exact value where a double
// holds it), rows whose integer digits do not fit fail, times of 1899-12-30
// 00:00 are written empty and counted, other times on that day keep their
// time where the field holds one.
TEST(ValueArrival, EdgeValuesOfEveryNumberAndDateTypeIntoEachFlavour) {
    VELMORA_REQUIRE_FIXTURES();
    struct Case {
        int Id;
        int Column; // C_MONEY, C_FLOAT, C_DOUBLE, C_NUMERIC, C_BIGINT, C_DATE
        const char* Numbers;
        const char* DBaseVII;     // nullptr: as in the number fields
        const char* VisualFoxPro; // nullptr: as in the number fields
    } cases[] = {
        {5, 0, "              0.0001", nullptr, "0100000000000000"},
        {7, 0, "922337203685477.5807", nullptr, "ffffffffffffff7f"},
        {8, 0, "-922337203685477.581", nullptr, "0000000000000080"},
        {6, 1, "                   0", "b6a0000000000000", "000000000000a036"},  // 1.4e-45
        {9, 1, "            3.141593", "c00921fb5a7ed197", "97d17e5afb210940"},  // 3.1415927
        {11, 1, "                   0", "bddb7cdfd9d7bdbb", "bbbdd7d9df7cdb3d"}, // 1e-10
        {5, 2, "                   0", "81a56e1fc2f8f359", "59f3f8c21f6ea501"},  // 1e-300
        {8, 2, "                 0.1", "bfb999999999999a", "9a9999999999b93f"},
        {9, 2, "  123456789.12345679", "c19d6f34547e6b75", "756b7e54346f9d41"},
        {5, 3, " 99999999999999.9999", nullptr, nullptr},
        {6, 3, "-99999999999999.9999", nullptr, nullptr},
        {3, 4, "-9223372036854775808", nullptr, nullptr},
        {4, 4, " 9223372036854775807", nullptr, nullptr},
        {7, 4, "    9007199254740993", nullptr, nullptr},
        {2, 5, "        ", "0000000000000000", "NULL"},             // 1899-12-30 00:00
        {3, 5, "        ", "0000000000000000", "NULL"},             // 1899-12-30 00:00
        {8, 5, "18991230", "42cb405efe0e4800", "abd9240090c4f302"}, // 1899-12-30 13:45:30
        {9, 5, "18991230", "42cb406017580c00", "abd9240018582605"}, // 1899-12-30 23:59:59
        {6, 5, "99991231", "42f1efae9730c180", "2cfe510018582605"}, // 9999-12-31 23:59:59
    };
    // The random rows of the two files differ: the counts of values with more
    // decimals than the fields hold were taken from the exact doubles that
    // dBase VII stores.
    const struct File {
        const char* Name;
        bool BigInt;
        int Singles, Doubles; // rounded to 6 and 8 decimals
    } files[] = {{"generated/types.mdb", false, 5, 37}, {"generated/types_v2016.accdb", true, 4, 36}};
    for (const File& file : files)
        for (const char* flavour : kFlavours) {
            SCOPED_TRACE(std::string(file.Name) + " " + flavour);
            const bool bigInt = file.BigInt;
            const TStorage storage = StorageOf(flavour);
            TConvertRun r;
            r.Run("session=" + r.Session("all.ula", TableSetSession("AllTypes")), file.Name, flavour);
            // Rows whose Single or Double needs more than 20 characters fail in
            // the flavours that keep them in number fields; dBase VII's integers
            // cannot hold -2147483648.
            const char* counts =
                storage == stNumbers    ? "] 47 records    Elapsed: 00:00:00.  3 rows can not convert.\r\n"
                : storage == stDBaseVII ? "] 49 records    Elapsed: 00:00:00.  1 rows can not convert.\r\n"
                                        : "] 50 records    Elapsed: 00:00:00\r\n";
            EXPECT_NE(r.Log.find(counts), std::string::npos) << r.Log;
            auto rows = ById(r.Fields("AllTypes.DBF", std::string("ID,C_MONEY,C_FLOAT,C_DOUBLE,C_NUMERIC,") +
                                                          (bigInt ? "C_BIGINT," : "") + "C_DATE"),
                             storage);
            for (int id : {3, 4, 7})
                EXPECT_EQ(rows.count(id),
                          storage == stVisualFoxPro || (storage == stDBaseVII && id != 3) ? 1u : 0u)
                    << id;
            for (const Case& c : cases) {
                if (!rows.count(c.Id) || (c.Column == 4 && !bigInt)) continue;
                const int column = c.Column == 5 && !bigInt ? 4 : c.Column;
                const char* want = storage == stDBaseVII       ? c.DBaseVII
                                   : storage == stVisualFoxPro ? c.VisualFoxPro
                                                               : nullptr;
                if (!want) want = c.Numbers;
                EXPECT_EQ(rows[c.Id][static_cast<size_t>(column)], want)
                    << "ID " << c.Id << " column " << c.Column;
            }
            std::vector<std::string> expected;
            if (storage != stVisualFoxPro)
                expected.push_back(
                    "Warning: field C_MONEY: 1 values were rounded to 4 decimals, 1 of them to "
                    "fewer to fit 20 characters");
            if (storage == stNumbers) {
                expected.push_back("Warning: field C_FLOAT: " + std::to_string(file.Singles) +
                                   " values were rounded to 6 decimals");
                expected.push_back("Warning: field C_DOUBLE: " + std::to_string(file.Doubles) +
                                   " values were rounded to 8 decimals");
                expected.push_back(
                    "Warning: field C_DATE: 38 values lost their time of day (the field holds dates only)");
            }
            expected.push_back(std::string("Warning: field C_DATE: ") +
                               (storage == stVisualFoxPro ? "2" : "1") +
                               " values of 1899-12-30 00:00 were written empty");
            EXPECT_EQ(Warnings(r.Log, {"C_MONEY", "C_FLOAT", "C_DOUBLE", "C_NUMERIC", "C_BIGINT", "C_DATE"}),
                      expected)
                << r.Log;
            // The warnings of an item come after its From and To lines.
            EXPECT_LT(r.Log.find("] To Table: AllTypes\r\n"), r.Log.find("] Warning: field ")) << r.Log;
        }
}

// Currency and Decimal extremes, BigInt and CCur of a 16-digit text reach
// number fields of every flavour digit for digit.
TEST(ValueArrival, ExactNumbersInNumberFieldsOfEachFlavour) {
    VELMORA_REQUIRE_FIXTURES();
    const std::string expected =
        "           1234.5678|                 1.5|-9223372036854775808|   123456789012.3456\n"
        "          -1234.5678|                -1.5| 9223372036854775807|   123456789012.3456\n"
        "              0.0001| 99999999999999.9999|                  -1|   123456789012.3456\n"
        "             -0.0001|-99999999999999.9999|                   0|   123456789012.3456\n"
        "922337203685477.5807|              0.0001|    9007199254740993|   123456789012.3456\n"
        "-922337203685477.581|             -0.0001|          4294967296|   123456789012.3456\n"
        "                 0.1|          12345.6789|         -4294967297|   123456789012.3456\n";
    for (const char* flavour : kFlavours) {
        SCOPED_TRACE(flavour);
        TConvertRun r;
        r.CreateTables(
            "CREATE TABLE EXACT (M NUMERIC(20,4), D NUMERIC(20,4), B NUMERIC(20,0), C NUMERIC(20,4));",
            "generated/types_v2016.accdb", flavour);
        std::string s = r.Session(
            "exact.ulq", Head("QueryToTable", "Query", "Table") +
                             std::vector<std::string>{
                                 "Columns=",
                                 "Sql=select C_MONEY, C_NUMERIC, C_BIGINT, CCur('123456789012.3456') "
                                 "from AllTypes where ID between 3 and 9 order by ID;",
                                 "DestSchema=", "DestTable=EXACT", "LoadType=1",
                                 "SaveToSqlFile=", "SqlToSqlEncoding=", "DestFields=M;;;|D;;;|B;;;|C;;;"} +
                             kTail);
        EXPECT_EQ(r.Run("session=" + s, "generated/types_v2016.accdb", flavour), 0) << r.Log;
        EXPECT_EQ(r.Fields("EXACT.DBF", "M,D,B,C"), expected);
        EXPECT_EQ(
            Warnings(r.Log, {"M", "D", "B", "C"}),
            (std::vector<std::string>{"Warning: field M: 1 values were rounded to 4 decimals, 1 of them to "
                                      "fewer to fit 20 characters"}));
    }
}

// Calculated columns are typed from their result type: the decimal results,
// whose scale the file leaves open, get 8 decimals; fractions beyond them are
// rounded and counted.
TEST(ValueArrival, CalculatedColumnsAreTypedFromTheirResult) {
    VELMORA_REQUIRE_FIXTURES();
    for (const char* flavour : kFlavours) {
        SCOPED_TRACE(flavour);
        const TStorage storage = StorageOf(flavour);
        TConvertRun r;
        EXPECT_EQ(r.Run("session=" + r.Session("calc.ula", TableSetSession("Table1")),
                        "real/calcFieldTestV2010.accdb", flavour),
                  0)
            << r.Log;
        // dBase VII keeps long field names; the others cut them to 10 characters.
        const bool longNames = storage == stDBaseVII;
        const std::string weekly = longNames ? "WeeklySalary" : "WeeklySala";
        const std::string decimal = longNames ? "DecimalTest" : "DecimalTes";
        EXPECT_EQ(r.Fields("Table1.DBF", weekly + "," + decimal + ",BigNumTest"),
                  "      19230.76923077|              50.325| 56505085819.4247913\n"
                  "         -0.01923077|            -36.2222|         -0.07847345\n"
                  "                   0|              0.0123|                   0\n"
                  "          1.92307692| 102030405060.654321|          0.00000028\n");
        std::vector<std::string> expected = {"Warning: field " + weekly +
                                             ": 3 values were rounded to 8 decimals"};
        // A Single result goes to the binary double of dBase VII and Visual FoxPro.
        if (storage == stNumbers)
            expected.push_back("Warning: field FloatTest: 2 values were rounded to 6 decimals");
        expected.push_back("Warning: field BigNumTest: 3 values were rounded to 8 decimals");
        EXPECT_EQ(Warnings(r.Log, {weekly, decimal, "FloatTest", "BigNumTest"}), expected) << r.Log;
    }
}

// Doubles into fields with fewer decimals than they carry: Visual FoxPro
// currency (four) and a number field without decimals, each rounded half
// away from zero and counted; a value beyond the currency range fails its row.
TEST(ValueArrival, DoublesIntoCurrencyAndWholeNumberFields) {
    VELMORA_REQUIRE_FIXTURES();
    TConvertRun r;
    r.CreateTables("CREATE TABLE T (A CURRENCY, B NUMERIC(10,0));", "generated/types_v2016.accdb",
                   "VisualFoxPro");
    std::string s = r.Session(
        "doubles.ulq",
        Head("QueryToTable", "Query", "Table") +
            std::vector<std::string>{"Columns=",
                                     "Sql=select C_DOUBLE, C_DOUBLE from AllTypes where ID between 8 "
                                     "and 12 order by ID;",
                                     "DestSchema=", "DestTable=T", "LoadType=1",
                                     "SaveToSqlFile=", "SqlToSqlEncoding=", "DestFields=A;;;|B;;;"} +
            kTail);
    EXPECT_EQ(r.Run("session=" + s, "generated/types_v2016.accdb", "VisualFoxPro"), 1) << r.Log;
    EXPECT_EQ(r.Fields("T.DBF", "A,B"), "e803000000000000|         0\n"   // 0.1
                                        "2309fb711f010000| 123456789\n"   // 123456789.12345679
                                        "78ecffffffffffff|        -1\n"   // -0.5
                                        "0000000000000000|         0\n"); // 2.2250738585072014e-308
    EXPECT_NE(r.Log.find("] 4 records    Elapsed: 00:00:00.  1 rows can not convert.\r\n"), std::string::npos)
        << r.Log;
    EXPECT_EQ(Warnings(r.Log, {"A", "B"}),
              (std::vector<std::string>{"Warning: field A: 2 values were rounded to 4 decimals",
                                        "Warning: field B: 4 values were rounded to 0 decimals"}));
}
