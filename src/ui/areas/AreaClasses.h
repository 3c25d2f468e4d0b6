#pragma once
// Registers the area packages and controllers of the conversion forms with
// the class registry, under the names the session object factory chooses
// ("UTableDestController.TTableDestController", ...). Called once at start
// (RegisterUiClasses).
namespace velmora {

void RegisterConvertAreaClasses();

} // namespace velmora
