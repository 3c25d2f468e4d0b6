#pragma once
#include "app/App.h"
#include "app/ConvertSessionObjectFactory.h"

namespace velmora {

// A conversion application: sessions, their factory and manager, and the
// batch-file creator.
class TConvertApp : public TApp {
public:
    // Runs and then frees the application object.
    int Run() override;

    // --- virtual operations in slot order ---
    virtual void InitFactories() = 0;
    virtual void FreeFactories() = 0;
    virtual std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() = 0;
    virtual bool ReadDateTimeAsIsoText() const { return false; }
    virtual TObject* GetSourceLogonOption() = 0;
    virtual TObject* GetDestLogonOption() = 0;

    TConvertSessionObjectFactory* SessionObjectFactory() const { return FSessionObjectFactory.get(); }
    // The session manager and the batch-file creator belong to later
    // subsystems; they are made by name on first use and owned here.
    TObject* SessionManager();
    TObject* LogonBatchFileCreator();

    // The construction steps (after the C++ constructors, so that the
    // virtual operations reach the product's classes). A second application
    // object is refused with EAbort.
    void Construct();

protected:
    // Frees the session object factory, the database factories, the session
    // manager and the batch-file creator, in that order, and clears the
    // singleton.
    void BeforeDestruction() override;

private:
    std::unique_ptr<TConvertSessionObjectFactory> FSessionObjectFactory;
    std::unique_ptr<TObject> FLogonBatchFileCreator;
    std::unique_ptr<TObject> FSessionManager;
};

// The singleton typed as TConvertApp; fails with "TConvertApp not create.".
TConvertApp* GlobalConvertApp();

} // namespace velmora
