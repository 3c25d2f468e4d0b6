#pragma once
#include "app/DBConvertApp.h"

#include <functional>

namespace velmora {

// The database-to-database product line with its main window.
class TDBToDB : public TDBConvertApp {
public:
    // Starts the window toolkit, titles the application "Velmora", shows the
    // main window and runs the message loop until it closes. The toolkit
    // side is installed by program entry (the core stays free of it).
    void RunGui() override;
    std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() override;
    bool ReadDateTimeAsIsoText() const override { return true; }

    using TGuiRunner = std::function<void(TDBToDB& app)>;
    static void SetGuiRunner(TGuiRunner runner);
};

} // namespace velmora
