/*
 * Creates the single TVelmora application object and runs it, turning a failed construction into
 * an EAbort that the entry point answers with exit status 1.
 */
#include "app/Velmora.h"

#include "app/AppSettings.h"
#include "core/DebugHelper.h"
#include "core/Log.h"
#include "platform/Exception.h"

namespace velmora {

TVelmora* TVelmora::Instance() {
    if (auto* app = dynamic_cast<TVelmora*>(CurrentInstance())) return app;
    auto* app = static_cast<TVelmora*>(AdoptInstance(std::make_unique<TVelmora>()));
    try {
        app->Construct();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The problem report shows why start-up failed; the process then ends.
        TLog::Global().Error(e.what());
        TExceptionStat::Report(e.what());
        // The half-built object is released before the abort is raised.
        FreeInstance();
        throw EAbort();
    }
    return app;
}

int RunVelmora(int argc, char** argv) {
    TApp::SetCommandLine(argc, argv);
    TAppSettings::Load();
    TVelmora* app = nullptr;
    try {
        app = TVelmora::Instance();
    } catch (const EAbort&) {
        // Construction has already logged and reported its failure; only the exit status is left.
        return 1;
    }
    return app->Run();
}

} // namespace velmora
