/*
 * Starts, commits or rolls back a transaction by calling the matching non-SQLite method on the
 * data of each table the connection holds, in the connection's table order.
 */
#include "dbf/DBFDirectTransaction.h"

#include "dbf/VirtualConnection.h"

namespace velmora {

void TDBFDirectTransaction::StartTransaction() {
    for (auto& t : FConnection.Tables()) t->Data->StartTransactionNoSQLite();
}

void TDBFDirectTransaction::Commit() {
    for (auto& t : FConnection.Tables()) t->Data->CommitNoSQLite();
}

void TDBFDirectTransaction::Rollback() {
    for (auto& t : FConnection.Tables()) t->Data->RollbackNoSQLite();
}

} // namespace velmora
