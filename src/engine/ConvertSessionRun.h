#pragma once
// Runs a loaded conversion session through the executor: the session of the
// option model seen as the executor's session.
//
//   bool ok = RunConvertSession(executor, session, outputer);
#include "app/core/Object.h"
#include "engine/SessionExecutor.h"

namespace velmora {

class TConvertSession;

class TConvertSessionItems : public TExecutableSession {
public:
    explicit TConvertSessionItems(TConvertSession& session) : FSession(session) {}
    int GetItemCount() override;
    void ConfigOne(int i) override;
    void AfterConvertOne(int i) override;
    std::string GetItemDisplayName() override;
    std::string GetSourceName() override;
    std::string GetDestName() override;
    std::string GetSetItemWord() override;
    // The session's convert item; raises when it is not the engine's.
    TConvertItem& ConvertItem() override;

private:
    TConvertSession& FSession;
};

// Casts the three objects (a TConvertSessionExecutor, a TConvertSession and a
// TOutputer) and executes; true when every item succeeded.
bool RunConvertSession(TObject& executor, TObject& session, TObject& outputer);

} // namespace velmora
