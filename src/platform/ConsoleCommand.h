#pragma once
#include <string>

namespace velmora {

// Runs `command` with /bin/sh -c in `folder` (the current folder when empty),
// waits for it to end and returns what it wrote to standard output and
// standard error, interleaved as written. `exitCode` receives the shell's exit
// status (-1 when it could not be started or did not exit normally).
std::string RunShellCommand(const std::string& command, const std::string& folder, int* exitCode = nullptr);

} // namespace velmora
