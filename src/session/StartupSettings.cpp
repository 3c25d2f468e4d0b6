/*
 * Reads the read-buffer size from the start-up config once and keeps it in a file-level variable
 * that ReadBuffer returns. Until Load runs, ReadBuffer returns the default.
 */
#include "session/StartupSettings.h"

#include "core/TextUtils.h"
#include "platform/ConfigIni.h"

#include <charconv>
#include <string>

namespace velmora {

namespace {

int GReadBuffer = TStartupSettings::DefaultReadBuffer;

int ReadBufferOf(const std::string& section) {
    std::string text = Trim(ConfigIniValue(section, "ReadBuffer"));
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Empty text, a non-number, or trailing characters such as "50x" all give the default.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return TStartupSettings::DefaultReadBuffer;
    return n;
}

} // namespace

void TStartupSettings::Load() {
    GReadBuffer = ReadBufferOf("DBRead");
    // [Unload] is tried whenever [DBRead] yields exactly the default, so an explicit 50 under
    // [DBRead] also falls through.
    if (GReadBuffer == DefaultReadBuffer) GReadBuffer = ReadBufferOf("Unload");
}

int TStartupSettings::ReadBuffer() {
    return GReadBuffer;
}

} // namespace velmora
