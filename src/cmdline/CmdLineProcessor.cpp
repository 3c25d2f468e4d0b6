#include "cmdline/CmdLineProcessor.h"

namespace velmora {

TCmdLineProcessor::TCmdLineProcessor(TSessionObjectFactory* sessionObjectFactory)
    : FSessionObjectFactory(sessionObjectFactory), FLogger(&TLog::GetLogger("cmdline")) {}

TCmdLineProcessor::~TCmdLineProcessor() {
    if (FLogAppender) FLogger->RemoveAppender(FLogAppender.get());
}

std::string TCmdLineProcessor::ParamValue(const std::string& name) const {
    return velmora::ParamValue(FParams, name);
}

bool TCmdLineProcessor::Execute(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    FParams = args;
    FLogFileName = ParamValue("logfile");
    if (FLogAppender) FLogger->RemoveAppender(FLogAppender.get());
    FLogAppender = std::make_unique<TFileLogAppender>(FLogFileName);
    FLogAppender->SetInfoLevel();
    FLogger->AddAppender(FLogAppender.get());
    try {
        return Run();
    } catch (const std::exception& e) {
        FLogger->Error(e.what());
        return false;
    }
}

} // namespace velmora
