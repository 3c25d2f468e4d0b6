/*
 * Tests the application object's lifecycle: global accessors that throw before it exists,
 * TVelmora::Instance publishing its factories into AppGlobals, and FreeInstance clearing them
 * again. They also cover the switch to command-line mode when arguments are given, with an
 * injectable runner, and the NotShowLaunch registry setting. The singleton, command line, runner
 * and registry value are process-wide, so tests that change them restore them or free the instance
 * before ending.
 */
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/Velmora.h"
#include "core/DebugHelper.h"
#include "core/Environment.h"
#include "platform/RegistryStore.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Runs f and returns the what() text of any std::exception it throws, or "(no failure)" when it
// returns normally.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// argv[0] is fixed to "velmora". The pointers refer into the by-value copy args, which lives until
// the call returns.
void SetArgs(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("velmora")};
    for (auto& a : args)
        argv.push_back(a.data());
    TApp::SetCommandLine(static_cast<int>(argv.size()), argv.data());
}

} // namespace

TEST(App, AccessorsFailWithoutTheApplicationObject) {
    // Before any instance exists, each accessor throws with a message naming its class.
    EXPECT_EQ(Message([] { GlobalApp(); }), "TApp not create.");
    EXPECT_EQ(Message([] { GlobalConvertApp(); }), "TConvertApp not create.");
    EXPECT_EQ(Message([] { GlobalDBConvertApp(); }), "TDBConvertApp not create.");
    EXPECT_FALSE(IsGuiRun());
}

TEST(App, ConstructionPublishesFactoriesAndDestructionClearsThem) {
    TVelmora* app = TVelmora::Instance();
    EXPECT_EQ(TVelmora::Instance(), app);
    EXPECT_EQ(GlobalDBConvertApp(), app);
    EXPECT_EQ(app->SourceDBType(), "Access");
    EXPECT_EQ(app->DestDBType(), "Dbf");
    EXPECT_NE(app->SourceDBObjectFactory(), app->DestDBObjectFactory());
    TAppGlobals& g = AppGlobals();
    EXPECT_EQ(g.SessionObjectFactory, app->SessionObjectFactory());
    EXPECT_EQ(g.SourceDBObjectFactory, app->SourceDBObjectFactory());
    EXPECT_EQ(g.DestConvertObjectFactory, app->DestConvertObjectFactory());
    EXPECT_TRUE(g.ReadDateTimeAsIsoText);
    EXPECT_EQ(app->SessionObjectFactory()->GetConvertTypeByExt(".ula"), "TableSetToTableSet");

    // A second application object is refused silently.
    TVelmora second;
    EXPECT_THROW(second.Construct(), EAbort);

    // Without connections only the three system lines are given.
    std::string info;
    app->GetSystemInfo(info);
    // Starts at 1 and adds one per CRLF, so three lines means exactly two separators.
    size_t lines = 1;
    for (size_t p = 0; (p = info.find("\r\n", p)) != std::string::npos; p += 2)
        ++lines;
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos);
    EXPECT_NE(info.find("\r\nSystem Decimal Separator: "), std::string::npos);
    EXPECT_EQ(app->GetSourceDBInfo(), "");

    TApp::FreeInstance();
    EXPECT_EQ(Message([] { GlobalApp(); }), "TApp not create.");
    EXPECT_EQ(AppGlobals().SessionObjectFactory, nullptr);
    EXPECT_EQ(AppGlobals().SourceDBObjectFactory, nullptr);
}

TEST(App, AnyArgumentRunsTheCommandLineWithoutGraphicalSetUp) {
    SetArgs({"anything=1"});
    TVelmora* app = TVelmora::Instance();
    EXPECT_TRUE(app->IsCommandLineMode());
    TDBConvertApp* seen = nullptr;
    TDBConvertApp::SetCommandLineRunner([&](TDBConvertApp& a) {
        seen = &a;
        EXPECT_FALSE(IsGuiRun());
        return 0;
    });
    EXPECT_EQ(app->Run(), 0); // frees the application object
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(TApp::CurrentInstance(), nullptr);
    // A run that succeeds writes no exception log.
    EXPECT_FALSE(std::filesystem::exists(GetAppDataFolder("velmora") + "exception.log"));

    // A command-line run that throws is logged, ends normally and reports
    // the failure in its exit status.
    TDBConvertApp::SetCommandLineRunner([](TDBConvertApp&) -> int { throw Exception("boom"); });
    // A new instance is created, since the run above freed the last one.
    EXPECT_EQ(TVelmora::Instance()->Run(), 1);
    EXPECT_NE(TDebugHelper::GetLogText().find("[debug]\tboom"), std::string::npos);
    // Resets the runner and arguments so later tests start in normal mode.
    TDBConvertApp::SetCommandLineRunner(nullptr);
    SetArgs({});
    EXPECT_FALSE(TVelmora::Instance()->IsCommandLineMode());
    TApp::FreeInstance();
}

TEST(App, NotShowLaunchSetting) {
    TRegistryStore store;
    // With the value deleted, Load recreates it empty and the launch screen is shown.
    store.DeleteValue(TAppSettings::Key, "NotShowLaunch");
    TAppSettings::Load();
    EXPECT_TRUE(TAppSettings::ShowLaunch());
    EXPECT_EQ(store.ReadString(TAppSettings::Key, "NotShowLaunch"), ""); // created empty

    struct {
        const char* Value;
        bool Show;
    } cases[] = {{"-1", false}, {"true", false}, {"0", true}, {"False", true}, {"garbage", true}};
    for (const auto& c : cases) {
        store.WriteString(TAppSettings::Key, "NotShowLaunch", c.Value);
        TAppSettings::Load();
        EXPECT_EQ(TAppSettings::ShowLaunch(), c.Show) << c.Value;
    }
    // The setting is stored as "-1" for true and "0" for false.
    TAppSettings::SetNotShowLaunch(true);
    EXPECT_EQ(store.ReadString(TAppSettings::Key, "NotShowLaunch"), "-1");
    TAppSettings::SetNotShowLaunch(false);
    EXPECT_EQ(store.ReadString(TAppSettings::Key, "NotShowLaunch"), "0");
}
