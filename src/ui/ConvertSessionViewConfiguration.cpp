/*
 * Builds the controllers of one session over the wizard steps, one per step in the order the kind
 * needs, and registers each in the form mapper. ControllerOf finds the controller whose view wraps
 * a given step.
 */
#include "ui/ConvertSessionViewConfiguration.h"

#include "platform/Exception.h"
#include "session/ConvertTypeOptions.h"
#include "ui/WizardSteps.h"

namespace velmora {

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(const TConvertTypeOptions& kind,
                                                                   const std::vector<TWizardStep*>& steps) {
    // The names follow the kind: 1-to-1 gets T1 source, T1 destination and summary (3 steps);
    // N-to-1 gets TN source, T1 destination and summary (3); N-to-N gets TN source, TN
    // destination, the map and summary (4).
    const bool set = kind.IsNTo1() || kind.IsNToN();
    std::vector<const char*> names{set ? "TNItemSourceSetController" : "T1ItemSourceSetController",
                                   kind.IsNToN() ? "TNItemDestSetController" : "T1ItemDestSetController"};
    if (kind.IsNToN()) names.push_back("TNToNItemMapController");
    // Row selection and the miscellaneous options share the summary step.
    names.push_back("TSummaryController");
    // A wrong number of steps raises before any controller is made, so steps and controller names
    // can never be paired out of order.
    if (steps.size() != names.size())
        throw Exception("TConvertSessionViewConfiguration: " + std::to_string(steps.size()) + " steps for " +
                        kind.ConvertType);
    for (size_t i = 0; i < steps.size(); ++i) Add(names[i], steps[i]);
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

void TConvertSessionViewConfiguration::Add(const char* className, TWizardStep* step) {
    // Each controller owns its view; the mapper gets a reference that stays valid while the vector
    // grows, since only the unique_ptr moves.
    FControllers.push_back(
        std::make_unique<TDataConvertController>(className, std::make_unique<TDataConvertView>(*step)));
    FMapper.Add(*FControllers.back());
}

TDataConvertController* TConvertSessionViewConfiguration::ControllerOf(const TWizardStep* step) const {
    // A linear search by step address; controllers without a view are skipped.
    for (auto& c : FControllers)
        if (c->View() && &c->View()->Step() == step) return c.get();
    return nullptr;
}

} // namespace velmora
