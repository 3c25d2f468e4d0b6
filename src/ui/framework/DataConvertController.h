#pragma once
// TDataConvertController: connects one option object with one view. It
// loads the options into the view (with the view's events off), saves the
// view's values into the options, validates, and passes a user's change
// upward: the view's change -> SaveSessionOptions -> the options' Refresh ->
// the parent (or the view configuration). Controllers form a tree; the
// controller that creates a sub-controller owns it and hands it its options
// (SetOptions) and its part of the package (InitUIForSubControllers).
// TConvertSessionFormMapper runs load, save and validate over the top-level
// controllers.
//
//   controller->SetOptions(&session.MiscOptions());
//   controller->InitUI(package.MiscUIPackage.get());  // view over the controls
//   controller->LoadTree();                             // options -> controls
//   if (TViewValidation v = controller->ValidateTree(); v.Failed()) show(v.Message);
//   controller->SaveTree();                             // controls -> options
#include "core/RttiUtil.h"
#include "ui/framework/DataConvertView.h"
#include "ui/framework/UIPackage.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace velmora {

class TDataConvertModel;

// The outcome of a validation: the page of the first failing view and its
// message, or no message when everything is valid.
struct TViewValidation {
    QWidget* Step = nullptr;
    QString Message;
    bool Failed() const { return !Message.isEmpty(); }
};

class TDataConvertController : public TObject {
public:
    TDataConvertController();
    ~TDataConvertController() override;
    TDataConvertController(const TDataConvertController&) = delete;
    TDataConvertController& operator=(const TDataConvertController&) = delete;

    // --- virtual operations, in slot order ---
    // View -> options.
    virtual void SaveSessionOptions() {}
    // Options -> view (called with the view's events off).
    virtual void LoadSessionOptions() {}
    // Casts the package to the controller's package class and makes the view.
    virtual void CreateView() {}
    // Hands each sub-controller its part of the package; a controller with
    // sub-controllers must provide it.
    virtual void InitUIForSubControllers();
    // "" when valid, else the message.
    virtual QString ValidateInput() { return {}; }
    virtual void SetOptions(TDataConvertModel* options) { FOptions = options; }
    // Beyond the six: controllers of the destination side that follow the
    // source get its options, and are told when either side changed.
    virtual void SetSourceOptions(TDataConvertModel* /*source*/) {}
    virtual void SetDestOptions(TDataConvertModel* /*dest*/) {}
    virtual void SourceChanged() {}
    virtual void DestChanged() {}

    // Stores the package, CreateView, connects the view's change, then
    // InitUIForSubControllers.
    void InitUI(TPartUIPackage* package);
    // LoadSessionOptions here, then each sub-controller's; errors re-raised
    // as "Class: <class>.LoadSessionOptions, <message>".
    void LoadTree();
    // Each sub-controller's, then SaveSessionOptions here; errors as
    // "Class: <class>.SaveSessionOptions, <message>".
    void SaveTree();
    // The view, this controller, then each sub-controller: the first failure.
    TViewValidation ValidateTree();
    // Save tree, then notify the change without a view event.
    void SaveAndNotify();

    // Called after a change, options refreshed; set by the parent or the
    // view configuration.
    std::function<void()> OnChange;

    TDataConvertView* View() const { return FView.get(); }
    TPartUIPackage* Package() const { return FPackage; }
    TDataConvertModel* Options() const { return FOptions; }
    const std::vector<std::unique_ptr<TDataConvertController>>& SubControllers() const {
        return FSubControllers;
    }
    TDataConvertController& AddSubController(std::unique_ptr<TDataConvertController> sub);
    // This controller's view and those of the whole tree below it.
    void ForEachView(const std::function<void(TDataConvertView&)>& f);

protected:
    template <class T> T* PackageAs() const { return CastPackage<T>(FPackage); }
    template <class T> T& OptionsAs() const {
        if (!FOptions) throw Exception(ClassName() + ": no options");
        return *TRttiUtil::Cast<T>(FOptions);
    }
    void SetView(std::unique_ptr<TDataConvertView> view) { FView = std::move(view); }
    // A change reported by the view: SaveSessionOptions, then NotifyChange.
    virtual void ViewChanged();
    // The options' Refresh, then OnChange (when OnChange is set).
    void NotifyChange();
    // A sub-controller made here: its changes come to SubChanged.
    template <class T> T& AddSub(std::unique_ptr<T> sub) {
        T& ref = *sub;
        TDataConvertController* raw = sub.get();
        sub->OnChange = [this, raw] { SubChanged(*raw); };
        AddSubController(std::move(sub));
        return ref;
    }
    // A sub-controller's change; passed upward by default.
    virtual void SubChanged(TDataConvertController& /*sub*/) { NotifyChange(); }

private:
    TPartUIPackage* FPackage = nullptr;    // not owned
    TDataConvertModel* FOptions = nullptr; // not owned
    std::unique_ptr<TDataConvertView> FView;
    std::vector<std::unique_ptr<TDataConvertController>> FSubControllers;
};

class TConvertSessionFormMapper {
public:
    void Add(TDataConvertController& controller) { FControllers.push_back(&controller); }
    const std::vector<TDataConvertController*>& Controllers() const { return FControllers; }
    void LoadAll();
    void SaveAll();
    TViewValidation ValidateAll();

private:
    std::vector<TDataConvertController*> FControllers; // not owned
};

} // namespace velmora
