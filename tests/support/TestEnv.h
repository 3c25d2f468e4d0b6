#pragma once
#include <string>

namespace velmora::test {

// A fresh temporary folder, removed when the test process ends.
std::string MakeTempDir(const std::string& prefix = "velmora-test");
// The shared fixtures folder ($VELMORA_FIXTURES, else ../shared/fixtures
// beside the repository); "" when absent.
std::string FixturesDir();
// The checkout and the built program.
std::string SourceDir();
std::string VelmoraExe();
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

} // namespace velmora::test

// Skips the current test when the fixtures folder is missing.
#define VELMORA_REQUIRE_FIXTURES()                                                                           \
    do {                                                                                                     \
        if (::velmora::test::FixturesDir().empty())                                                          \
            GTEST_SKIP() << "fixtures folder not found (set VELMORA_FIXTURES)";                              \
    } while (0)
