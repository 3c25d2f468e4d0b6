// Sessions against live databases: the nwind.mdb fixture as the source and a
// fresh DBF folder as the destination, run through the engine's executor.
#include "app/DBConvertObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/access/AccessClassInit.h"
#include "db/DBClassInit.h"
#include "db/DBDictionary.h"
#include "dbf/sql/DBFClassInit.h"
#include "engine/EngineClassInit.h"
#include "engine/Outputer.h"
#include "parse/ParseClassInit.h"
#include "platform/TextFile.h"
#include "session/ConvertSession.h"
#include "session/ItemMapColumnOptions.h"
#include "session/SessionClassInit.h"
#include "session/SessionTestSupport.h"
#include "session/TableSourceOptions.h"

#include <filesystem>

// Registers the parser, the Access and DBF providers with their database classes, the engine and
// the session classes, so that the factories and sessions these tests build by name can be
// created.
extern "C" void VelmoraTestRegisterClasses() {
    velmora::RegisterParseClasses();
    velmora::RegisterAccessProvider();
    velmora::RegisterDBFProvider();
    velmora::UAccessDBClassInit();
    velmora::UDBFDBClassInit();
    velmora::RegisterEngineClasses();
    velmora::USessionClassInit();
}

using namespace velmora;
using test::ErrorOf;

namespace {

// Each test gets the nwind.mdb fixture open as the Access source and a DBF folder under the test's
// directory, in VisualFoxPro format, as the destination. Both factories and their convert
// factories are published in AppGlobals, where loaded sessions and the executor pick them up.
struct TLiveSessions : test::TSessionTest {
    // The fixture owns both factories, and AppGlobals and the convert factories only receive raw
    // pointers to them, which is why TearDown clears the globals.
    std::unique_ptr<TDBObjectFactory> Source, Dest;
    TDBConvertObjectFactory SourceConvert, DestConvert;
    // Dir belongs to the base fixture, whose members are built before this initializer runs, so
    // the path is already complete here.
    std::string Folder = Dir + "/dbf";

    void SetUp() override {
        test::TSessionTest::SetUp();
        // The skip comes before any connection is attempted, so a machine without the fixtures
        // reports a skip rather than a failure.
        if (test::FixturesDir().empty()) GTEST_SKIP() << "fixtures folder not found (set VELMORA_FIXTURES)";
        Source = std::make_unique<TDBObjectFactory>("Access");
        Source->GetConnection()->SetDatabase(test::FixturesDir() + "/access/real/nwind.mdb");
        Source->GetConnection()->Connect();
        std::filesystem::create_directories(Folder);
        Dest = std::make_unique<TDBObjectFactory>("Dbf");
        Dest->GetConnection()->SetDatabase(Folder);
        Dest->GetConnection()->SpecificOptions().SetValue("DBFFormat", "VisualFoxPro");
        Dest->GetConnection()->Connect();
        SourceConvert.SetConnectionSource(Source.get());
        DestConvert.SetConnectionSource(Dest.get());
        TAppGlobals& g = AppGlobals();
        g.SourceDBObjectFactory = Source.get();
        g.DestDBObjectFactory = Dest.get();
        g.SourceConvertObjectFactory = &SourceConvert;
        g.DestConvertObjectFactory = &DestConvert;
    }
    void TearDown() override {
        TAppGlobals& g = AppGlobals();
        // The globals are cleared before the base teardown, so none of them keeps pointing at
        // Source or Dest once the fixture is destroyed.
        g.SourceDBObjectFactory = g.DestDBObjectFactory = nullptr;
        g.SourceConvertObjectFactory = g.DestConvertObjectFactory = nullptr;
        test::TSessionTest::TearDown();
    }
    // Runs a statement with no result set, such as create table, against the destination folder.
    void Dbf(const std::string& sql) {
        TDacQuery q(Dest->GetConnection());
        q.SetSQL(sql);
        q.Execute();
    }
    // Collects the first field of every row as text. Trim removes the blanks a fixed-width char
    // column carries, so "Sales Representative" read from a char(30) column compares equal to the
    // plain string.
    std::vector<std::string> Column(const std::string& sql) {
        TDacQuery q(Dest->GetConnection());
        q.SetSQL(sql);
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next())
            out.push_back(Trim(q.Fields(0).AsString()));
        return out;
    }
    // Loads and runs the session file; returns the run's log.
    std::string Run(const std::string& file, bool expectSuccess = true) {
        // Loads the file through the base fixture's Factory and runs it with a fresh executor and
        // log outputer. It checks the overall result against expectSuccess and returns the log
        // text for content checks.
        auto session = Factory->LoadSession<TConvertSession>(file);
        TLogConvertOutputer out;
        out.LogFile = Dir + "/run.log";
        // Several runs in one test share run.log, so deleting it first makes the returned text
        // this run's only.
        std::filesystem::remove(out.LogFile);
        TConvertSessionExecutor executor;
        executor.SetSession(session.get());
        executor.SetOutputer(&out);
        EXPECT_EQ(executor.Execute(), expectSuccess);
        return ReadTextFileUtf8(out.LogFile);
    }
};

} // namespace

