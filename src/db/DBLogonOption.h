#pragma once
#include "db/LogonOption.h"

#include <memory>
#include <string>

namespace velmora {

class TDacConnection;
class TSSHConnection;

// Settings of an SSH tunnel. Only the "UseSSH" flag is stored on this
// platform; no tunnel is opened.
struct TSSHConnectionOption {
    std::string Host;
    int Port = 22;
    std::string Username;
    std::string Password;
};

// Logon settings of a database reached through one data-access connection.
class TDBLogonOption : public TLogonOption {
public:
    TDBLogonOption();
    ~TDBLogonOption() override;

    std::string UseUnicode = "True"; // "True"/"False", passed to the connection as text
    bool UseSSH = false;
    std::unique_ptr<TSSHConnectionOption> SSHOption;
    std::string Username;
    std::string Database; // the file or folder these settings point at

    std::string GetListKey() const override;
    void LoadFromRegistry(const std::string& entryName) override;
    void SaveToRegistry(const std::string& entryName) const override;
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section) override;
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
    std::string GetKindName() const override { return GetDBType(); }

    // --- virtual operations added here ---
    virtual void ReadConnection(const TDacConnection& connection);
    virtual void WriteConnection(TDacConnection& connection) const = 0;
    // "Access", "DBF".
    virtual std::string GetDBType() const = 0;
    virtual void LoadFromConnection(const TDacConnection& connection, const TSSHConnection* ssh);
    virtual void ApplyToConnection(TDacConnection& connection, TSSHConnection* ssh) const;
    virtual void InitConnection(TDacConnection& /*connection*/) {}
    virtual void AfterLogon(TDacConnection& /*connection*/) {}
    // "user@" + server + ":" + port + ":" + database, empty parts left out.
    virtual std::string GetConnectionName(const TDacConnection& connection) const;

    // The file or folder these settings point at.
    virtual std::string GetDatabase() const { return Database; }

    // The registry list key name of a type ("PostgreSQL" -> "Postgres", ...).
    static std::string ListKeyName(const std::string& dbType);
    // The display-name rule on its own.
    static std::string ConnectionName(const std::string& user, const std::string& server, int port,
                                      const std::string& database);

protected:
    // Database, user name and password into a connection.
    void WriteLogon(TDacConnection& connection) const;
    // "True"/"False" from a stored boolean and back.
    static std::string BoolText(bool v) { return v ? "True" : "False"; }
    static bool IsTrueText(const std::string& v);
    // The unicode value of a command line: trimmed, lower-cased, "False" when blank.
    static std::string UnicodeParam(const std::string& value);
    // One " key=\"value\"" pair.
    static std::string CommandPair(const std::string& key, const std::string& value);
};

// The tunnel of a logon. Kept for the settings only: no tunnel is opened on
// this platform.
class TSSHConnection : public TObject {
public:
    TSSHConnectionOption Option;
    bool Active = false;
    void Close() { Active = false; }
};

} // namespace velmora
