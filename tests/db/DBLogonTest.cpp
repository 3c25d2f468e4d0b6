/*
 * Tests how TDBLogon picks a provider class from a database type name and logs on from
 * command-line style parameters and from a session ini section. It also covers the failure texts,
 * and how TDBFacade and TDacSqlExecutor use the logged-on connection. The tests read
 * test::LastConnectParams to see the password and specific options the logon passed down.
 */
#include "db/DBLogon.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "db/AccessDBLogonOption.h"
#include "db/DBClassInit.h"
#include "db/DBFDBLogonOption.h"
#include "db/DBFacade.h"
#include "db/DacSqlExecutor.h"
#include "db/PasswordCipher.h"
#include "db/TestProviders.h"
#include "platform/Exception.h"
#include "session/MyIniFile.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace velmora;

// Registers the Access and DBF logon classes and the fake providers that the tests below create by
// name.
extern "C" void VelmoraTestRegisterClasses() {
    UAccessDBClassInit();
    UDBFDBClassInit();
    test::RegisterFakeProviders();
}

namespace {

// Returns the message of the first std::exception thrown, or "(no error)" when nothing throws, so
// a missing error shows up as a plain string mismatch.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(DBLogon, ConstructionMakesProviderConnectionAndOption) {
    TClassArgs args;
    args.ItemType = "Access";
    auto logon = TRttiUtil::CreateAs<TDBLogon>("UDBLogon.TDBLogon", args);
    EXPECT_EQ(logon->GetConnection()->ProviderName(), "Access");
    EXPECT_FALSE(logon->GetConnection()->LoginPrompt());
    EXPECT_NE(dynamic_cast<TAccessDBLogonOption*>(logon->GetLogonOption()), nullptr);
    EXPECT_EQ(logon->Provider()->GetProviderName(), "Access");
    EXPECT_TRUE(TDacProviders::IsRegistered("Access"));

    TDBLogon dbf("Dbf");
    EXPECT_EQ(dbf.GetConnection()->ProviderName(), "DBF");
    EXPECT_NE(dynamic_cast<TDBFDBLogonOption*>(dbf.LogonOption()), nullptr);

    // The class name is "<Type>DacProvider.T<Type>DacProvider": "Dbf" maps to DBF, "PostgreSQL 9"
    // to PostgreSQL and "Microsoft SQL Server" to SQLServer.
    EXPECT_EQ(TDBLogon::ProviderClassName("Access"), "AccessDacProvider.TAccessDacProvider");
    EXPECT_EQ(TDBLogon::ProviderClassName("Dbf"), "DBFDacProvider.TDBFDacProvider");
    EXPECT_EQ(TDBLogon::ProviderClassName("PostgreSQL 9"), "PostgreSQLDacProvider.TPostgreSQLDacProvider");
    EXPECT_EQ(TDBLogon::ProviderClassName("Microsoft SQL Server"),
              "SQLServerDacProvider.TSQLServerDacProvider");
    // A type with no registered provider class fails in the constructor with the class name it
    // looked for.
    EXPECT_EQ(ErrorOf([] { TDBLogon("Oracle"); }),
              "Can not find class type: OracleDacProvider.TOracleDacProvider");

    // A provider class that is no provider.
    TRttiUtil::RegisterType<TAccessDBLogonOption>("MySQLDacProvider.TMySQLDacProvider");
    EXPECT_EQ(ErrorOf([] { TDBLogon("mysql"); }),
              "Cast Error: TObject to TDacProvider, Real type: TAccessDBLogonOption");
}

