#pragma once

namespace velmora {

// Registers the "Access" data-access provider with the provider registry and
// its class "AccessDacProvider.TAccessDacProvider" with the class registry.
void RegisterAccessProvider();

} // namespace velmora
