#pragma once
#include "core/Object.h"

#include <string>

namespace velmora {

// How the sessions of one conversion kind are kept: the registry sub-key of
// their recent list, the open-dialog filter, the extension (no dot) and the
// section verb of the file.
struct TSessionFileSetting : TObject {
    std::string RecentKey;
    std::string Filter;
    std::string Extension;
    std::string Verb = "Load";
};

} // namespace velmora
