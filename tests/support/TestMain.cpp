#include "support/TestEnv.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Registration hooks: a test executable that links a folder's library can
// register its classes by defining VelmoraTestRegisterClasses (weak default).
extern "C" __attribute__((weak)) void VelmoraTestRegisterClasses() {}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string root = velmora::test::MakeTempDir("velmora-env");
    setenv("VELMORA_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("VELMORA_APPDATA", (root + "/data/Velmora").c_str(), 1);
    setenv("VELMORA_DOCUMENTS", (root + "/documents").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    VelmoraTestRegisterClasses();
    return RUN_ALL_TESTS();
}
