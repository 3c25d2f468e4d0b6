/*
 * Runs one session file by loading it and making its log outputer and an executor through the
 * session object factory. All three are then passed to a runner function installed once at
 * start-up.
 */
#include "cmdline/ConvertSessionCmdHandler.h"

#include "app/SessionObjectFactory.h"
#include "platform/Exception.h"

#include <memory>

namespace velmora {

namespace {

// A function-local static is built on first use, so setting the runner does not depend on the
// order in which globals are initialised.
TConvertSessionCmdHandler::TSessionRun& SessionRun() {
    static TConvertSessionCmdHandler::TSessionRun run;
    return run;
}

} // namespace

void TConvertSessionCmdHandler::SetSessionRun(TSessionRun run) {
    SessionRun() = std::move(run);
}

bool TConvertSessionCmdHandler::Run(const std::string& sessionFile, const std::string& logFile) {
    if (!FFactory) throw Exception("No session object factory to run " + sessionFile);
    std::unique_ptr<TObject> session = FFactory->LoadSessionObject(sessionFile);
    std::unique_ptr<TObject> outputer = FFactory->NewLogOutputer(sessionFile, logFile);
    std::unique_ptr<TObject> executor = FFactory->NewSessionExecutor();
    if (!SessionRun()) throw Exception("No session executor is available to run " + sessionFile);
    // Executor first: it refers to the session and the outputer.
    bool ok = SessionRun()(*executor, *session, *outputer);
    executor.reset();
    outputer.reset();
    session.reset();
    return ok;
}

} // namespace velmora
