#include "cmdline/CmdLineClassInit.h"

#include "app/DBConvertApp.h"
#include "cmdline/ConvertSessionCmdHandler.h"
#include "cmdline/DBConvertCmdLineProcessor.h"
#include "core/RttiUtil.h"
#include "engine/Outputer.h"
#include "engine/SessionExecutor.h"
#include "session/ConvertSession.h"

namespace velmora {

namespace {

// A loaded session run by the engine's executor into the log outputer; true
// when every item succeeded.
bool RunConvertSession(TObject& executor, TObject& session, TObject& outputer) {
    auto* ex = TRttiUtil::Cast<TConvertSessionExecutor>(&executor);
    ex->SetSession(TRttiUtil::Cast<TConvertSession>(&session));
    ex->SetOutputer(TRttiUtil::Cast<TOutputer>(&outputer));
    bool ok = ex->Execute();
    ex->SetSession(nullptr);
    return ok;
}

} // namespace

void InstallCommandLineRunner() {
    TConvertSessionCmdHandler::SetSessionRun(RunConvertSession);
    TDBConvertApp::SetCommandLineRunner([](TDBConvertApp& app) -> int {
        try {
            TDBConvertCmdLineProcessor processor(app.SourceDBObjectFactory(), app.DestDBObjectFactory(),
                                                 app.SourceConvertObjectFactory(),
                                                 app.DestConvertObjectFactory(), app.SessionObjectFactory());
            return processor.Execute(TApp::CommandLine()) ? 0 : 1;
        } catch (...) {
            // The log file itself failed (the guard's own error line could
            // not be written): still a failed run.
            return 1;
        }
    });
}

} // namespace velmora
