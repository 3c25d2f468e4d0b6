/*
 * Wires the command-line run into the application: it hands the session runner to
 * TConvertSessionCmdHandler and installs a runner that builds a TDBConvertCmdLineProcessor from
 * the application's factories. A TRunReport lives for one run and is made active, so that each
 * session run adds its results and an appender on the "cmdline" logger adds its error-level lines.
 * After the processor finishes, the appender and the active report are taken away before the
 * report is written. The exit status is then settled from the run, an interrupting signal and the
 * report write.
 */
#include "cmdline/CmdLineClassInit.h"

#include "app/DBConvertApp.h"
#include "cmdline/ConvertSessionCmdHandler.h"
#include "cmdline/DBConvertCmdLineProcessor.h"
#include "cmdline/RunInterruptHandlers.h"
#include "cmdline/RunReport.h"
#include "core/Log.h"
#include "core/RttiUtil.h"
#include "db/LogonOption.h"
#include "dbf/index/IndexBuildProgress.h"
#include "engine/Outputer.h"
#include "engine/RunInterrupt.h"
#include "engine/SessionExecutor.h"
#include "session/ConvertSession.h"

#include <iostream>

namespace velmora {

namespace {

// A loaded session run by the engine's executor into the log outputer; true
// when every item succeeded.
bool RunConvertSession(TObject& executor, TObject& session, TObject& outputer) {
    auto* ex = TRttiUtil::Cast<TConvertSessionExecutor>(&executor);
    bool verify = false;
    ParseVerifyArgument(TApp::CommandLine(), verify);
    ex->SetVerify(verify);
    ex->SetSession(TRttiUtil::Cast<TConvertSession>(&session));
    ex->SetOutputer(TRttiUtil::Cast<TOutputer>(&outputer));
    bool ok = ex->Execute();
    auto* session_ = TRttiUtil::Cast<TConvertSession>(&session);
    if (TRunReport* report = TRunReport::Active()) report->AddSession(session_->FileName(), ex->Results());
    // The executor keeps no pointer to the session, which the caller frees after this returns.
    ex->SetSession(nullptr);
    return ok;
}

// The run's error lines, for the report.
class TReportErrorAppender : public TLogAppender {
public:
    explicit TReportErrorAppender(TRunReport& report) : FReport(report) { SetErrorLevel(); }
    void Append(const std::string& taggedText) override {
        const std::string tag = "[error]\t";
        // rfind at position 0 is a prefix test: "[error]\tdisk full" is reported as "disk full";
        // text without the tag is kept whole.
        FReport.AddError(taggedText.rfind(tag, 0) == 0 ? taggedText.substr(tag.size()) : taggedText);
    }

private:
    TRunReport& FReport;
};

} // namespace

void InstallCommandLineRunner() {
    TConvertSessionCmdHandler::SetSessionRun(RunConvertSession);
    TDBConvertApp::SetCommandLineRunner([](TDBConvertApp& app) -> int {
        const std::vector<std::string>& args = TApp::CommandLine();
        std::string reportFile = ParamValue(args, "report");
        // Active only while the processor runs; RunConvertSession adds each session's results
        // through TRunReport::Active().
        TRunReport report;
        TRunReport::SetActive(&report);
        TReportErrorAppender errors(report);
        TLogger& logger = TLog::GetLogger("cmdline");
        logger.AddAppender(&errors);
        InstallRunInterruptHandlers();
        // A signal also ends an index build, leaving the index for REINDEX.
        TIndexBuildProgressScope indexBuild([] { return InterruptSignal() == 0; });
        int status = 1;
        try {
            TDBConvertCmdLineProcessor processor(app.SourceDBObjectFactory(), app.DestDBObjectFactory(),
                                                 app.SourceConvertObjectFactory(),
                                                 app.DestConvertObjectFactory(), app.SessionObjectFactory());
            status = processor.Execute(args) ? 0 : 1;
            if (int signal = InterruptSignal())
                processor.Logger().Info("Stopped by signal " + std::to_string(signal) + " (" +
                                        (signal == 2    ? "SIGINT"
                                         : signal == 15 ? "SIGTERM"
                                                        : "signal") +
                                        "): the rows written so far are kept.");
        } catch (...) {
            // The log file itself failed (the guard's own error line could
            // not be written): still a failed run.
            status = 1;
        }
        // The appender and the report are locals of this call, so they are detached before they go
        // out of scope.
        logger.RemoveAppender(&errors);
        TRunReport::SetActive(nullptr);
        status = InterruptExitStatus(status);
        if (!reportFile.empty()) {
            try {
                report.Write(reportFile, status);
            } catch (const std::exception& e) {
                std::cerr << e.what() << std::endl;
                // A report that cannot be written fails a run that would otherwise succeed.
                if (status == 0) status = 1;
            }
        }
        return status;
    });
}

} // namespace velmora
