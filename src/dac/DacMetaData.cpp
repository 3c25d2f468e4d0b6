/*
 * Presents a provider's metadata answer as a read-only data set. Opening asks the connected
 * provider for a TDacMetaTable of the chosen kind and restrictions, and turns its columns into
 * field descriptions. A row index then walks the stored table, and cells are read straight from
 * it.
 */
#include "dac/DacMetaData.h"

#include "dac/DacConnection.h"

namespace velmora {

TDacMetaData::TDacMetaData(TDacConnection* connection) : TDacDataSet(connection) {}

TDacMetaData::~TDacMetaData() {
    Close();
}

std::vector<TDacDataSet::TFieldDesc> TDacMetaData::InternalOpen() {
    if (!Connection()) throw EDacError("Connection is not set");
    TDacProviderConnection& pc = Connection()->CheckConnected();
    FTable = pc.GetMetaData(FKind, FRestrictions);
    // FPos starts before the first row, so the first SourceNext lands on row 0; on an empty table
    // that first call returns false.
    FPos = -1;
    std::vector<TFieldDesc> descs;
    for (const auto& c : FTable.Columns()) {
        TFieldDesc d;
        d.Name = c.Name;
        d.DataType = c.DataType;
        descs.push_back(d);
    }
    return descs;
}

void TDacMetaData::InternalClose() {
    FTable = TDacMetaTable();
    FPos = -1;
}

bool TDacMetaData::SourceNext() {
    if (FPos + 1 >= static_cast<std::int64_t>(FTable.Rows().size())) return false;
    ++FPos;
    return true;
}

TDacValueView TDacMetaData::SourceCell(int col) const {
    // Providers may fill rows directly; a short row reads as nulls.
    const auto& row = FTable.Rows()[static_cast<size_t>(FPos)];
    return static_cast<size_t>(col) < row.size() ? TDacValueView(row[static_cast<size_t>(col)])
                                                 : TDacValueView();
}

} // namespace velmora