// Refresh reads the Orders structure and a sample: 14 columns, the first named OrderID, and 10
// rows of 14 values each. It also leaves a fetch row count of at least one on the reader.
TEST_F(TLiveSessions, RefreshLearnsColumnsAndTenRows) {
    auto s = Factory->NewSession<TConvertSession>(TConvertTypeInfo::FromConvertType("TableToTable"));
    auto& src = dynamic_cast<TTableSourceOptions&>(s->SourceOptions());
    src.TableOptions().TableName = "Orders";
    src.Refresh();
    EXPECT_EQ(src.OriginCount(), 14);
    EXPECT_EQ(src.OriginColumns()[0], "OrderID");
    ASSERT_EQ(src.SampleRows().size(), 10u);
    EXPECT_EQ(src.SampleRows()[0].size(), 14u);
    EXPECT_GE(src.Reader()->GetFetchRows(), 1);

    // Selections are zero-based, so 0 and 3 pick the first and fourth columns, OrderID and
    // OrderDate. PrepareConvert builds the bracket-quoted select from them, and the table
    // structure holds only those two.
    src.SetSelectedColumns({0, 3});
    src.PrepareConvert();
    EXPECT_EQ(src.Reader()->Sql, "select [OrderID],[OrderDate] from [Orders]");
    EXPECT_EQ(src.DataReader(), src.Reader()); // the reader yields the selection itself
    EXPECT_EQ(src.TableStruct().Columns, (TStringList{"OrderID", "OrderDate"}));
    EXPECT_EQ(src.GetSourceName(), "DB: " + test::FixturesDir() + "/access/real/nwind.mdb, Table: Orders");

    // With a table the database lacks, PrepareConvert raises; ErrorOf yields "(no error)" only
    // when nothing was thrown.
    src.TableOptions().TableName = "No Such Table";
    EXPECT_NE(ErrorOf([&] { src.PrepareConvert(); }), "(no error)");
}

// The worked example, run into an existing table.
TEST_F(TLiveSessions, CustomersIntoAnExistingTable) {
    // The destination table exists before the run. LoadType=0 is Append for this kind of session,
    // so the rows are added to it.
    Dbf("create table CUSTOMERS (CUSTID char(10), COMPANY char(40), CONTACT char(30))");
    // Columns=1|2|4 is one-based and picks CustomerID, CompanyName and ContactTitle, the same
    // columns SelectedFields names, so the positions stand without a notice. The three land in
    // CUSTID, COMPANY and CONTACT in that order.
    std::string file = Write("Customers.uld", "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\n"
                                              "DestType=Table\r\nColumns=1|2|4\r\nSourceTable=Customers\r\n"
                                              "SelectedFields=CustomerID,CompanyName,ContactTitle\r\n"
                                              "DestTable=CUSTOMERS\r\nLoadType=0\r\n"
                                              "DestFields=CUSTID;char(10);;NULL|COMPANY;char(40);;NULL|"
                                              "CONTACT;char(30);;NULL\r\n");
    std::string log = Run(file);
    // All 91 rows of Customers are converted.
    EXPECT_TRUE(ContainsText(log, "Total Convert Records: 91")) << log;
    EXPECT_EQ(Column("select CONTACT from CUSTOMERS where CUSTID = 'ALFKI'"),
              std::vector<std::string>{"Sales Representative"});
}

