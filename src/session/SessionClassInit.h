#pragma once

namespace velmora {

// Registers the session and option classes that the session object factory
// creates by name ("UTableSourceOptions.TTableSourceOptions", ...) and reads
// the start-up settings of config.ini. Safe to call more than once.
void USessionClassInit();

} // namespace velmora
