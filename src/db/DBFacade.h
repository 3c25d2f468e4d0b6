#pragma once
#include "core/Object.h"

#include <functional>
#include <string>

namespace velmora {

class TDBLogon;

// The main window's three questions about one database side. The side is
// given as its object factory (not owned); the facade only needs the factory's
// logon, so any type with GetLogon() will do.
class TDBFacade : public TObject {
public:
    template <class TFactory> void SetFactory(TFactory* factory) {
        if (factory)
            FGetLogon = [factory] { return factory->GetLogon(); };
        else
            FGetLogon = nullptr;
    }
    // The side's connection is open.
    bool IsConnected() const;
    // Closes the side's logon; true when it is closed afterwards.
    bool Logoff();
    // The connection display name of the side ("" without a factory).
    std::string GetDisplayText() const;

private:
    TDBLogon* Logon() const;
    std::function<TObject*()> FGetLogon;
};

} // namespace velmora
