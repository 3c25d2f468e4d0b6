/*
 * Serves one database side. It owns the side's logon, metadata dictionary and SQL executor, each
 * made on first use. The connection and the logon option are reached by casting the logon to
 * ILogonAccess; a logon without that interface yields null. The static creators turn a database
 * type and a role into a class name through DBClassName and build that class with TRttiUtil.
 */
#include "app/DBObjectFactory.h"

#include "core/LogonAccess.h"
#include "dac/DacConnection.h"

namespace velmora {

TDBObjectFactory::TDBObjectFactory(std::string dbType) : FDBType(std::move(dbType)) {}

TDBObjectFactory::~TDBObjectFactory() {
    // The executor and the dictionary use the logon's connection: free them first.
    FSqlExecutor.reset();
    FDictionary.reset();
    FLogon.reset();
}

TObject* TDBObjectFactory::GetLogon() {
    // Builds the logon for FDBType on first call; every later call returns the same object.
    if (!FLogon) FLogon = NewLogon(FDBType);
    return FLogon.get();
}

TDacConnection* TDBObjectFactory::GetConnection() {
    auto* access = dynamic_cast<ILogonAccess*>(GetLogon());
    return access ? access->GetConnection() : nullptr;
}

TObject* TDBObjectFactory::GetLogonOption() {
    auto* access = dynamic_cast<ILogonAccess*>(GetLogon());
    return access ? access->GetLogonOption() : nullptr;
}

bool TDBObjectFactory::IsConnected() const {
    // Reads FLogon directly rather than through GetLogon. That keeps the method const and means it
    // never creates a logon, so it is false until something has called GetLogon.
    auto* access = dynamic_cast<ILogonAccess*>(FLogon.get());
    TDacConnection* c = access ? access->GetConnection() : nullptr;
    return c && c->Connected();
}

TObject* TDBObjectFactory::GetDictionary() {
    if (!FDictionary) {
        // GetConnection may create the logon and may return null; the null is still passed on, and
        // NewDictionary then uses an empty type.
        TDacConnection* c = GetConnection();
        FDictionary = NewDictionary(c);
    }
    return FDictionary.get();
}

TObject* TDBObjectFactory::GetSqlExecutor() {
    if (!FSqlExecutor) {
        TDacConnection* c = GetConnection();
        FSqlExecutor = NewSqlExecutor(c);
    }
    return FSqlExecutor.get();
}

std::unique_ptr<TObject> TDBObjectFactory::NewDictionary(TDacConnection* connection) {
    TClassArgs args;
    args.Subject = connection;
    // The dictionary class is chosen from the connection's provider, not from FDBType; a null
    // connection gives an empty type.
    std::string type = connection ? CanonicalDBType(connection->ProviderName()) : std::string();
    return NewByRole<TObject>(type, "DBDictionary", args);
}

std::unique_ptr<TObject> TDBObjectFactory::NewSqlExecutor(TDacConnection* connection) {
    TClassArgs args;
    args.Subject = connection;
    // The executor class is the same for every database type; only the connection differs.
    return TRttiUtil::CreateAs<TObject>("UDacSqlExecutor.TDacSqlExecutor", args);
}

std::unique_ptr<TDacConnection> TDBObjectFactory::NewConnection(const std::string& dbType) {
    auto c = std::make_unique<TDacConnection>();
    // The login prompt is turned off on each connection made here.
    c->SetLoginPrompt(false);
    c->SetProviderName(ProviderNameOf(CanonicalDBType(dbType)));
    return c;
}

std::unique_ptr<TObject> TDBObjectFactory::NewDBHelper(const std::string& dbType) {
    return NewByRole<TObject>(dbType, "DBHelper");
}

std::unique_ptr<TComponent> TDBObjectFactory::NewLogonForm(const std::string& dbType) {
    return TRttiUtil::CreateComponent(DBClassName(dbType, "LogonForm"), nullptr);
}

std::unique_ptr<TObject> TDBObjectFactory::NewDBLogonOption(const std::string& dbType) {
    return NewByRole<TObject>(dbType, "DBLogonOption");
}

std::unique_ptr<TObject> TDBObjectFactory::NewLogon(const std::string& dbType) {
    TClassArgs args;
    // The database type goes to the logon as its ItemType argument; the logon class itself is
    // fixed.
    args.ItemType = dbType;
    return TRttiUtil::CreateAs<TObject>("UDBLogon.TDBLogon", args);
}

std::unique_ptr<TObject> TDBObjectFactory::NewTableCreator(const std::string& dbType) {
    return NewByRole<TObject>(dbType, "TableCreator");
}

} // namespace velmora
