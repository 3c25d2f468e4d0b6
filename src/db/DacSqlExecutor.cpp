/*
 * Runs SQL text as a data-access script on a connection that SetConnection gives to both the
 * executor and its script. Execute installs an error handler for that run only, so the first
 * failing statement stops the script and its message and text become the exception raised after
 * the script returns.
 */
#include "db/DacSqlExecutor.h"

#include "core/Log.h"
#include "dac/DacConnection.h"
#include "dac/DacScript.h"
#include "platform/Exception.h"

namespace velmora {

TDacSqlExecutor::TDacSqlExecutor() : FScript(std::make_unique<TDacScript>()) {}

TDacSqlExecutor::TDacSqlExecutor(const TClassArgs& args) : TDacSqlExecutor() {
    // Without a Subject the executor stays unbound, and Execute raises until SetConnection is
    // called.
    if (args.Subject) SetConnection(TRttiUtil::Cast<TDacConnection>(args.Subject));
}

TDacSqlExecutor::~TDacSqlExecutor() = default;

void TDacSqlExecutor::SetConnection(TDacConnection* connection) {
    FConnection = connection;
    FScript->SetConnection(connection);
}

bool TDacSqlExecutor::Execute(const std::string& sql) {
    TLog::Global().Debug(sql);
    if (!FConnection) throw Exception("No connection to execute the SQL on.");
    FSuccess = true;
    std::string failure, statement;
    FScript->OnError = [this, &failure, &statement](TDacScript& script, const std::string& text,
                                                    const std::exception& error, TDacErrorAction& action) {
        FSuccess = false;
        failure = error.what();
        statement = text;
        script.BreakExec();
        action = eaAbort;
    };
    FScript->SetSQL(sql);
    try {
        FScript->Execute();
    } catch (const std::exception& e) {
        // Failures outside a statement (no connection, a broken macro).
        FSuccess = false;
        failure = e.what();
    }
    // The handler captures local strings by reference, so it is removed before they go out of
    // scope.
    FScript->OnError = nullptr;
    if (!FSuccess && !statement.empty()) throw EDacScriptError(failure, statement);
    if (!FSuccess) throw Exception(failure);
    return true;
}

} // namespace velmora
