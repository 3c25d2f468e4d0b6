#pragma once
// Views and controllers over the wizard's steps, and the form mapper that
// runs over them. A view (TDataConvertView) wraps the controls of one step;
// a controller (TDataConvertController) connects a view with the session: it
// loads the session's values into the view, saves the view's values into the
// session and validates. Controllers form a tree; its operations run on the
// controller and then its sub-controllers in order (save: sub-controllers
// first). The form mapper (TConvertSessionFormMapper) runs load, save and
// validate over its top-level controllers in order.
//
//   TConvertSessionFormMapper mapper;
//   mapper.Add(controller);                // each top-level controller, in step order
//   mapper.LoadAll();                      // session -> controls
//   if (TViewValidation v = mapper.ValidateAll(); v.Failed()) show(v.Step, v.Message);
//   mapper.SaveAll();                      // controls -> session
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TWizardStep;

// The outcome of a validation: the first step that failed and its message,
// or no message when everything is valid.
struct TViewValidation {
    TWizardStep* Step = nullptr;
    QString Message;
    bool Failed() const { return !Message.isEmpty(); }
};

class TDataConvertView {
public:
    explicit TDataConvertView(TWizardStep& step) : FStep(step) {}
    virtual ~TDataConvertView() = default;
    TWizardStep& Step() const { return FStep; }
    void Load();
    // Copies the controls into the session, keeping quiet about invalid ones.
    void Save();
    // Copies the controls into the session and checks them: "" when valid,
    // else the message, with the offending control focused. A step that is
    // not on screen first takes up what the earlier steps changed.
    virtual QString ValidateInput();

private:
    TWizardStep& FStep;
};

class TDataConvertController {
public:
    // className names the controller in the messages of its tree's failures.
    explicit TDataConvertController(std::string className, std::unique_ptr<TDataConvertView> view = nullptr);
    virtual ~TDataConvertController();
    TDataConvertController(const TDataConvertController&) = delete;
    TDataConvertController& operator=(const TDataConvertController&) = delete;

    const std::string& ClassName() const { return FClassName; }
    TDataConvertView* View() const { return FView.get(); }
    TDataConvertController& AddSubController(std::unique_ptr<TDataConvertController> sub);
    const std::vector<std::unique_ptr<TDataConvertController>>& SubControllers() const { return FSubControllers; }

    // Session -> view, with errors raised as "Class: <name>.LoadSessionOptions, <cause>".
    void LoadTree();
    // View -> session, sub-controllers first; errors as "Class: <name>.SaveSessionOptions, <cause>".
    void SaveTree();
    // The view, then the controller, then each sub-controller: the first
    // failure (an error counts as one, its text the message).
    TViewValidation ValidateTree();

protected:
    virtual void LoadSessionOptions();
    virtual void SaveSessionOptions();
    virtual QString ValidateInput() { return {}; }

private:
    std::string FClassName;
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
