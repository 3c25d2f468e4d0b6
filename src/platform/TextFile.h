#pragma once
#include <string>
#include <string_view>

namespace velmora {

// Reads a whole text file and returns it as UTF-8: a UTF-8 or UTF-16
// byte-order mark decides when present (and is dropped), otherwise the bytes
// are taken as UTF-8 when they are valid UTF-8 and as Windows-1252 when not,
// so files written by Windows programs still load. Raises EPlatformError
// when the file cannot be read.
std::string ReadTextFileUtf8(const std::string& fileName);
// Decodes bytes by the same rules.
std::string DecodeText(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
// Replaces the file's content by `text` (UTF-8, no byte-order mark).
void WriteFileUtf8(const std::string& fileName, std::string_view text);
// Appends `text` to the file, creating it when missing.
void AppendFileUtf8(const std::string& fileName, std::string_view text);

} // namespace velmora
