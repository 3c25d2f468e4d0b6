#pragma once

namespace velmora {

// Registers the readers, writers, executor and outputer of the conversion
// engine by their class names, and installs the command line's session run.
void RegisterEngineClasses();

} // namespace velmora
