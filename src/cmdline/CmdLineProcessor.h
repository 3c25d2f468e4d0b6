#pragma once
#include "core/Log.h"
#include "core/Object.h"
#include "db/LogonOption.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TSessionObjectFactory;

// Runs the program without a window: the arguments are "name=value" pairs,
// everything the run does is written to the "cmdline" logger, whose file
// appender writes to the "logfile" argument.
class TCmdLineProcessor : public TObject {
public:
    explicit TCmdLineProcessor(TSessionObjectFactory* sessionObjectFactory = nullptr);
    ~TCmdLineProcessor() override;
    TCmdLineProcessor(const TCmdLineProcessor&) = delete;
    TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

    // False without arguments, and false with a line on standard error when
    // the log file cannot be written or is an input of the run; otherwise
    // Run inside a guard that logs an escaping failure at error level and
    // gives false.
    bool Execute(const std::vector<std::string>& args);
    // True when everything asked for succeeded; false in the base.
    virtual bool Run() { return false; }

    const TParamList& Params() const { return FParams; }
    // The trimmed value of the first argument with that name (case ignored).
    std::string ParamValue(const std::string& name) const;
    const std::string& LogFileName() const { return FLogFileName; }
    TLogger& Logger() const { return *FLogger; }
    TSessionObjectFactory* SessionObjectFactory() const { return FSessionObjectFactory; }

protected:
    TParamList FParams;
    std::string FLogFileName;
    TSessionObjectFactory* FSessionObjectFactory;
    TLogger* FLogger;
    std::unique_ptr<TFileLogAppender> FLogAppender;
    std::unique_ptr<TLogAppender> FStderrAppender; // error lines when there is no log file
};

} // namespace velmora
