// Program entry: register the classes of every folder, install the
// command-line and window runners, then run the one application object.
#include "app/Velmora.h"
#include "cmdline/CmdLineClassInit.h"
#include "dac/access/AccessClassInit.h"
#include "db/DBClassInit.h"
#include "dbf/sql/DBFClassInit.h"
#include "engine/EngineClassInit.h"
#include "parse/ParseClassInit.h"
#include "session/SessionClassInit.h"

#ifdef VELMORA_HAVE_UI
#include "ui/GuiRunner.h"
#endif

namespace {

// Static libraries drop objects nobody references, so each folder's classes
// are registered by an explicit call.
void RegisterClasses() {
    velmora::RegisterParseClasses();
    velmora::RegisterAccessProvider();
    velmora::RegisterDBFProvider();
    velmora::UAccessDBClassInit();
    velmora::UDBFDBClassInit();
    velmora::USessionClassInit();
    velmora::RegisterEngineClasses();
    velmora::InstallCommandLineRunner();
}

} // namespace

int main(int argc, char** argv) {
    RegisterClasses();
#ifdef VELMORA_HAVE_UI
    velmora::TDBToDB::SetGuiRunner(velmora::RunMainWindow);
#endif
    return velmora::RunVelmora(argc, argv);
}
