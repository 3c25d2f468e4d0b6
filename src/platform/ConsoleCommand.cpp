/*
 * Runs a shell command in a forked child whose standard output and standard error share one pipe,
 * collects everything written to it and then reaps the child for its exit status.
 */
#include "platform/ConsoleCommand.h"

#include "platform/Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {

std::string RunShellCommand(const std::string& command, const std::string& folder, int* exitCode) {
    if (exitCode) *exitCode = -1;
    int fds[2];
    // O_CLOEXEC keeps the pipe ends out of programs started later; the copies dup2 makes in the
    // child lack that flag, so descriptors 1 and 2 survive execl.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw EPlatformError(std::string("Cannot create pipe: ") + std::strerror(errno));
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw EPlatformError(std::string("Cannot start /bin/sh: ") + std::strerror(errno));
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, STDIN_FILENO);
        // On failure the child reports through the pipe and ends with status 127, as it also does
        // when execl returns.
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            const char msg[] = "cannot change to the command folder\n";
            (void)!write(STDERR_FILENO, msg, sizeof msg - 1);
            _exit(127);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must close its write end, or read would never see end of file.
    close(fds[1]);
    std::string output;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) {
            output.append(buf, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal leaves exitCode at -1.
    if (exitCode && WIFEXITED(status)) *exitCode = WEXITSTATUS(status);
    return output;
}

} // namespace velmora
