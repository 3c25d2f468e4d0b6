#pragma once
#include "core/Object.h"

#include <memory>
#include <string>

namespace velmora {

// The session-level factory: which session, executor and log outputer a
// product uses. TConvertSessionObjectFactory gives the conversion framework's
// answers.
class TSessionObjectFactory : public TObject {
public:
    virtual bool IsSessionFile(const std::string& fileName) const = 0;
    virtual std::unique_ptr<TObject> LoadSessionObject(const std::string& fileName) = 0;
    virtual std::unique_ptr<TObject> NewSessionExecutor() = 0;
    virtual std::unique_ptr<TObject> NewLogOutputer(const std::string& fileName,
                                                    const std::string& logFile) = 0;
};

} // namespace velmora
