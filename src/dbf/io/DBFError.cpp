/*
 * Formats printf-style messages into strings and throws the library's exceptions with them. It
 * also fills in missing error context without overwriting what is already set, and tells
 * device-full write errors apart.
 */
#include "dbf/io/DBFError.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace velmora {

// Formats into a 256-byte stack buffer using a copy of the arguments, so the original list is
// still usable for a second pass sized from the length the first pass reports. On a formatting
// failure it returns the raw format string.
static std::string VFormat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return format;
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
    // The extra byte holds the terminator vsnprintf writes; for example, a 300-character message
    // gets a 301-byte buffer, then is resized back to 300.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(out.data(), out.size(), format, args);
    out.resize(n);
    return out;
}

std::string DbfFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = VFormat(format, args);
    va_end(args);
    return s;
}

// Only empty names and a zero record number are filled, so context added first (innermost) is
// kept.
void EDBFError::AddContext(const std::string& fileName, const std::string& fieldName, int64_t recordNo) {
    if (FileName.empty()) FileName = fileName;
    if (FieldName.empty()) FieldName = fieldName;
    if (RecordNo == 0) RecordNo = recordNo;
}

bool EDBFWriteError::DeviceFull() const {
    return ErrorCode == ENOSPC || ErrorCode == EDQUOT;
}

void DbfRaise(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = VFormat(format, args);
    va_end(args);
    throw EDBFError(s);
}

// Keeps only the file name after the last slash.
void DbfAssertFailed(const std::string& text, const char* file, int line) {
    std::string name = file;
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    throw EDBFAssertion(text + " (" + name + ", line " + std::to_string(line) + ")");
}

} // namespace velmora
