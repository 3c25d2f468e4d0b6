#pragma once
#include "dac/DacDataSet.h"
#include "dac/DacMetaTable.h"

#include <string>

namespace velmora {

// A metadata request as a read-only data set: set MetaDataKind and
// restrictions by name, Open, walk the rows reading fields by name, Close.
class TDacMetaData : public TDacDataSet {
public:
    explicit TDacMetaData(TDacConnection* connection = nullptr);
    ~TDacMetaData() override;

    const std::string& MetaDataKind() const { return FKind; }
    void SetMetaDataKind(const std::string& kind) { FKind = kind; }
    TDacOptions& Restrictions() { return FRestrictions; }

protected:
    std::vector<TFieldDesc> InternalOpen() override;
    void InternalClose() override;
    bool SourceNext() override;
    TDacValueView SourceCell(int col) const override;
    std::int64_t SourceRecordCount() override { return static_cast<std::int64_t>(FTable.Rows().size()); }
    bool AlwaysBuffered() const override { return true; }
    std::string ReadOnlyReason() const override { return "Metadata is read-only"; }

private:
    std::string FKind;
    TDacOptions FRestrictions;
    TDacMetaTable FTable;
    std::int64_t FPos = -1;
};

} // namespace velmora
