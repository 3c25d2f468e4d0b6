#pragma once
#include "platform/Exception.h"

#include <string>

namespace velmora {

// Every failure of the DBF engine: bad files, bad values, failed I/O.
class EDBFError : public Exception {
public:
    using Exception::Exception;
};

// A broken internal rule or an impossible file layout; the text names the
// rule and where it was checked.
class EDBFAssertion : public EDBFError {
public:
    using EDBFError::EDBFError;
};

// printf-style formatting of the engine's messages.
std::string DbfFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void DbfRaise(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void DbfAssertFailed(const std::string& text, const char* file, int line);

} // namespace velmora

#define DBF_ASSERT(cond, text)                                                                     \
    do {                                                                                           \
        if (!(cond)) ::velmora::DbfAssertFailed((text), __FILE__, __LINE__);                       \
    } while (0)
