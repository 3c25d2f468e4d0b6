#pragma once
#include <string>

namespace velmora {

// Folder locations. Environment overrides exist so that tests and unattended
// runs never touch a user's real settings:
//   VELMORA_CONFIG_HOME  replaces $XDG_CONFIG_HOME (registry store, user dirs)
//   VELMORA_APPDATA      the program's own data folder ("Velmora")
//   VELMORA_DOCUMENTS    the documents folder

std::string HomeFolder();
// $VELMORA_CONFIG_HOME, else $XDG_CONFIG_HOME, else ~/.config (no trailing slash).
std::string ConfigHome();
// Per-user data folder for `name`, created when missing, with a trailing "/".
// The program's own folder ("Velmora", in any letter case, as the executable
// name is lower case) is $VELMORA_APPDATA or $XDG_DATA_HOME/Velmora; any
// other name lies beside it. Raises "Cannot create \"<path>\"" on failure.
std::string AppDataFolder(const std::string& name);
// $VELMORA_DOCUMENTS, else XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents
// (no trailing slash; not created).
std::string DocumentsFolder();
// Creates `path` and its parents; raises "Cannot create \"<path>\"" on failure.
void ForceDirectories(const std::string& path);

} // namespace velmora
