/*
 * Test helpers that find build paths and fixtures, read and write whole files as bytes, and make
 * temporary folders. MakeTempDir records each folder in one function-local static list, and all of
 * them are removed at program exit unless VELMORA_KEEP_TEST_FILES is set.
 */
#include "support/TestEnv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace velmora::test {

namespace {

struct TTempDirs {
    std::vector<std::string> Dirs;
    ~TTempDirs() {
        if (std::getenv("VELMORA_KEEP_TEST_FILES")) return;
        // Removal errors go into ec and are ignored, so the destructor at exit does not throw.
        std::error_code ec;
        for (const auto& d : Dirs)
            std::filesystem::remove_all(d, ec);
    }
};

TTempDirs& TempDirs() {
    static TTempDirs dirs;
    return dirs;
}

} // namespace

std::string MakeTempDir(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp rewrites the trailing XXXXXX in place, so the buffer is passed through data() and
    // the filled-in path is what gets recorded.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
    TempDirs().Dirs.push_back(tmpl);
    return tmpl;
}

std::string SourceDir() {
    return VELMORA_SOURCE_DIR;
}

std::string VelmoraExe() {
    return VELMORA_EXE;
}

std::string FixturesDir() {
    namespace fs = std::filesystem;
    // When VELMORA_FIXTURES is set but is not a folder, the result is empty instead of the default
    // under the source tree.
    if (const char* v = std::getenv("VELMORA_FIXTURES")) return fs::is_directory(v) ? v : "";
    fs::path p = fs::path(VELMORA_SOURCE_DIR).parent_path() / "shared" / "fixtures";
    return fs::is_directory(p) ? p.string() : "";
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so both a failed open and a failed write raise.
    if (!out) throw std::runtime_error("cannot write " + path);
}

} // namespace velmora::test