TEST(DBLogon, LogonFromParamsAndIni) {
    std::string dir = test::MakeTempDir();
    test::WriteFileBytes(dir + "/a.accdb", "x");

    TDBLogon access("Access");
    EXPECT_TRUE(
        access.LogonFromParams({"database=" + dir + "/a.accdb", "password=pw", "access_unicode=True"}));
    EXPECT_TRUE(access.GetConnection()->Connected());
    EXPECT_EQ(test::LastConnectParams().Password, "pw");
    EXPECT_EQ(test::LastConnectParams().SpecificOptions.Values("DriverVersion"), "dvAccdb");
    EXPECT_EQ(test::LastConnectParams().SpecificOptions.Values("UseUnicode"), "true");
    EXPECT_EQ(access.GetConnectionName(), dir + "/a.accdb");

    // The message is "Can not via cmd login database <path>." followed by the provider's error,
    // and the connection is left closed.
    EXPECT_EQ(ErrorOf([&] { access.LogonFromParams({"access_database=/no/such.mdb"}); }),
              "Can not via cmd login database /no/such.mdb. Cannot open \"/no/such.mdb\"");
    EXPECT_FALSE(access.GetConnection()->Connected());

    std::string session = dir + "/s.uld";
    // The password is stored encrypted with PasswordEncrypted=1, so the logon must decrypt it back
    // to secret123. The DBF side adds Direct=True and dfdBaseVII on its own.
    test::WriteFileBytes(session, "[Load]\r\nConvertType=TableToTable\r\n[TargetDB]\r\nDatabase=" + dir +
                                      "\r\nPassword=" + EncryptPassword("secret123") +
                                      "\r\nPasswordEncrypted=1\r\nUseUnicode=1\r\nUsername=u\r\n"
                                      "[SourceDB]\r\nDatabase=" +
                                      dir + "/none\r\n");
    TMyIniFile ini(session);
    TDBLogon dbf("Dbf");
    EXPECT_TRUE(dbf.LogonFromIni(ini, "TargetDB"));
    EXPECT_EQ(test::LastConnectParams().Password, "secret123");
    EXPECT_EQ(test::LastConnectParams().SpecificOptions.Values("DBFFormat"), "dfdBaseVII");
    EXPECT_EQ(test::LastConnectParams().SpecificOptions.Values("Direct"), "True");
    EXPECT_EQ(test::LastConnectParams().SpecificOptions.Values("UseUnicode"), "True");
    // With a user name present, the connection name reads "user@database".
    EXPECT_EQ(dbf.GetConnectionName(), "u@" + dir);

    TDBFacade facade;
    // Adapts the logged-on DBF side to IDBSide, so the facade reads its state through the logon's
    // connection.
    struct Factory : IDBSide {
        explicit Factory(TDBLogon* l) : logon(l) {}
        TDBLogon* logon;
        std::string GetDBType() const override { return "Dbf"; }
        TDacConnection* GetConnection() override { return logon->GetConnection(); }
        TObject* GetLogon() override { return logon; }
        TObject* GetDictionary() override { return nullptr; }
        TObject* GetSqlExecutor() override { return nullptr; }
    } factory(&dbf);
    facade.SetFactory(&factory);
    EXPECT_TRUE(facade.IsConnected());
    EXPECT_EQ(facade.GetDisplayText(), "u@" + dir);
    EXPECT_TRUE(facade.Logoff());
    EXPECT_FALSE(facade.IsConnected());

    // EnsureConnected opens a closed connection with the settings it had.
    EXPECT_TRUE(dbf.EnsureConnected());
    EXPECT_TRUE(dbf.GetConnection()->Connected());

    TDBLogon access2("Access");
    // The ini form prefixes "Can not via ini login database" in the same way as the command form.
    EXPECT_EQ(ErrorOf([&] { access2.LogonFromIni(ini, "SourceDB"); }),
              "Can not via ini login database " + dir + "/none. Cannot open \"" + dir + "/none\"");
    // After a failed logon, EnsureConnected answers false instead of throwing.
    EXPECT_FALSE(access2.EnsureConnected());
}

TEST(DacSqlExecutor, RunsScriptsAndStopsAtTheFirstFailure) {
    std::string dir = test::MakeTempDir();
    TDBLogon dbf("Dbf");
    ASSERT_TRUE(dbf.LogonFromParams({"dbf_database=" + dir}));
    TClassArgs args;
    args.Subject = dbf.GetConnection();
    auto exec = TRttiUtil::CreateAs<TSqlExecutor>("UDacSqlExecutor.TDacSqlExecutor", args);
    // The script is split into separate statements, so this runs a create and two inserts.
    EXPECT_TRUE(exec->Execute("create table t(a int);\ninsert into t values (1);\ninsert into t values (2)"));
    std::string error = ErrorOf([&] {
        // The second statement fails, and the executor throws with an error that names the missing
        // table.
        exec->Execute("insert into t values (3); insert into nosuch values (1); "
                      "insert into t values (4);");
    });
    EXPECT_NE(error.find("nosuch"), std::string::npos) << error;

    TDacQuery q(dbf.GetConnection());
    q.SetSQL("select count(*) from t");
    q.Execute();
    // Rows 1, 2 and 3 were inserted and 4 was not, which gives 3.
    EXPECT_EQ(q.Fields(0).AsInteger(), 3); // the statement after the failure did not run

    TDacSqlExecutor unconnected;
    // An executor with no connection set throws rather than returning false.
    EXPECT_THROW(unconnected.Execute("select 1"), Exception);
}
