#pragma once
// The option objects of the item being converted, handed over by the session
// for each item (none owned). The conversion engine's convert item derives
// from this class and is registered as "UConvertItem.TConvertItem"; the
// session makes one of those when it is registered, else one of these.
#include "app/core/RttiUtil.h"

namespace velmora {

class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;

class TConvertItemOptions : public TObject {
public:
    TConvertItemOptions() = default;
    explicit TConvertItemOptions(const TClassArgs&) {}

    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;
};

} // namespace velmora
