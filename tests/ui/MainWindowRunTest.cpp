#include "app/Velmora.h"
#include "core/DebugHelper.h"
#include "core/Environment.h"
#include "dac/access/AccessClassInit.h"
#include "db/DBClassInit.h"
#include "dbf/sql/DBFClassInit.h"
#include "ui/GuiRunner.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

extern "C" void VelmoraTestRegisterClasses() {
    RegisterAccessProvider();
    RegisterDBFProvider();
    UAccessDBClassInit();
    UDBFDBClassInit();
}

// The graphical road without arguments: the main window titled "Velmora"
// appears and, as nothing is logged on, offers the logon dialog; while it is
// open the run is graphical and errors are collected.
TEST(MainWindowRun, NoArgumentsShowsTheMainWindow) {
    int argc = 1;
    char name[] = "ui_tests";
    char* argv[] = {name, nullptr};
    QApplication qapp(argc, argv);
    TApp::SetCommandLine(1, argv);
    TDBToDB::SetGuiRunner(RunMainWindow);

    QString title;
    bool guiRun = false, collecting = false;
    // Not logged on: the first show brings up the logon dialog; cancel it.
    QTimer::singleShot(50, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible()) {
                title = main->windowTitle();
                guiRun = IsGuiRun();
                collecting = TExceptionStat::Installed();
                main->close();
            }
    });
    TVelmora* app = TVelmora::Instance();
    EXPECT_FALSE(app->IsCommandLineMode());
    EXPECT_EQ(app->Run(), 0);

    EXPECT_EQ(title, "Velmora");
    EXPECT_TRUE(guiRun);
    EXPECT_TRUE(collecting);
    EXPECT_FALSE(TExceptionStat::Installed()); // freed after the window closed
    EXPECT_EQ(TApp::CurrentInstance(), nullptr);
}
