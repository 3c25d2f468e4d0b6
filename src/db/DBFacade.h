#pragma once
#include "core/DBSide.h"
#include "core/Object.h"

#include <string>

namespace velmora {

class TDBLogon;

// The main window's three questions about one database side. The side is
// given as its object factory (not owned); the facade only asks it for the
// logon.
class TDBFacade : public TObject {
public:
    void SetFactory(IDBSide* factory) { FFactory = factory; }
    // The side's connection is open.
    bool IsConnected() const;
    // Closes the side's logon; true when it is closed afterwards.
    bool Logoff();
    // The connection display name of the side ("" without a factory).
    std::string GetDisplayText() const;

private:
    TDBLogon* Logon() const;
    IDBSide* FFactory = nullptr;
};

} // namespace velmora
