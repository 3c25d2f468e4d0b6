/*
 * Answers connection state, logoff and display name for one database side by asking its factory
 * for a TDBLogon on every call.
 */
#include "db/DBFacade.h"

#include "core/RttiUtil.h"
#include "dac/DacConnection.h"
#include "db/DBLogon.h"

namespace velmora {

TDBLogon* TDBFacade::Logon() const {
    return FFactory ? FFactory->LogonAs<TDBLogon>() : nullptr;
}

bool TDBFacade::IsConnected() const {
    TDBLogon* logon = Logon();
    return logon && logon->GetConnection()->Connected();
}

bool TDBFacade::Logoff() {
    TDBLogon* logon = Logon();
    // Without a factory or logon nothing is open, so logoff counts as done.
    if (!logon) return true;
    logon->Disconnect();
    return !logon->GetConnection()->Connected();
}

std::string TDBFacade::GetDisplayText() const {
    TDBLogon* logon = Logon();
    return logon ? logon->GetConnectionName() : std::string();
}

} // namespace velmora
