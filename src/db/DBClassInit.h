#pragma once

namespace velmora {

// Register the database-layer classes of each side type by name, together
// with the logon ("UDBLogon.TDBLogon") and the SQL executor
// ("UDacSqlExecutor.TDacSqlExecutor"). Safe to call more than once.
void UAccessDBClassInit();
void UDBFDBClassInit();

} // namespace velmora
