#pragma once
#include "core/DBNames.h"
#include "core/DBSide.h"
#include "core/RttiUtil.h"

#include <memory>
#include <string>

namespace velmora {

class TDacConnection;

// One per database side: the side's logon (with its connection), metadata
// dictionary and SQL executor, and the class-level creators of every
// database-specific class, found by name from the type and a role.
//
// The three owned objects are made on first use, in the order logon,
// dictionary, executor, rather than at construction: start-up never connects,
// and this way the command line can run without a database layer being
// needed for what it is asked to do.
//
// The database layer sees a factory as its IDBSide.
class TDBObjectFactory : public TObject, public IDBSide {
public:
    explicit TDBObjectFactory(std::string dbType);
    ~TDBObjectFactory() override;

    std::string GetDBType() const override { return FDBType; }
    TObject* GetDictionary() override;
    TObject* GetLogon() override;
    TObject* GetSqlExecutor() override;
    TDacConnection* GetConnection() override;
    // The logon's option object (none when the logon offers none).
    TObject* GetLogonOption();
    // True once the logon exists and its connection is connected.
    bool IsConnected() const;

    // Class-level creators.
    // Role "DBDictionary" of the canonical type of the connection's provider,
    // given the connection.
    static std::unique_ptr<TObject> NewDictionary(TDacConnection* connection);
    // A TDacSqlExecutor on the connection.
    static std::unique_ptr<TObject> NewSqlExecutor(TDacConnection* connection);
    // A connection without login prompt whose provider is ProviderNameOf(CanonicalDBType(dbType)).
    static std::unique_ptr<TDacConnection> NewConnection(const std::string& dbType);
    static std::unique_ptr<TObject> NewDBHelper(const std::string& dbType);
    static std::unique_ptr<TComponent> NewLogonForm(const std::string& dbType);
    static std::unique_ptr<TObject> NewDBLogonOption(const std::string& dbType);
    // A TDBLogon for the type.
    static std::unique_ptr<TObject> NewLogon(const std::string& dbType);
    static std::unique_ptr<TObject> NewTableCreator(const std::string& dbType);

    template <class T>
    static std::unique_ptr<T> NewByRole(const std::string& dbType, const std::string& role,
                                        const TClassArgs& args = {});

private:
    std::string FDBType;
    std::unique_ptr<TObject> FLogon;
    std::unique_ptr<TObject> FDictionary;
    std::unique_ptr<TObject> FSqlExecutor;
};

template <class T>
std::unique_ptr<T> TDBObjectFactory::NewByRole(const std::string& dbType, const std::string& role,
                                               const TClassArgs& args) {
    return TRttiUtil::CreateAs<T>(DBClassName(dbType, role), args);
}

} // namespace velmora
