#pragma once
// What the database layer needs of one database side: its type, its
// connection, and the logon, dictionary and SQL executor made for it. The
// application's per-side object factory (app/DBObjectFactory.h) implements
// it, so the database layer reaches a side without knowing the factories
// that sit above it.
//
//   void Fill(IDBSide* side) {
//       auto* dictionary = side->DictionaryAs<TDBDictionary>();
//       TDacQuery q(side->GetConnection()); ...
//   }
#include "core/Object.h"
#include "core/RttiUtil.h"

#include <string>

namespace velmora {

class TDacConnection;

class IDBSide {
public:
    virtual ~IDBSide() = default;
    virtual std::string GetDBType() const = 0;
    // The connection held by the logon.
    virtual TDacConnection* GetConnection() = 0;
    // Made on first use.
    virtual TObject* GetLogon() = 0;
    virtual TObject* GetDictionary() = 0;
    virtual TObject* GetSqlExecutor() = 0;

    template <class T> T* LogonAs() { return TRttiUtil::Cast<T>(GetLogon()); }
    template <class T> T* DictionaryAs() { return TRttiUtil::Cast<T>(GetDictionary()); }
    template <class T> T* SqlExecutorAs() { return TRttiUtil::Cast<T>(GetSqlExecutor()); }
};

} // namespace velmora
