// Program entry: register the classes of every folder, install the
// command-line and window runners, then run the one application object.
#include "app/Velmora.h"
#include "cmdline/CmdLineClassInit.h"
#include "cmdline/CmdLineUsage.h"
#include "dac/access/AccessClassInit.h"
#include "db/DBClassInit.h"
#include "dbf/sql/DBFClassInit.h"
#include "engine/EngineClassInit.h"
#include "parse/ParseClassInit.h"
#include "session/SessionClassInit.h"

#ifdef VELMORA_HAVE_UI
#include "ui/CreateTableDlg.h"
#include "ui/GuiRunner.h"
#endif

#include <cstdlib>
#include <iostream>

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

// The window needs an X11 or Wayland display, or a Qt platform named in
// QT_QPA_PLATFORM (offscreen, ...).
bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (velmora::AnswerInfoArguments(args, std::cout)) return 0;
    if (args.empty() && !DisplayAvailable()) {
        std::cerr << "no display: use the command line, see --help" << std::endl;
        return 1;
    }
    RegisterClasses();
#ifdef VELMORA_HAVE_UI
    velmora::RegisterUiClasses();
    velmora::TDBToDB::SetGuiRunner(velmora::RunMainWindow);
#endif
    return velmora::RunVelmora(argc, argv);
}
