/*
 * Exercises TDBObjectFactory and TDBConvertObjectFactory against small classes registered in
 * TRttiUtil under the qualified names the factories ask for. Each of those classes appends to one
 * shared event list when it is built and destroyed. SetUp clears that list, so a test can read
 * back when objects were made and in what order they were freed. TearDown unregisters the four
 * names again, so the registrations last only for one test. The convert tests also check the
 * fetch-row clamp and which reader and writer class a connection's type selects.
 */
#include "app/DBConvertObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/LogonAccess.h"
#include "dac/DacConnection.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A function-local static, so every registered class and every test writes to the same list. SetUp
// must clear it for a test's expectations to start from empty.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Small stand-ins for the database layer's classes.
struct TTestLogon : TObject, ILogonAccess {
    // Builds its own connection from the item type it is given, so a factory for "Dbf" yields a
    // connection whose provider name the first test reads as "DBF".
    explicit TTestLogon(const TClassArgs& a) : Connection(TDBObjectFactory::NewConnection(a.ItemType)) {
        Events().push_back("logon " + a.ItemType);
    }
    ~TTestLogon() override { Events().push_back("~logon"); }
    TDacConnection* GetConnection() const override { return Connection.get(); }
    TObject* GetLogonOption() const override { return nullptr; }
    std::unique_ptr<TDacConnection> Connection;
};
struct TTestDictionary : TObject {
    // Takes its connection from Subject; dynamic_cast leaves it null when Subject is not a
    // TDacConnection, and the first test checks it is the factory's own connection.
    explicit TTestDictionary(const TClassArgs& a) : Connection(dynamic_cast<TDacConnection*>(a.Subject)) {
        Events().push_back("dictionary");
    }
    ~TTestDictionary() override { Events().push_back("~dictionary"); }
    TDacConnection* Connection;
};
struct TTestExecutor : TObject {
    explicit TTestExecutor(const TClassArgs&) { Events().push_back("executor"); }
    ~TTestExecutor() override { Events().push_back("~executor"); }
};
struct TTestReader : TObject {
    void SetConnection(TDacConnection* c) { Connection = c; }
    void SetFetchRows(int n) { FetchRows = n; }
    TDacConnection* Connection = nullptr;
    int FetchRows = 0;
};

struct TDBFactory : testing::Test {
    void SetUp() override {
        Events().clear();
        TRttiUtil::RegisterType<TTestLogon>("UDBLogon.TDBLogon");
        TRttiUtil::RegisterType<TTestDictionary>("UDBFDBDictionary.TDBFDBDictionary");
        TRttiUtil::RegisterType<TTestExecutor>("UDacSqlExecutor.TDacSqlExecutor");
        TRttiUtil::RegisterType<TTestReader>("UDacDBReader.TDacDBReader");
    }
    void TearDown() override {
        for (const char* n : {"UDBLogon.TDBLogon", "UDBFDBDictionary.TDBFDBDictionary",
                              "UDacSqlExecutor.TDacSqlExecutor", "UDacDBReader.TDacDBReader"})
            TRttiUtil::Unregister(n);
    }
};

} // namespace

// The expected events show that asking for the dictionary makes the logon first, then the
// dictionary, then the executor. When the factory's scope ends, they are freed in reverse.
TEST_F(TDBFactory, OwnsLogonDictionaryAndExecutorAndFreesThemInReverse) {
    {
        TDBObjectFactory f("Dbf");
        EXPECT_EQ(f.GetDBType(), "Dbf");
        EXPECT_TRUE(Events().empty()); // nothing is made before it is needed
        auto* dict = f.DictionaryAs<TTestDictionary>();
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(dict->Connection, f.GetConnection());
        EXPECT_EQ(f.GetConnection()->ProviderName(), "DBF");
        EXPECT_FALSE(f.GetConnection()->LoginPrompt());
        f.GetSqlExecutor();
        EXPECT_FALSE(f.IsConnected());
    }
    EXPECT_EQ(Events(), (std::vector<std::string>{"logon Dbf", "dictionary", "executor", "~executor",
                                                  "~dictionary", "~logon"}));
}

TEST_F(TDBFactory, RolesResolveByCanonicalType) {
    // No Access dictionary is registered here: the failure names the class.
    TDBObjectFactory access("Access");
    try {
        access.GetDictionary();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can not find class type: UAccessDBDictionary.TAccessDBDictionary");
    }
    try {
        // "my dbf folder" reduces to DBF, so the table creator asked for is the DBF one; like the
        // Access dictionary, it is not registered in this fixture.
        TDBObjectFactory::NewTableCreator("my dbf folder");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can not find class type: UDBFTableCreator.TDBFTableCreator");
    }
    EXPECT_EQ(TDBObjectFactory::NewConnection("PostgreSQL 15")->ProviderName(), "PostgreSQL");
}

TEST_F(TDBFactory, ConvertFactoryChoosesReaderAndWriterAndClampsFetchRows) {
    // Settings below 1 or above 65535 become 50: 0, -1, 65536 and 70000 all give 50, while 1, 500
    // and 65535 pass through unchanged.
    struct {
        int Setting;
        int Rows;
    } clamp[] = {{0, 50}, {-1, 50}, {70000, 50}, {65536, 50}, {65535, 65535}, {1, 1}, {500, 500}};
    for (const auto& c : clamp)
        EXPECT_EQ(TDBConvertObjectFactory::FetchRowsFor(c.Setting), c.Rows) << c.Setting;

    TDBObjectFactory dbf("Dbf");
    TDBConvertObjectFactory cf;
    cf.SetConnectionSource(&dbf);
    // The convert factory reports the canonical "DBF" although the source factory was made with
    // "Dbf"; DBF picks its own writer class but the shared reader class.
    EXPECT_EQ(cf.GetDBType(), "DBF");
    EXPECT_EQ(cf.WriterClassName(), "UDBFWriter.TDBFWriter");
    EXPECT_EQ(cf.ReaderClassName(), "UDacDBReader.TDacDBReader");
    auto reader = cf.NewReader<TTestReader>(70000);
    EXPECT_EQ(reader->Connection, dbf.GetConnection());
    EXPECT_EQ(reader->FetchRows, 50);

    // SetConnection replaces the connection each time: Firebird gets the shared writer, then DB2
    // gets its own reader class.
    auto other = TDBObjectFactory::NewConnection("Firebird");
    TDBConvertObjectFactory ff;
    ff.SetConnection(other.get());
    EXPECT_EQ(ff.WriterClassName(), "UDacDBWriter.TDacDBWriter");
    auto db2 = TDBObjectFactory::NewConnection("DB2");
    ff.SetConnection(db2.get());
    EXPECT_EQ(ff.ReaderClassName(), "UDB2Reader.TDB2Reader");
    try {
        TDBConvertObjectFactory::NewDateFormatParser("Dbf");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can not find class type: UDBFDateFormatParser.TDBFDateFormatParser");
    }
}
