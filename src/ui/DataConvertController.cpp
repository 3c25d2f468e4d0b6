/*
 * Runs the view and controller tree. Views hand loading and saving to their wizard step. A
 * controller wraps failures of its own load or save with its class name, and validation stops at
 * the first failing view or controller. The mapper runs each operation over its top-level
 * controllers in the order they were added.
 */
#include "ui/DataConvertController.h"

#include "platform/Exception.h"
#include "ui/WizardSteps.h"

namespace velmora {

// --- TDataConvertView ---

void TDataConvertView::Load() {
    // Copies the session's values into the step's controls.
    FStep.LoadFromSession();
}

void TDataConvertView::Save() {
    // The validation message is discarded, so invalid values are saved without a report.
    FStep.SaveAndValidate();
}

QString TDataConvertView::ValidateInput() {
    // The wizard's pages: only the current one is not hidden.
    if (FStep.isHidden()) FStep.Entered();
    // A hidden step is entered first so it takes up earlier steps' changes before it is checked.
    return FStep.SaveAndValidate();
}

// --- TDataConvertController ---

TDataConvertController::TDataConvertController(std::string className, std::unique_ptr<TDataConvertView> view)
    : FClassName(std::move(className)), FView(std::move(view)) {}

TDataConvertController::~TDataConvertController() = default;

TDataConvertController& TDataConvertController::AddSubController(std::unique_ptr<TDataConvertController> sub) {
    FSubControllers.push_back(std::move(sub));
    // The controller owns the sub-controller; the reference lets the caller add sub-controllers to
    // it in turn.
    return *FSubControllers.back();
}

void TDataConvertController::LoadSessionOptions() {
    if (FView) FView->Load();
}

void TDataConvertController::SaveSessionOptions() {
    if (FView) FView->Save();
}

void TDataConvertController::LoadTree() {
    try {
        LoadSessionOptions();
    } catch (const std::exception& e) {
        // Only this controller's own load is wrapped; a sub-controller's failure passes through
        // already wrapped with that sub-controller's name.
        throw Exception("Class: " + FClassName + ".LoadSessionOptions, " + e.what());
    }
    for (auto& sub : FSubControllers) sub->LoadTree();
}

void TDataConvertController::SaveTree() {
    // Sub-controllers save before this controller.
    for (auto& sub : FSubControllers) sub->SaveTree();
    try {
        SaveSessionOptions();
    } catch (const std::exception& e) {
        throw Exception("Class: " + FClassName + ".SaveSessionOptions, " + e.what());
    }
}

TViewValidation TDataConvertController::ValidateTree() {
    TViewValidation result;
    result.Step = FView ? &FView->Step() : nullptr;
    try {
        if (FView) result.Message = FView->ValidateInput();
        // The controller's own check runs only when its view passed.
        if (!result.Failed()) result.Message = ValidateInput();
    } catch (const std::exception& e) {
        result.Message = QString::fromUtf8(e.what());
    }
    if (result.Failed()) return result;
    for (auto& sub : FSubControllers) {
        TViewValidation v = sub->ValidateTree();
        if (!v.Failed()) continue;
        // Attributes a failure to the nearest ancestor that has a step.
        if (!v.Step) v.Step = result.Step; // a controller without a view fails on its parent's step
        return v;
    }
    // Success carries neither a step nor a message.
    return {};
}

// --- TConvertSessionFormMapper ---

void TConvertSessionFormMapper::LoadAll() {
    for (TDataConvertController* c : FControllers) c->LoadTree();
}

void TConvertSessionFormMapper::SaveAll() {
    for (TDataConvertController* c : FControllers) c->SaveTree();
}

TViewValidation TConvertSessionFormMapper::ValidateAll() {
    for (TDataConvertController* c : FControllers)
        if (TViewValidation v = c->ValidateTree(); v.Failed()) return v;
    return {};
}

} // namespace velmora
