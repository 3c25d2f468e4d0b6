/*
 * Runs the GUI with a QApplication subclass that catches exceptions at event delivery.
 * RunMainWindow installs application-wide hooks, shows the main form over the app's two factories
 * and blocks in the event loop, then clears those hooks in reverse order.
 */
#include "ui/GuiRunner.h"

#include "app/DBToDB.h"
#include "core/DebugHelper.h"
#include "core/Environment.h"
#include "ui/MainForm.h"
#include "ui/ProblemReport.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

#include <memory>

namespace velmora {

namespace {

// Exceptions must not cross Qt's event loop: report them here.
class TVelmoraApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            // An exception from any event handler ends here; the event then counts as not handled.
            TApp::HandleException(e.what());
        } catch (...) {
            TApp::HandleException("Unknown exception");
        }
        return false;
    }
};

} // namespace

void RunMainWindow(TDBToDB& app) {
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // outlive it.
    static int argc = 1;
    static char name[] = "velmora";
    static char* argv[] = {name, nullptr};
    // A host that already made the Qt application object (the GUI tests)
    // keeps it; otherwise the run owns one.
    std::unique_ptr<TVelmoraApplication> qapp;
    if (!QCoreApplication::instance()) qapp = std::make_unique<TVelmoraApplication>(argc, argv);
    QApplication::setApplicationName("Velmora");
    QApplication::setApplicationDisplayName("Velmora");
    SetScreenScaleSource([] {
        QScreen* s = QGuiApplication::primaryScreen();
        // The scale is logical DPI over 96: 144 dpi gives 1.5, and with no primary screen the
        // scale is 1.0.
        return s ? s->logicalDotsPerInchX() / 96.0 : 1.0;
    });
    TExceptionStat::SetReporter([](const std::string& message, const std::string& errors) {
        ShowProblemReport(message, errors, QApplication::activeWindow());
    });
    QApplication::setWindowIcon(QIcon::fromTheme("velmora"));
    // The form is declared after qapp, so it is destroyed first when the function returns, while
    // the application object still exists.
    TMainForm form(app.SourceDBObjectFactory(), app.DestDBObjectFactory());
    form.show();
    QApplication::exec();
    TExceptionStat::SetReporter(nullptr);
    SetScreenScaleSource(nullptr);
}

} // namespace velmora
