#pragma once
// The configured column type for created tables: value "DefaultFieldType" of
// section "DBImport" in config.ini, read once per run when first asked.
//
//   std::string t = ConfiguredDefaultFieldType();   // "" when none is configured
#include <string>

namespace velmora {

std::string ConfiguredDefaultFieldType();
// Reads config.ini again (the settings changed, or a test wrote one).
void ReloadConfiguredDefaultFieldType();

} // namespace velmora
