#pragma once
#include "platform/Exception.h"

namespace velmora {

// A value that cannot be read as the number or date its format promises; the
// writer counts it as a bad value of the row.
class EParseError : public Exception {
public:
    using Exception::Exception;
};

} // namespace velmora
