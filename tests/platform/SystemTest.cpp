/*
 * Exercises the system helpers: ELF bitness detection, locale facts, running a shell command in a
 * folder, and probing whether a local TCP port accepts connections.
 */
#include "platform/ConsoleCommand.h"
#include "platform/PortCheck.h"
#include "platform/SystemInfo.h"
#include "support/TestEnv.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmora;

TEST(SystemInfo, BitnessFromTheElfHeader) {
    // The test binary itself must report the bitness matching the pointer size it was built with.
    EXPECT_EQ(IsElf64(ExecutablePath()), sizeof(void*) == 8);
    std::string dir = test::MakeTempDir();
    // ELF magic with class byte 1 (32-bit), padded with zeros to 65 bytes.
    test::WriteFileBytes(dir + "/elf32", std::string("\x7F"
                                                     "ELF\x01",
                                                     5) +
                                             std::string(60, '\0'));
    test::WriteFileBytes(dir + "/text", "#!/bin/sh\n");
    EXPECT_FALSE(IsElf64(dir + "/elf32"));
    EXPECT_FALSE(IsElf64(dir + "/text"));
    // Text files and missing files report false rather than throwing.
    EXPECT_FALSE(IsElf64(dir + "/missing"));
}

TEST(SystemInfo, LocaleFacts) {
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(SystemDecimalSeparator(), '.');
    EXPECT_EQ(SystemLanguageName(), "English");
    // Removes the override so later tests use the normal locale.
    unsetenv("LC_ALL");
    EXPECT_FALSE(OperatingSystemDescription().empty());
    EXPECT_EQ(ProgramVersionString().find('.') != std::string::npos, true);
}

TEST(ConsoleCommand, CapturesOutputErrorAndStatusInTheFolder) {
    std::string dir = test::MakeTempDir();
    int status = -2;
    std::string out = RunShellCommand("pwd; echo oops >&2; exit 3", dir, &status);
    EXPECT_EQ(status, 3);
    char real[4096];
    // pwd prints the resolved folder, so the temporary path is resolved before comparing.
    ASSERT_NE(realpath(dir.c_str(), real), nullptr);
    // Standard error ends up in the returned output after standard output, and the exit status
    // comes back through the pointer.
    EXPECT_EQ(out, std::string(real) + "\noops\n");
    // Large output does not dead-lock the pipe.
    EXPECT_EQ(RunShellCommand("head -c 300000 /dev/zero", "").size(), 300000u);
}

TEST(PortCheck, SeesAListeningSocket) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    // A socket that is bound but not yet listening must count as not listening.
    EXPECT_FALSE(IsTcpPortListening(port));
    ASSERT_EQ(listen(fd, 1), 0);
    EXPECT_TRUE(IsTcpPortListening(port));
    close(fd);
}
