/*
 * Builds and runs one database side's logon. Construct creates the provider by class name, the
 * connection, the tunnel object and the type's logon option. The public logon methods load the
 * option from an ini section or from command-line pairs, then Logon applies it and reconnects.
 * EnsureConnected probes the connection with the helper's test statement and reconnects when the
 * probe fails. The logon owns all four objects.
 */
#include "db/DBLogon.h"

#include "core/DBNames.h"
#include "core/Log.h"
#include "dac/DacConnection.h"
#include "dac/DacProvider.h"
#include "dac/DacQuery.h"
#include "db/CustomIniFile.h"
#include "db/DBHelper.h"
#include "platform/Exception.h"

namespace velmora {

TDBLogon::TDBLogon(const TClassArgs& args) : FDBType(args.ItemType) {
    Construct();
}

TDBLogon::TDBLogon(const std::string& dbType) : FDBType(dbType) {
    Construct();
}

TDBLogon::~TDBLogon() {
    // The connection goes before the provider that serves it.
    FConnection.reset();
}

// Five canonical names get the spelling of their provider units, so "MsSql" gives
// "SQLServerDacProvider.TSQLServerDacProvider"; any other canonical name is used as it is.
std::string TDBLogon::ProviderClassName(const std::string& dbType) {
    std::string t = CanonicalDBType(dbType);
    if (t == "Postgres")
        t = "PostgreSQL";
    else if (t == "Mysql")
        t = "MySQL";
    else if (t == "MsSql")
        t = "SQLServer";
    else if (t == "Sqlite")
        t = "SQLite";
    else if (t == "Dbf")
        t = "DBF";
    return t + "DacProvider.T" + t + "DacProvider";
}

void TDBLogon::Construct() {
    // Making the provider object by name makes sure its provider is known to
    // the connection registry before the first connect.
    std::string providerClass = ProviderClassName(FDBType);
    FProvider = TRttiUtil::CreateAs<TDacProvider>(providerClass);
    std::string providerName = FProvider->GetProviderName();
    // The factory is registered once per provider name. It captures the class name by value and
    // creates a new provider on each call.
    if (!TDacProviders::IsRegistered(providerName))
        TDacProviders::Register(providerName,
                                [providerClass] { return TRttiUtil::CreateAs<TDacProvider>(providerClass); });

    FConnection = std::make_unique<TDacConnection>();
    FConnection->SetLoginPrompt(false);
    FConnection->SetProviderName(ProviderNameOf(CanonicalDBType(FDBType)));
    FSSHConnection = std::make_unique<TSSHConnection>();
    // The option class is chosen by database type, and InitConnection runs before any settings are
    // applied.
    FLogonOption = TRttiUtil::CreateAs<TDBLogonOption>(DBClassName(FDBType, "DBLogonOption"));
    FLogonOption->InitConnection(*FConnection);
}

bool TDBLogon::Logon(const std::string& how) {
    FLogonOption->ApplyToConnection(*FConnection, FSSHConnection.get());
    // No tunnel is opened on this platform: the "UseSSH" flag is only kept,
    // and the connection goes to the database directly.
    try {
        // An open connection is closed first so the connect uses the settings just applied.
        if (FConnection->Connected()) FConnection->Disconnect();
        FConnection->Connect();
    } catch (const std::exception& e) {
        // This gives, for example, "Can not via ini login database sales. <cause>". AfterLogon is
        // reached only when Connect did not throw.
        throw Exception("Can not via " + how + " login database " + FLogonOption->GetDatabase() + ". " +
                        e.what());
    }
    FLogonOption->AfterLogon(*FConnection);
    return FConnection->Connected();
}

bool TDBLogon::LogonFromIni(const TCustomIniFile& ini, const std::string& section,
                            const TParamList& overrides) {
    FLogonOption->LoadFromIni(ini, section);
    FLogonOption->OverrideFromParams(overrides);
    return Logon("ini");
}

bool TDBLogon::LogonFromParams(const TParamList& params) {
    FLogonOption->LoadFromParams(params);
    return Logon("cmd");
}

bool TDBLogon::EnsureConnected() {
    bool alive = false;
    std::string testSql;
    try {
        // A helper is created for each check. If it cannot be created, the error goes to the debug
        // log and the open state decides.
        testSql = TRttiUtil::CreateAs<TDBHelper>(DBClassName(FDBType, "DBHelper"))->GetTestSql();
    } catch (const std::exception& e) {
        TLog::Global().Debug(e.what());
    }
    if (!testSql.empty() && FConnection->Connected()) {
        try {
            TDacQuery q(FConnection.get());
            q.SetSQL(testSql);
            q.Execute();
            alive = true;
        } catch (const std::exception&) {
            alive = false;
        }
    } else {
        alive = FConnection->Connected();
    }
    if (alive) return true;
    // Reconnect errors are logged, not raised, and the result is whatever open state remains.
    try {
        if (FConnection->Connected()) FConnection->Disconnect();
        FConnection->Connect();
    } catch (const std::exception& e) {
        TLog::Global().Error(e.what());
    }
    return FConnection->Connected();
}

std::string TDBLogon::GetConnectionName() const {
    return FLogonOption->GetConnectionName(*FConnection);
}

void TDBLogon::Disconnect() {
    FConnection->Disconnect();
    FSSHConnection->Close();
}

} // namespace velmora
