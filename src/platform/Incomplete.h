#pragma once
// EIncomplete: raised by an operation that kept everything it did but could
// not finish all of it (a table whose rows all arrived but whose index could
// not be built); the work it belongs to ends "Partly", with the message.
#include "platform/Exception.h"

namespace velmora {

class EIncomplete : public Exception {
public:
    using Exception::Exception;
};

} // namespace velmora
