#pragma once

struct sqlite3;

namespace velmora {

// Registers the "acc_" functions that translated Access SQL calls (IIf, Nz,
// Len, Left, Mid, Format, ...; see AccessSqlFunctions()) and the "&"
// concatenation and LIKE-pattern helpers on one SQLite connection.
void RegisterAccessSqlFunctions(sqlite3* db);

} // namespace velmora
