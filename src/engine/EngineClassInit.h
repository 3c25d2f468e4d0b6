#pragma once

namespace velmora {

// Registers the readers, writers, executor and outputer of the conversion
// engine by their class names.
void RegisterEngineClasses();

} // namespace velmora
