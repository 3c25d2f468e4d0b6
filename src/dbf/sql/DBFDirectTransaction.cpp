/*
 * Passes each transaction step on to every table the connection has registered, in the order
 * Tables() lists them. Only StartTransaction catches failures: it logs the failing table and skips
 * it. In Commit and Rollback an exception ends the loop.
 */
#include "dbf/sql/DBFDirectTransaction.h"

#include "core/Log.h"
#include "dbf/io/DBFError.h"
#include "dbf/sql/VirtualConnection.h"

namespace velmora {

void TDBFDirectTransaction::StartTransaction() {
    for (auto& t : FConnection.Tables()) {
        try {
            t->Data->StartTransactionNoSQLite();
        } catch (const EDBFError& e) {
            // A table that cannot be opened cannot be changed either.
            TLog::Global().Error("Table " + t->Name + " is not part of the transaction: " + e.what());
        }
    }
}

void TDBFDirectTransaction::Commit() {
    for (auto& t : FConnection.Tables())
        t->Data->CommitNoSQLite();
}

void TDBFDirectTransaction::Rollback() {
    for (auto& t : FConnection.Tables())
        t->Data->RollbackNoSQLite();
}

} // namespace velmora
