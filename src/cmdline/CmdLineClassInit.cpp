#include "cmdline/CmdLineClassInit.h"

#include "app/DBConvertApp.h"
#include "cmdline/DBConvertCmdLineProcessor.h"

namespace velmora {

void InstallCommandLineRunner() {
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
