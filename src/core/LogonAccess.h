#pragma once
#include "core/Object.h"

namespace velmora {

class TDacConnection;

// What the application core needs of a logon: its connection and its logon
// option object. The logon class of the database layer implements it.
class ILogonAccess {
public:
    virtual ~ILogonAccess() = default;
    virtual TDacConnection* GetConnection() const = 0;
    virtual TObject* GetLogonOption() const = 0;
};

} // namespace velmora
