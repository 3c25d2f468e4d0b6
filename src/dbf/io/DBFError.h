#pragma once
#include "platform/Exception.h"

#include <cstdint>
#include <string>

namespace velmora {

// Every failure of the DBF engine: bad files, bad values, failed I/O.
// Besides the message (what(), the engine's own text) a failure carries
// where it happened as far as the code that raised or passed it knew:
// the table file, the column and the record number.
//
//   try { table->InsertRecord(values); }
//   catch (const EDBFError& e) { report(e.RecordNo, e.FieldName, e.what()); }
class EDBFError : public Exception {
public:
    using Exception::Exception;

    std::string FileName;  // "" when not known
    std::string FieldName; // the column (UTF-8), "" when none
    int64_t RecordNo = 0;  // 1 for the first record, 0 when none

    // Fills the parts not yet known.
    void AddContext(const std::string& fileName, const std::string& fieldName, int64_t recordNo);
};

// A write that did not reach the file whole: the bytes that did, and the
// system's error number (ENOSPC or EDQUOT: the device is full).
class EDBFWriteError : public EDBFError {
public:
    EDBFWriteError(const std::string& message, int64_t written, int errorCode)
        : EDBFError(message), Written(written), ErrorCode(errorCode) {}
    int64_t Written;
    int ErrorCode;
    bool DeviceFull() const;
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

#define DBF_ASSERT(cond, text)                                                                               \
    do {                                                                                                     \
        if (!(cond)) ::velmora::DbfAssertFailed((text), __FILE__, __LINE__);                                 \
    } while (0)
