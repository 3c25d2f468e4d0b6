/*
 * Registers, in one call, the UI packages, the source, destination, field-map, item-map and
 * execute controllers, and the view configurations with the class registry.
 */
#include "ui/areas/AreaClasses.h"

#include "ui/UIPackages.h"
#include "ui/areas/DestControllers.h"
#include "ui/areas/ExecuteControllers.h"
#include "ui/areas/FieldMapController.h"
#include "ui/areas/ItemMapController.h"
#include "ui/areas/SourceControllers.h"
#include "ui/framework/ConvertSessionViewConfiguration.h"

namespace velmora {

void RegisterConvertAreaClasses() {
    RegisterUIPackageClasses();
    RegisterSourceControllerClasses();
    RegisterDestControllerClasses();
    RegisterFieldMapControllerClasses();
    RegisterItemMapControllerClasses();
    RegisterExecuteControllerClasses();
    RegisterViewConfigurationClasses();
}

} // namespace velmora
