// A command-line run shows its progress on standard error only when that is
// a terminal: one line per item that rewrites itself, never in the log file.
#include "platform/ConsoleCommand.h"
#include "support/TestEnv.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;

namespace {

// Runs a shell command with a pseudo-terminal as its standard streams and
// returns what it wrote there.
std::string RunOnTerminal(const std::string& command, int* status) {
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return {};
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0)
            out.append(buf, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the last writer has gone
    }
    close(master);
    int ws = 0;
    waitpid(pid, &ws, 0);
    *status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return out;
}

} // namespace

TEST(TerminalProgress, OneSelfRewritingLineOnATerminalAndNoneInTheLog) {
    VELMORA_REQUIRE_FIXTURES();
    std::string root = test::MakeTempDir("velmora-tty");
    std::filesystem::create_directories(root + "/dbf");
    // A row window of the large table: long enough for a rate to be shown.
    test::WriteFileBytes(
        root + "/s.ula",
        "[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\nDestType=TableSet\r\n"
        "SelectedItems=Sales\r\nLoadType=Replace\r\nTableMaps=-1;Sales;To Be Created\r\n"
        "LoadRowsType=Part\r\nLoadRows=30000\r\nSkipRows=0\r\nErrorsToAllow=0\r\n");
    std::string command = "env -u DISPLAY HOME=" + root + " VELMORA_CONFIG_HOME=" + root +
                          "/config VELMORA_APPDATA=" + root + "/data VELMORA_DOCUMENTS=" + root + "/docs '" +
                          ::velmora::test::VelmoraExe() + "' session=" + root +
                          "/s.ula access_database=" + test::FixturesDir() +
                          "/access/generated/bench_200k.mdb dbf_database=" + root +
                          "/dbf dbf_format=VisualFoxPro logfile=" + root + "/run.log";

    int status = -1;
    std::string terminal = RunOnTerminal(command, &status);
    std::string log = test::ReadFileBytes(root + "/run.log");
    ASSERT_EQ(status, 0) << terminal << log;
    // Each state starts its line again and clears what the last one left.
    size_t last = terminal.rfind("\r30000 records / 30000 records    Elapsed: ");
    ASSERT_NE(last, std::string::npos) << terminal;
    std::string line = terminal.substr(last + 1, terminal.find('\n', last) - last - 1);
    EXPECT_NE(line.find(" records/s\x1b[K"), std::string::npos) << line;
    EXPECT_NE(terminal.find("\r0 records / 30000 records"), std::string::npos) << terminal;
    // The log has the item's end line and nothing of the progress.
    EXPECT_NE(log.find("] 30000 records    Elapsed: "), std::string::npos) << log;
    for (const char* progress : {"records / ", "records/s", "Remaining", "\x1b"})
        EXPECT_EQ(log.find(progress), std::string::npos) << progress << " in " << log;

    // Standard error that is no terminal shows no progress.
    std::filesystem::remove(root + "/run.log");
    std::string piped = RunShellCommand(command + " 2>&1", root, &status);
    ASSERT_EQ(status, 0) << piped;
    EXPECT_EQ(piped.find("records / "), std::string::npos) << piped;
}
