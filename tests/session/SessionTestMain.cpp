// The session tests create option classes by name, as the program does.
#include "session/SessionClassInit.h"

extern "C" void VelmoraTestRegisterClasses() {
    velmora::USessionClassInit();
}
