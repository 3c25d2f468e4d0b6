/*
 * Tells whether a TCP port has a listener by reading the kernel's IPv4 and IPv6 socket tables
 * under /proc.
 */
#include "platform/PortCheck.h"

#include <fstream>
#include <sstream>
#include <string>

namespace velmora {

namespace {

constexpr const char* kListenState = "0A";

bool ListedIn(const char* table, int port) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line); // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        if (!(fields >> slot >> local >> remote >> state)) continue;
        auto colon = local.rfind(':');
        if (colon == std::string::npos || state != kListenState) continue;
        // The local address ends in the port as hex, so "0100007F:1F90" matches port 8080; only
        // rows in the listening state reach this test.
        if (std::stoi(local.substr(colon + 1), nullptr, 16) == port) return true;
    }
    return false;
}

} // namespace

bool IsTcpPortListening(int port) {
    return ListedIn("/proc/net/tcp", port) || ListedIn("/proc/net/tcp6", port);
}

} // namespace velmora
