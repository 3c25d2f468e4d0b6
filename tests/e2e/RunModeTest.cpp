// Runs the built program as a user would.
#include "platform/ConsoleCommand.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A clean environment: own settings folders, no display.
std::string Env(const std::string& root) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + root + " VELMORA_CONFIG_HOME=" + root +
           "/config VELMORA_APPDATA=" + root + "/data/Velmora VELMORA_DOCUMENTS=" + root + "/docs XDG_DATA_HOME=" +
           root + "/data ";
}

bool AnyFileNamed(const std::string& root, const std::string& name) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.path().filename() == name) return true;
    return false;
}

} // namespace

TEST(RunMode, AnyArgumentRunsWithoutWindowOrExceptionLog) {
    for (const char* args : {"anything=1", "--help", "session=/no/such/file.uld"}) {
        std::string root = test::MakeTempDir();
        int status = -1;
        std::string out = RunShellCommand(Env(root) + "'" VELMORA_EXE "' " + args, root, &status);
        EXPECT_EQ(status, 0) << args << ": " << out;
        EXPECT_EQ(out.find("qt.qpa"), std::string::npos) << out; // no window toolkit started
        EXPECT_FALSE(AnyFileNamed(root, "exception.log")) << args;
        // Start-up settings are kept in the registry store.
        EXPECT_TRUE(std::filesystem::exists(root + "/config/Corvanta/registry.ini"));
    }
}
