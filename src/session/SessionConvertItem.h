#pragma once
// TSessionConvertItem: the convert item of a session. The session hands it
// the options of the item being converted (none owned); Prepare lets them
// prepare the reader and the writer and takes the row settings, the error
// allowance and the shared-destination flags from them.
//
//   item.SetOptions(&source, &dest, &rows, &misc);   // by TConvertSession::ConfigOne
//   item.Prepare();                                  // by the row converter
#include "engine/ConvertItem.h"

namespace velmora {

class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;

class TSessionConvertItem : public TConvertItem {
public:
    void SetOptions(TSourceOptions* source, TDestOptions* dest, TConvertRowsSelectOptions* rows,
                    TConvertMiscOptions* misc);

    void Prepare() override;
    std::string DescribeOptions() const override;
    // The failure lines of the source and destination options.
    std::string SourceContext() const override;
    std::string DestContext() const override;
    std::string ColumnCountContext(int readCount, int writeCount) const override;

    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;
};

} // namespace velmora
