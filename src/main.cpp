// Program entry: register the classes of every folder, install the
// command-line and window runners, then run the one application object.
#include "app/Velmora.h"

#ifdef VELMORA_HAVE_UI
#include "ui/GuiRunner.h"
#endif

namespace {

void RegisterClasses() {}

} // namespace

int main(int argc, char** argv) {
    RegisterClasses();
#ifdef VELMORA_HAVE_UI
    velmora::TDBToDB::SetGuiRunner(velmora::RunMainWindow);
#endif
    return velmora::RunVelmora(argc, argv);
}
