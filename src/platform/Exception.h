#pragma once
#include <stdexcept>
#include <string>

namespace velmora {

// Base of every failure the program raises: the message is the English text
// shown or logged as it stands.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised by the platform layer for file-system and process failures.
class EPlatformError : public Exception {
public:
    using Exception::Exception;
};

// A silent abort: ends an operation without any message being shown.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// An operation the user asked to stop: what it finished before the stop is
// kept and stays consistent (a stopped index build leaves the table's rows
// and its index flag down, so REINDEX builds the index later).
class EStopped : public Exception {
public:
    using Exception::Exception;
};

} // namespace velmora
