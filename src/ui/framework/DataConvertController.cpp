/*
 * Implements the controller tree. InitUI creates the view and wires its change event, so a user's
 * edit saves the options and notifies upward inside a guard that shows any failure. LoadTree fills
 * views from the top down with events off, and SaveTree writes from the bottom up. ValidateTree
 * stops at the first failure. The form mapper applies each of these over its top-level controllers
 * in registration order.
 */
#include "ui/framework/DataConvertController.h"

#include "session/DataConvertModel.h"

namespace velmora {

TDataConvertController::TDataConvertController() = default;
TDataConvertController::~TDataConvertController() = default;

TDataConvertController&
TDataConvertController::AddSubController(std::unique_ptr<TDataConvertController> sub) {
    FSubControllers.push_back(std::move(sub));
    return *FSubControllers.back();
}

// A controller that holds sub-controllers and does not override this throws; a leaf passes.
void TDataConvertController::InitUIForSubControllers() {
    if (!FSubControllers.empty())
        throw Exception("Should inherited InitUIForSubControllers for " + ClassName());
}

void TDataConvertController::InitUI(TPartUIPackage* package) {
    // The package is stored first because CreateView casts it through PackageAs.
    FPackage = package;
    CreateView();
    // A change is handled inside a signal: a failure is shown, never thrown.
    if (FView) FView->OnChange = [this] { FView->Guarded([this] { ViewChanged(); }); };
    InitUIForSubControllers();
}

void TDataConvertController::ViewChanged() {
    SaveSessionOptions();
    NotifyChange();
}

void TDataConvertController::NotifyChange() {
    // With no listener nothing happens, not even Refresh. With a listener, the options refresh
    // first, so the listener sees refreshed options.
    if (!OnChange) return;
    if (FOptions) FOptions->Refresh();
    OnChange();
}

void TDataConvertController::SaveAndNotify() {
    SaveTree();
    NotifyChange();
}

void TDataConvertController::LoadTree() {
    try {
        // Only this controller's view is silenced; each sub-controller silences its own.
        // TEventsOff switches events back on even when loading throws.
        TEventsOff off(FView.get());
        LoadSessionOptions();
    } catch (const std::exception& e) {
        throw Exception("Class: " + ClassName() + ".LoadSessionOptions, " + e.what());
    }
    for (auto& sub : FSubControllers)
        sub->LoadTree();
}

void TDataConvertController::SaveTree() {
    // Children save before the parent, so the parent's SaveSessionOptions sees the options already
    // updated below it.
    for (auto& sub : FSubControllers)
        sub->SaveTree();
    try {
        SaveSessionOptions();
    } catch (const std::exception& e) {
        throw Exception("Class: " + ClassName() + ".SaveSessionOptions, " + e.what());
    }
}

TViewValidation TDataConvertController::ValidateTree() {
    TViewValidation result;
    // The page used for a failure is the view's form, else the package's form, else null. A view
    // failure skips the controller's own check, and an exception counts as a failure carrying its
    // text.
    result.Step = FView ? FView->Form() : FPackage ? FPackage->Form() : nullptr;
    try {
        if (FView) result.Message = FView->ValidateInput();
        if (!result.Failed()) result.Message = ValidateInput();
    } catch (const std::exception& e) {
        result.Message = QString::fromUtf8(e.what());
    }
    if (result.Failed()) return result;
    for (auto& sub : FSubControllers) {
        TViewValidation v = sub->ValidateTree();
        if (!v.Failed()) continue;
        if (!v.Step) v.Step = result.Step; // a controller without a view fails on its parent's page
        return v;
    }
    return {};
}

void TDataConvertController::ForEachView(const std::function<void(TDataConvertView&)>& f) {
    if (FView) f(*FView);
    for (auto& sub : FSubControllers)
        sub->ForEachView(f);
}

void TConvertSessionFormMapper::LoadAll() {
    for (TDataConvertController* c : FControllers)
        c->LoadTree();
}

void TConvertSessionFormMapper::SaveAll() {
    for (TDataConvertController* c : FControllers)
        c->SaveTree();
}

TViewValidation TConvertSessionFormMapper::ValidateAll() {
    for (TDataConvertController* c : FControllers)
        if (TViewValidation v = c->ValidateTree(); v.Failed()) return v;
    return {};
}

} // namespace velmora
