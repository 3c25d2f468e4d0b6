#pragma once
// The controller tree of one session over the wizard's steps: for the kind
// of the session, the source set, destination set, item map (table set to
// table set only) and summary controllers, in step order, each over its step
// and registered in the form mapper.
//
//   TConvertSessionViewConfiguration views(session.ConvertTypeOptions(), {source, target, summary});
//   views.FormMapper().LoadAll();                       // a loaded session onto the steps
//   TViewValidation v = views.ControllerOf(step)->ValidateTree();   // Next on one step
//   v = views.FormMapper().ValidateAll();               // before a run or a save
#include "ui/DataConvertController.h"

#include <memory>
#include <vector>

namespace velmora {

class TConvertTypeOptions;
class TWizardStep;

class TConvertSessionViewConfiguration {
public:
    // steps: the source, destination, (map,) and summary steps of the kind.
    TConvertSessionViewConfiguration(const TConvertTypeOptions& kind, const std::vector<TWizardStep*>& steps);
    ~TConvertSessionViewConfiguration();

    TConvertSessionFormMapper& FormMapper() { return FMapper; }
    // The top-level controller over a step, or null.
    TDataConvertController* ControllerOf(const TWizardStep* step) const;

private:
    void Add(const char* className, TWizardStep* step);
    std::vector<std::unique_ptr<TDataConvertController>> FControllers;
    TConvertSessionFormMapper FMapper;
};

} // namespace velmora
