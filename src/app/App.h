#pragma once
#include "core/Log.h"
#include "core/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

// Any application: the run-mode choice and the graphical run's logging.
// Exactly one application object exists per process (see Instance).
class TApp : public TObject {
public:
    TApp();
    ~TApp() override;
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    // The arguments of this process (without the program path).
    static void SetCommandLine(int argc, char** argv);
    static const std::vector<std::string>& CommandLine();

    // --- virtual operations in slot order ---
    virtual bool IsCommandLineMode() const;
    // Fails with "TApp not create." when there is no application object.
    static TApp* Instance();
    // One call per process; returns the exit status.
    virtual int Run();
    // Does nothing and returns false here.
    virtual bool RunCommandLine();
    virtual void RunGui() = 0;
    virtual void GetSystemInfo(std::string& text) const;

    bool GuiMode() const { return FGuiMode; }
    const std::string& AppName() const { return FAppName; }
    TFileLogAppender* ExceptionLogAppender() const { return FExceptionLogAppender.get(); }
    // Exit status of the last command-line run (0 when it succeeded).
    int CommandLineStatus() const { return FCommandLineStatus; }

    // Unhandled exceptions: log at error level, show the problem report in a
    // graphical run, then clear the error collector.
    static void HandleException(const std::string& message);

    // The application object, or null.
    static TApp* CurrentInstance();
    // Takes ownership of the new singleton; a second one is refused silently
    // (EAbort).
    static TApp* AdoptInstance(std::unique_ptr<TApp> app);
    // Tears the singleton down (BeforeDestruction, then the destructor).
    static void FreeInstance();

protected:
    // Runs while the whole object still exists, before the destructors.
    virtual void BeforeDestruction() {}
    static void SetInstance(TApp* app);
    int FCommandLineStatus = 0;

private:
    bool FGuiMode = false;
    std::string FAppName;
    std::unique_ptr<TFileLogAppender> FExceptionLogAppender;
};

// True only while an application object exists in graphical mode.
bool IsGuiRun();
// The singleton typed as TApp; fails with "TApp not create.".
TApp* GlobalApp();

} // namespace velmora
