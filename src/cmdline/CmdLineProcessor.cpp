#include "cmdline/CmdLineProcessor.h"

#include "cmdline/CmdLineUsage.h"

#include <iostream>

namespace velmora {

namespace {

// Without a log file the failures of a run go to standard error, so that a
// run from a terminal says why it failed.
class TStderrLogAppender : public TLogAppender {
public:
    void Append(const std::string& taggedText) override { std::cerr << taggedText << std::endl; }
};

} // namespace

TCmdLineProcessor::TCmdLineProcessor(TSessionObjectFactory* sessionObjectFactory)
    : FSessionObjectFactory(sessionObjectFactory), FLogger(&TLog::GetLogger("cmdline")) {}

TCmdLineProcessor::~TCmdLineProcessor() {
    if (FLogAppender) FLogger->RemoveAppender(FLogAppender.get());
    if (FStderrAppender) FLogger->RemoveAppender(FStderrAppender.get());
}

std::string TCmdLineProcessor::ParamValue(const std::string& name) const {
    return velmora::ParamValue(FParams, name);
}

bool TCmdLineProcessor::Execute(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    FParams = args;
    FLogFileName = ParamValue("logfile");
    // A log file that cannot take the run's lines, or that is one of its
    // inputs (appending would damage it), ends the run before it starts.
    std::string problem = LogFileProblem(FParams);
    if (!problem.empty()) {
        std::cerr << problem << std::endl;
        return false;
    }
    if (FLogAppender) FLogger->RemoveAppender(FLogAppender.get());
    FLogAppender = std::make_unique<TFileLogAppender>(FLogFileName);
    FLogAppender->SetInfoLevel();
    FLogger->AddAppender(FLogAppender.get());
    if (FLogFileName.empty() && !FStderrAppender) {
        FStderrAppender = std::make_unique<TStderrLogAppender>();
        FStderrAppender->SetErrorLevel();
        FLogger->AddAppender(FStderrAppender.get());
    }
    try {
        return Run();
    } catch (const std::exception& e) {
        FLogger->Error(e.what());
        return false;
    }
}

} // namespace velmora
