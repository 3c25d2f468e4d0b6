#pragma once
#include "core/Object.h"

#include <functional>
#include <string>

namespace velmora {

class TSessionObjectFactory;

// Runs one session file from the command line: the session, its log
// outputer and an executor come from the session object factory.
class TConvertSessionCmdHandler : public TObject {
public:
    // How an executor runs a session into an outputer; true when every item
    // succeeded. The conversion engine installs it at program entry.
    using TSessionRun = std::function<bool(TObject& executor, TObject& session, TObject& outputer)>;
    static void SetSessionRun(TSessionRun run);

    explicit TConvertSessionCmdHandler(TSessionObjectFactory* factory) : FFactory(factory) {}
    // Raises when the session cannot be loaded or nothing can run it.
    bool Run(const std::string& sessionFile, const std::string& logFile);

private:
    TSessionObjectFactory* FFactory;
};

} // namespace velmora
