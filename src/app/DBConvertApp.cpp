/*
 * Runs a conversion between two databases. It builds one database factory and one convert factory
 * per side and publishes them through AppGlobals. InitFactories first asks the subclass for both
 * database types, because the factories are built from them. When SameDBType is true, the source
 * database factory serves both sides. FreeFactories clears the globals before destroying the
 * factories. Command-line runs call a function installed through SetCommandLineRunner.
 */
#include "app/DBConvertApp.h"

#include "app/AppGlobals.h"
#include "dac/DacConnection.h"
#include "platform/Exception.h"

namespace velmora {

namespace {

// A function-local static, so one runner is shared by every instance; it stays empty until
// SetCommandLineRunner is called.
TDBConvertApp::TCommandLineRunner& Runner() {
    static TDBConvertApp::TCommandLineRunner runner;
    return runner;
}

std::string ServerVersionOf(TDBObjectFactory* f) {
    if (!f || !f->IsConnected()) return {};
    return f->GetConnection()->ServerVersion();
}

std::string DBInfo(TDBObjectFactory* f, const std::string& type) {
    if (!f || !f->IsConnected()) return {};
    // Lines are joined with CR LF. The version comes from the connection, so this is only called
    // once the side is connected.
    return "DB Type: " + type + "\r\nVersion: " + ServerVersionOf(f);
}

} // namespace

void TDBConvertApp::SetCommandLineRunner(TCommandLineRunner runner) {
    Runner() = std::move(runner);
}

bool TDBConvertApp::RunCommandLine() {
    if (!Runner()) return false;
    // The exit status is kept in FCommandLineStatus. The result is false both when no runner is
    // installed and when the status is non-zero.
    FCommandLineStatus = Runner()(*this);
    return FCommandLineStatus == 0;
}

void TDBConvertApp::GetSystemInfo(std::string& text) const {
    TConvertApp::GetSystemInfo(text);
    if (SourceDBObjectFactory() && SourceDBObjectFactory()->IsConnected())
        text += "\r\nSource DB Version: " + ServerVersionOf(SourceDBObjectFactory());
    if (DestDBObjectFactory() && DestDBObjectFactory()->IsConnected())
        text += "\r\nDest DB Version: " + ServerVersionOf(DestDBObjectFactory());
}

void TDBConvertApp::InitFactories() {
    InitSourceDBType();
    InitDestDBType();
    // An empty type makes no factory, so the side's accessors return null and its convert factory
    // is given a null source.
    if (!FSourceDBType.empty()) FSourceDBObjectFactory = std::make_unique<TDBObjectFactory>(FSourceDBType);
    // With a shared type no dest factory is built; DestDBObjectFactory then returns the source
    // one.
    if (!SameDBType() && !FDestDBType.empty())
        FDestDBObjectFactory = std::make_unique<TDBObjectFactory>(FDestDBType);
    FSourceConvertObjectFactory = std::make_unique<TDBConvertObjectFactory>();
    // The connection is not fetched here; the convert factory asks the source for it on first use.
    FSourceConvertObjectFactory->SetConnectionSource(SourceDBObjectFactory());
    FDestConvertObjectFactory = std::make_unique<TDBConvertObjectFactory>();
    FDestConvertObjectFactory->SetConnectionSource(DestDBObjectFactory());

    TAppGlobals& g = AppGlobals();
    g.SourceDBObjectFactory = SourceDBObjectFactory();
    g.DestDBObjectFactory = DestDBObjectFactory();
    g.SourceConvertObjectFactory = FSourceConvertObjectFactory.get();
    g.DestConvertObjectFactory = FDestConvertObjectFactory.get();
}

void TDBConvertApp::FreeFactories() {
    TAppGlobals& g = AppGlobals();
    // The globals are cleared before the resets, so no global is left pointing at a freed factory.
    g.SourceDBObjectFactory = g.DestDBObjectFactory = nullptr;
    g.SourceConvertObjectFactory = g.DestConvertObjectFactory = nullptr;
    FDestDBObjectFactory.reset();
    FSourceDBObjectFactory.reset();
    FSourceConvertObjectFactory.reset();
    FDestConvertObjectFactory.reset();
}

TDBObjectFactory* TDBConvertApp::DestDBObjectFactory() const {
    return SameDBType() ? FSourceDBObjectFactory.get() : FDestDBObjectFactory.get();
}

TObject* TDBConvertApp::GetSourceLogonOption() {
    return SourceDBObjectFactory() ? SourceDBObjectFactory()->GetLogonOption() : nullptr;
}

TObject* TDBConvertApp::GetDestLogonOption() {
    return DestDBObjectFactory() ? DestDBObjectFactory()->GetLogonOption() : nullptr;
}

std::string TDBConvertApp::GetSourceDBInfo() const {
    return DBInfo(SourceDBObjectFactory(), FSourceDBType);
}

std::string TDBConvertApp::GetDestDBInfo() const {
    return DBInfo(DestDBObjectFactory(), FDestDBType);
}

TDBConvertApp* GlobalDBConvertApp() {
    auto* app = dynamic_cast<TDBConvertApp*>(TApp::CurrentInstance());
    // dynamic_cast yields null both when there is no current instance and when it is another
    // application class, and either case throws.
    if (!app) throw Exception("TDBConvertApp not create.");
    return app;
}

} // namespace velmora
