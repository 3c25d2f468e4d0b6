#include "cmdline/CmdLineClassInit.h"

#include "app/DBConvertApp.h"
#include "cmdline/ConvertSessionCmdHandler.h"
#include "cmdline/DBConvertCmdLineProcessor.h"
#include "engine/ConvertSessionRun.h"

namespace velmora {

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
