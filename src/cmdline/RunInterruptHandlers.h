#pragma once
// SIGINT and SIGTERM during a command-line run: the first one stops the run
// as the window's Stop does (the row in hand is finished, the rows so far
// stay, the log and report are written, exit status 128 + signal); a second
// one ends the process at once with that status.
//
//   InstallRunInterruptHandlers();
//   ... run ...
//   int status = InterruptExitStatus(ok ? 0 : 1);
namespace velmora {

void InstallRunInterruptHandlers();
// 128 + the signal when one stopped the run, else `status`.
int InterruptExitStatus(int status);

} // namespace velmora