// "Columns" selects by position; the saved names are followed only when all
// of them are columns of the table and point elsewhere (the table's columns
// were reordered since), and a line says so. A name that is not there never
// fails the session.
TEST_F(TLiveSessions, ColumnsByPositionNamesWhenReordered) {
    // Shippers holds ShipperID, CompanyName and Phone in that order, as the expected rows show.
    // Each case reruns into SHIP with LoadType=1, Replace, so the first row always comes from that
    // case alone.
    Dbf("create table SHIP (NAME char(40), PHONE char(24))");
    const std::string followed = "Columns of Shippers follow their saved names (";
    struct TCase {
        const char* Columns;
        const char* Names;
        const char* FirstRow; // NAME/PHONE of the first shipper
        std::string Notice;   // "" = none
    } cases[] = {
        {"1|2", "CompanyName,phone", "Speedy Express/(503) 555-9831",
         followed + "CompanyName, phone) rather than \"Columns=1|2\": the table's columns were reordered "
                    "since the session was saved."},
        {"1|2", "CompanyName,Fax", "1/Speedy Express", ""},
        {"1|2", "CompanyName,\"Company Name\"", "1/Speedy Express", ""},
        {"2|3", "CompanyName,Phone", "Speedy Express/(503) 555-9831", ""},
        {"2|3", "Phone", "Speedy Express/(503) 555-9831", ""}, // another number of names
        {"5|6", "CompanyName,Phone", "Speedy Express/(503) 555-9831", followed + "CompanyName, Phone)"},
        {"", "Phone,CompanyName", "(503) 555-9831/Speedy Express",
         "Columns of Shippers are selected by their saved names (Phone, CompanyName): the session has no "
         "\"Columns\"."},
    };
    // In the first case, 1|2 would give ShipperID and CompanyName, but both saved names exist
    // elsewhere, at 2|3, so the names win and the notice is logged; "phone" matches regardless of
    // case. Fax, a quoted name that is no column, a different count of names, or names that agree
    // with the positions all keep the positions silently. Because 5|6 lies beyond the three
    // columns, the names are followed, and an empty Columns selects by the names alone.
    for (const TCase& c : cases) {
        // Tags each failure with the case's Columns and names, since one test runs every case.
        SCOPED_TRACE(std::string(c.Columns) + " " + c.Names);
        std::string file =
            Write("ship.uld", std::string("[Load]\r\nConvertType=TableToTable\r\nColumns=") + c.Columns +
                                  "\r\nSourceTable=Shippers\r\nSelectedFields=" + c.Names +
                                  "\r\nDestTable=SHIP\r\nLoadType=1\r\n"
                                  "DestFields=NAME;;;|PHONE;;;\r\n");
        std::string log = Run(file);
        // Joining the trimmed fields with '/' gives one string per row, so a swapped or shifted
        // selection shows at once.
        EXPECT_EQ(Column("select trim(NAME) || '/' || trim(PHONE) from SHIP").at(0), c.FirstRow) << log;
        // The notice line must appear exactly when the case expects one.
        EXPECT_EQ(ContainsText(log, "Columns of Shippers"), !c.Notice.empty()) << log;
        if (!c.Notice.empty()) {
            EXPECT_TRUE(ContainsText(log, c.Notice)) << log;
        }
    }
}

// A table-set session creates its tables on the first run; the next run finds
// them (under the names the creator gave) without field maps in the file.
TEST_F(TLiveSessions, TableSetCreatesOnceAndRunsAgain) {
    // TableMaps rows flagged -1 are selected, and "To Be Created" has the run create their
    // destination tables; LoadType=Replace empties those tables on every run.
    std::string file =
        Write("all.ula", "[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\n"
                         "DestType=TableSet\r\nSelectedItems=Shippers,\"Order Details\"\r\n"
                         "LoadType=Replace\r\n"
                         "TableMaps=-1;Shippers;To Be Created|-1;Order Details;To Be Created\r\n");
    // Two runs share the same file. The first creates the tables and the second finds them; with
    // Replace, Shippers still counts 3 rows after the second run, not 6.
    for (int run = 0; run < 2; ++run) {
        std::string log = Run(file);
        EXPECT_TRUE(ContainsText(log, "Succeeded 2 tables")) << log;
        EXPECT_EQ(Column("select count(*) from Shippers"), std::vector<std::string>{"3"}) << run;
    }
    // Exactly two tables in the folder shows that the second run reused the created tables instead
    // of adding more.
    auto tables = Dest->DictionaryAs<TDBDictionary>()->GetTables("");
    EXPECT_EQ(tables.size(), 2u);
}

// A chosen table the database does not have fails its item, naming it; the others run.
TEST_F(TLiveSessions, MissingChosenTableFailsOnlyItsItem) {
    // Nope is not in nwind.mdb, so the run as a whole reports failure. Both Shippers items still
    // append their 3 rows each into PEOPLE, giving 6, because LoadType=0 is Append here.
    Dbf("create table PEOPLE (ID integer, NAME char(40))");
    std::string file = Write(
        "people.uls", "[Load]\r\nConvertType=TableSetToTable\r\nSelectedItems=Shippers,Nope,Shippers\r\n"
                      "Columns=1|2\r\nDestTable=PEOPLE\r\nLoadType=0\r\nDestFields=ID;;;|NAME;;;\r\n");
    std::string log = Run(file, false);
    EXPECT_TRUE(
        ContainsText(log, "The table \"Nope\" that the session selects is not in the source database."))
        << log;
    EXPECT_TRUE(ContainsText(log, "Succeeded 2 tables")) << log;
    EXPECT_EQ(Column("select count(*) from PEOPLE"), std::vector<std::string>{"6"});
}
