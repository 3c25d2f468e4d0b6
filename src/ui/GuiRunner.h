#pragma once

namespace velmora {

class TDBToDB;

// Starts Qt, shows the main window titled "Velmora" and runs the event loop
// until it closes.
void RunMainWindow(TDBToDB& app);

} // namespace velmora
