#pragma once
#include "core/Object.h"

#include <string>

namespace velmora {

// Runs statement text on one database side.
class TSqlExecutor : public TObject {
public:
    // True when every statement ran; raises with the database's message otherwise.
    virtual bool Execute(const std::string& sql) = 0;
};

} // namespace velmora
