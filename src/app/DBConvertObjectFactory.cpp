/*
 * Chooses a side's reader and writer classes from the database type of its connection. It takes
 * that connection from the side's database factory the first time it is needed.
 */
#include "app/DBConvertObjectFactory.h"

#include "app/DBObjectFactory.h"
#include "dac/DacConnection.h"

namespace velmora {

TDacConnection* TDBConvertObjectFactory::Connection() const {
    // Caches the source's connection on first call; the const_cast lets this const accessor fill
    // the cache. A connection given through SetConnection takes precedence. If the source yields
    // null, it is asked again on the next call.
    if (!FConnection && FSource)
        const_cast<TDBConvertObjectFactory*>(this)->FConnection = FSource->GetConnection();
    return FConnection;
}

std::string TDBConvertObjectFactory::GetDBType() const {
    TDacConnection* c = Connection();
    return c ? CanonicalDBType(c->ProviderName()) : std::string();
}

int TDBConvertObjectFactory::FetchRowsFor(int readBuffer) {
    // For example, 0 gives 50, 70000 gives 50 and 1000 stays 1000.
    return readBuffer <= 0 || readBuffer > 65535 ? 50 : readBuffer;
}

std::string TDBConvertObjectFactory::ReaderClassName() const {
    std::string type = GetDBType();
    return type == "DB2" ? DBClassName(type, "Reader") : SessionClassName("DacDBReader");
}

std::string TDBConvertObjectFactory::WriterClassName() const {
    std::string type = GetDBType();
    for (const char* t : {"Access", "DBF", "Oracle", "MsSql", "Mysql", "Postgres"})
        if (type == t) return DBClassName(type, "Writer");
    return SessionClassName("DacDBWriter");
}

} // namespace velmora
