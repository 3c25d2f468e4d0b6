/*
 * Adapts a TConvertSession to the executor's session interface, with every call forwarded to the
 * wrapped session. RunConvertSession casts the three objects it is given and gives the executor
 * the adapter and the outputer. It then executes and detaches the session again before returning.
 */
#include "engine/ConvertSessionRun.h"

#include "app/core/RttiUtil.h"
#include "engine/ConvertItem.h"
#include "engine/Outputer.h"
#include "session/ConvertSession.h"

namespace velmora {

int TConvertSessionItems::GetItemCount() {
    return FSession.GetItemCount();
}
void TConvertSessionItems::ConfigOne(int i) {
    FSession.ConfigOne(i);
}
void TConvertSessionItems::AfterConvertOne(int i) {
    FSession.AfterConvertOne(i);
}
std::string TConvertSessionItems::GetItemDisplayName() {
    return FSession.GetItemDisplayName();
}
std::string TConvertSessionItems::GetSourceName() {
    return FSession.GetSourceName();
}
std::string TConvertSessionItems::GetDestName() {
    return FSession.GetDestName();
}

std::string TConvertSessionItems::GetSetItemWord() {
    // The word for the items of a set is chosen from the source type. Any type other than the two
    // named here counts as files.
    const std::string& type = FSession.ConvertTypeOptions().SourceType;
    if (type == "TableSet") return "tables";
    if (type == "MongoCollectionSet") return "collections";
    return "files";
}

TConvertItem& TConvertSessionItems::ConvertItem() {
    return *TRttiUtil::Cast<TConvertItem>(&FSession.ConvertItem());
}

bool RunConvertSession(TObject& executor, TObject& session, TObject& outputer) {
    auto* ex = TRttiUtil::Cast<TConvertSessionExecutor>(&executor);
    TConvertSessionItems items(*TRttiUtil::Cast<TConvertSession>(&session));
    ex->SetSession(&items);
    ex->SetOutputer(TRttiUtil::Cast<TOutputer>(&outputer));
    bool ok = ex->Execute();
    // The adapter is a local of this call, so the executor's pointer to it is cleared before the
    // adapter goes away.
    ex->SetSession(nullptr);
    return ok;
}

} // namespace velmora
