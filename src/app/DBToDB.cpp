/*
 * Runs the graphical interface through a runner installed by SetGuiRunner, throwing when none is
 * installed, and supplies the database-to-database session object factory.
 */
#include "app/DBToDB.h"

#include "app/DBToDBSessionObjectFactory.h"
#include "platform/Exception.h"

namespace velmora {

namespace {

TDBToDB::TGuiRunner& GuiRunner() {
    // A function-local static shared by every instance; RunGui checks it before calling.
    static TDBToDB::TGuiRunner runner;
    return runner;
}

} // namespace

void TDBToDB::SetGuiRunner(TGuiRunner runner) {
    GuiRunner() = std::move(runner);
}

void TDBToDB::RunGui() {
    if (!GuiRunner())
        throw Exception("This build has no graphical interface; start it with arguments to convert.");
    GuiRunner()(*this);
}

std::unique_ptr<TConvertSessionObjectFactory> TDBToDB::CreateSessionObjectFactory() {
    return TDBToDBSessionObjectFactory::Make();
}

} // namespace velmora
