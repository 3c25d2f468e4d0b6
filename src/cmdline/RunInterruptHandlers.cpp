#include "cmdline/RunInterruptHandlers.h"

#include "engine/RunInterrupt.h"

#include <csignal>
#include <unistd.h>

namespace velmora {

namespace {

void OnSignal(int signal) {
    // A second signal: the rows committed so far stay; nothing else waits.
    if (InterruptSignal() != 0) ::_exit(128 + signal);
    RequestInterrupt(signal);
    static const char kLine[] = "Stopping after the row in hand (a second signal ends at once)\n";
    ssize_t ignored = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    (void)ignored;
}

} // namespace

void InstallRunInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes interrupted by the signal go on rather than fail.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int InterruptExitStatus(int status) {
    int signal = InterruptSignal();
    return signal != 0 ? 128 + signal : status;
}

} // namespace velmora
