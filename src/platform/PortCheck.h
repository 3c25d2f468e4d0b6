#pragma once

namespace velmora {

// True when a TCP socket of this machine listens on `port` (IPv4 or IPv6),
// as listed in /proc/net/tcp and /proc/net/tcp6.
bool IsTcpPortListening(int port);

} // namespace velmora
