// Program entry: register the classes of every folder, then run the one
// application object.
#include "app/Velmora.h"

int main(int argc, char** argv) { return velmora::RunVelmora(argc, argv); }
