#pragma once

namespace velmora {

// Installs the command-line processor as the application's command-line
// runner: a run gives exit status 0 when everything it was asked to do
// succeeded and 1 otherwise.
void InstallCommandLineRunner();

} // namespace velmora
