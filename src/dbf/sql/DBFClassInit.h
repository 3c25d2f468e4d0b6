#pragma once

namespace velmora {

// Registers the "DBF" data-access provider with the provider registry and its
// class "DBFDacProvider.TDBFDacProvider" with the class registry.
void RegisterDBFProvider();

} // namespace velmora
