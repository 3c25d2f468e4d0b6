#pragma once
#include "core/LogonAccess.h"
#include "core/RttiUtil.h"
#include "db/DBLogonOption.h"

#include <memory>
#include <string>

namespace velmora {

class TCustomIniFile;
class TDacConnection;
class TDacProvider;

// The logon of one database side: its connection, the data-access provider
// object of its type and its logon option, and the ways a logon happens
// without a form (session-file section, command-line pairs). The logon form
// is the user interface's and is attached there.
class TDBLogon : public TObject, public ILogonAccess {
public:
    // The database type comes as the ItemType (the factories create it by name).
    explicit TDBLogon(const TClassArgs& args);
    explicit TDBLogon(const std::string& dbType);
    ~TDBLogon() override;

    const std::string& DBType() const { return FDBType; }
    TDacConnection* GetConnection() const override { return FConnection.get(); }
    TObject* GetLogonOption() const override { return FLogonOption.get(); }
    TDBLogonOption* LogonOption() const { return FLogonOption.get(); }
    TSSHConnection* SSHConnection() const { return FSSHConnection.get(); }
    TDacProvider* Provider() const { return FProvider.get(); }

    // Loads the section, applies it and connects; raises "Can not via ini
    // login database <db>. <cause>" on failure. Returns whether it is open.
    // Command-line pairs in `overrides` win over the section's settings
    // (TLogonOption::OverrideFromParams).
    bool LogonFromIni(const TCustomIniFile& ini, const std::string& section,
                      const TParamList& overrides = {});
    // The same from command-line pairs ("Can not via cmd login database ...").
    bool LogonFromParams(const TParamList& params);
    // Runs the helper's test statement (or looks at the open state) and opens
    // the connection when it is not alive. A failure to open is logged and
    // gives false.
    bool EnsureConnected();
    std::string GetConnectionName() const;
    // Closes the connection and the tunnel.
    void Disconnect();

    // "AccessDacProvider.TAccessDacProvider", "DBFDacProvider.TDBFDacProvider", ...
    static std::string ProviderClassName(const std::string& dbType);

private:
    void Construct();
    bool Logon(const std::string& how);

    std::string FDBType;
    std::unique_ptr<TDacProvider> FProvider;
    std::unique_ptr<TDacConnection> FConnection;
    std::unique_ptr<TSSHConnection> FSSHConnection;
    std::unique_ptr<TDBLogonOption> FLogonOption;
};

} // namespace velmora
