#pragma once
// The row window over a reader: the inner rows StartRow (1-based) onwards, at
// most MaxRows of them. The window ends by counting the rows it delivered,
// so it works over a source whose count is unknown or wrong. The reader
// interfaces themselves live with the option classes (session/DataReader.h).
//
//   TPartRowDataReader window(&reader, skipRows + 1, loadRows);
#include "session/DataReader.h"

namespace velmora {

class TPartRowDataReader : public TFilterDataReader {
public:
    TPartRowDataReader(TDataReader* inner, int startRow, int maxRows)
        : TFilterDataReader(inner), FStartRow(startRow < 1 ? 1 : startRow), FMaxRows(maxRows) {}

    int StartRow() const { return FStartRow; }
    int MaxRows() const { return FMaxRows; }
    // Inner count + 1 - StartRow, capped at MaxRows, never below 0; -1 when
    // the inner count is unknown.
    long long GetRecordCount() const override;
    void GotoIndex(int n) override { Inner()->GotoIndex(n + FStartRow - 1); }
    int GetRowIndex() const override { return Inner()->GetRowIndex() - FStartRow + 1; }
    std::string GetPositionText() const override { return " Row " + std::to_string(GetRowIndex()); }
    bool HasNext() const override {
        return Inner()->HasNext() && GetRowIndex() >= 1 && (FMaxRows < 0 || GetRowIndex() <= FMaxRows);
    }

private:
    int FStartRow;
    int FMaxRows; // below 0: no limit
};

} // namespace velmora
