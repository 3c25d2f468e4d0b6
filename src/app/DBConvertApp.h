#pragma once
#include "app/ConvertApp.h"
#include "app/DBConvertObjectFactory.h"
#include "app/DBObjectFactory.h"

#include <functional>

namespace velmora {

// A conversion between two databases: one database factory and one convert
// factory per side.
class TDBConvertApp : public TConvertApp {
public:
    // Runs the command-line processor (installed by the command-line
    // folder, see SetCommandLineRunner) with this application's factories.
    bool RunCommandLine() override;
    // Adds "Source DB Version: " / "Dest DB Version: " lines for connected sides.
    void GetSystemInfo(std::string& text) const override;
    void InitFactories() override;
    void FreeFactories() override;
    TObject* GetSourceLogonOption() override;
    TObject* GetDestLogonOption() override;
    virtual void InitSourceDBType() = 0;
    virtual void InitDestDBType() = 0;
    virtual bool SameDBType() const { return false; }

    // "DB Type: <type>" CR LF "Version: <server version>" while connected, else "".
    std::string GetSourceDBInfo() const;
    std::string GetDestDBInfo() const;

    const std::string& SourceDBType() const { return FSourceDBType; }
    const std::string& DestDBType() const { return FDestDBType; }
    TDBObjectFactory* SourceDBObjectFactory() const { return FSourceDBObjectFactory.get(); }
    TDBObjectFactory* DestDBObjectFactory() const;
    TDBConvertObjectFactory* SourceConvertObjectFactory() const { return FSourceConvertObjectFactory.get(); }
    TDBConvertObjectFactory* DestConvertObjectFactory() const { return FDestConvertObjectFactory.get(); }

    // The command-line processor: given the application, returns the exit
    // status of the run. Installed by program entry.
    using TCommandLineRunner = std::function<int(TDBConvertApp& app)>;
    static void SetCommandLineRunner(TCommandLineRunner runner);

protected:
    std::string FSourceDBType;
    std::string FDestDBType;

private:
    std::unique_ptr<TDBObjectFactory> FSourceDBObjectFactory;
    std::unique_ptr<TDBObjectFactory> FDestDBObjectFactory; // null when shared with the source
    std::unique_ptr<TDBConvertObjectFactory> FSourceConvertObjectFactory;
    std::unique_ptr<TDBConvertObjectFactory> FDestConvertObjectFactory;
};

// The singleton typed as TDBConvertApp; fails with "TDBConvertApp not create.".
TDBConvertApp* GlobalDBConvertApp();

} // namespace velmora
