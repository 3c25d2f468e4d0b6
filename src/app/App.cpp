/*
 * Holds the one application object of the process and picks how it runs. Run takes the
 * command-line path when SetCommandLine stored any argument, otherwise the graphical path, with an
 * exception log and error collector set up around RunGui. GApp is the pointer read through
 * Instance, while GOwnedApp owns the object given to AdoptInstance; FreeInstance calls
 * BeforeDestruction before destroying it. The constructor installs a terminate handler that routes
 * any uncaught exception through HandleException.
 */
#include "app/App.h"

#include "core/DebugHelper.h"
#include "core/Environment.h"
#include "platform/Exception.h"

#include <exception>

namespace velmora {

namespace {

TApp* GApp = nullptr;            // the singleton, once constructed
std::unique_ptr<TApp> GOwnedApp; // owns it
std::vector<std::string> GArgs;

// Called by std::terminate; rethrowing the pending exception is the only way to read its message,
// and abort follows whether or not there was one.
void TerminateHandler() {
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            TApp::HandleException(ex.what());
        } catch (...) {
            TApp::HandleException("Unknown exception");
        }
    }
    std::abort();
}

} // namespace

TApp::TApp() {
    std::string exe = ExecutableName();
    // An empty executable name falls back to "velmora", so FAppName is never empty.
    FAppName = exe.empty() ? std::string("velmora") : exe;
    std::set_terminate(TerminateHandler);
}

TApp::~TApp() {
    // Clears the singleton only if it still points here, so destroying any other TApp leaves it
    // alone.
    if (GApp == this) GApp = nullptr;
}

void TApp::SetCommandLine(int argc, char** argv) {
    GArgs.clear();
    for (int i = 1; i < argc; ++i)
        GArgs.emplace_back(argv[i]);
}

const std::vector<std::string>& TApp::CommandLine() {
    return GArgs;
}

bool TApp::IsCommandLineMode() const {
    return !GArgs.empty();
}

TApp* TApp::Instance() {
    if (!GApp) throw Exception("TApp not create.");
    return GApp;
}

void TApp::SetInstance(TApp* app) {
    GApp = app;
}

TApp* TApp::CurrentInstance() {
    return GApp;
}

TApp* TApp::AdoptInstance(std::unique_ptr<TApp> app) {
    if (GOwnedApp) throw EAbort();
    GOwnedApp = std::move(app);
    return GOwnedApp.get();
}

// BeforeDestruction runs while the subclass is still whole, so its override is reached; GApp is
// cleared only after the destructor.
void TApp::FreeInstance() {
    if (!GOwnedApp) return;
    GOwnedApp->BeforeDestruction();
    GOwnedApp.reset();
    GApp = nullptr;
}

bool TApp::RunCommandLine() {
    return false;
}

int TApp::Run() {
    TLog::Global().Debug("Start " + FAppName);
    if (IsCommandLineMode()) {
        // Nothing graphical is set up: no exception.log, no error collector.
        try {
            // The boolean result is ignored; only a thrown std::exception sets the status to 1.
            RunCommandLine();
        } catch (const std::exception& e) {
            TLog::Global().Debug(e.what());
            FCommandLineStatus = 1; // the run did not do what it was asked
        }
        return FCommandLineStatus;
    }
    FGuiMode = true;
    FExceptionLogAppender = std::make_unique<TFileLogAppender>(GetExceptionLogPath(FAppName));
    FExceptionLogAppender->SetErrorLevel();
    TLog::Global().AddAppender(FExceptionLogAppender.get());
    TExceptionStat::Install();
    // The appender and the collector live exactly as long as the window.
    struct TGuiLogging {
        TApp& App;
        // Runs on every way out of RunGui, thrown or not; the appender is removed from the global
        // log before it is destroyed.
        ~TGuiLogging() {
            TLog::Global().RemoveAppender(App.FExceptionLogAppender.get());
            App.FExceptionLogAppender.reset();
            TExceptionStat::Uninstall();
        }
    } guiLogging{*this};
    RunGui();
    return 0;
}

void TApp::GetSystemInfo(std::string& text) const {
    if (!text.empty()) text += "\r\n";
    text += GetOperatingSystemDescription();
    text += "\r\nSystem Language: " + GetSystemLanguageName();
    text += "\r\nSystem Decimal Separator: " + GetSystemDecimalSeparator();
}

void TApp::HandleException(const std::string& message) {
    TLog::Global().Error(message);
    if (IsGuiRun()) TExceptionStat::Report(message);
    TExceptionStat::ClearErrors();
}

bool IsGuiRun() {
    return GApp && GApp->GuiMode();
}

TApp* GlobalApp() {
    return TApp::Instance();
}

} // namespace velmora
