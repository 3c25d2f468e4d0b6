/*
 * Builds and tears down a conversion application on top of TApp. Construct makes this object the
 * singleton and publishes its session factory in AppGlobals, BeforeDestruction undoes that in
 * reverse, and Run frees the whole object once TApp::Run returns.
 */
#include "app/ConvertApp.h"

#include "app/AppGlobals.h"
#include "core/DBNames.h"
#include "core/RttiUtil.h"
#include "platform/Exception.h"

namespace velmora {

void TConvertApp::Construct() {
    // Calling Construct again on the same object passes this check; only a different object is
    // refused.
    if (CurrentInstance() && CurrentInstance() != this) throw EAbort();
    SetInstance(this);
    FSessionObjectFactory = CreateSessionObjectFactory();
    InitFactories();
    // Published only after InitFactories, and cleared in BeforeDestruction before the factory is
    // freed, so the global does not outlive it.
    AppGlobals().SessionObjectFactory = FSessionObjectFactory.get();
    AppGlobals().ReadDateTimeAsIsoText = ReadDateTimeAsIsoText();
}

void TConvertApp::BeforeDestruction() {
    AppGlobals().SessionObjectFactory = nullptr;
    FSessionObjectFactory.reset();
    FreeFactories();
    // The manager was given the creator as its Subject, so it is freed first.
    FSessionManager.reset();
    FLogonBatchFileCreator.reset();
    SetInstance(nullptr);
}

int TConvertApp::Run() {
    int status = TApp::Run();
    FreeInstance(); // `this` is gone after this line
    return status;
}

TObject* TConvertApp::LogonBatchFileCreator() {
    if (!FLogonBatchFileCreator) {
        TClassArgs args;
        args.Subject = GetSourceLogonOption();
        args.Subject2 = GetDestLogonOption();
        FLogonBatchFileCreator = TRttiUtil::CreateObject(SessionClassName("LogonBatchFileCreator"), args);
    }
    return FLogonBatchFileCreator.get();
}

TObject* TConvertApp::SessionManager() {
    if (!FSessionManager) {
        TClassArgs args;
        // Creating the manager first creates the creator it is handed.
        args.Subject = LogonBatchFileCreator();
        FSessionManager = TRttiUtil::CreateObject(SessionClassName("SessionManager"), args);
    }
    return FSessionManager.get();
}

TConvertApp* GlobalConvertApp() {
    auto* app = dynamic_cast<TConvertApp*>(TApp::CurrentInstance());
    if (!app) throw Exception("TConvertApp not create.");
    return app;
}

} // namespace velmora
