#pragma once
// A plain "SELECT a, b FROM t" (or "SELECT * FROM t") read straight from the
// table, without SQLite's statement machinery: the columns as SQLite
// describes them for the same text, the live records in file order with the
// values the virtual table hands SQLite (ReadDBFColumn). For forward-only
// reads; anything else stays with SQLite.
//
//   auto c = TDBFDirectSelect::Open(connection, describer, "select ID, NAME from T"); // nullptr: SQLite
//   while (c->Next()) use(c->Cell(0), c->Cell(1));
#include "dac/DacProvider.h"
#include "dbf/table/VirtualValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDBFData;
class TVirtualConnection;

class TDBFDirectSelect : public TDacDirectCursor {
public:
    // nullptr unless `sql` has the shape above, names a registered table and
    // SQLite prepares it to the same columns; `describer` describes them as
    // it does for SQLite's own statements.
    static std::unique_ptr<TDBFDirectSelect> Open(TVirtualConnection& connection,
                                                  TDacProviderConnection& describer, const std::string& sql);

    const std::vector<TDacColumnDesc>& Columns() const override { return FColumns; }
    bool Next() override;
    TDacValueView Cell(int col) const override { return FValues[static_cast<size_t>(col)]; }
    std::int64_t RowId() const override { return FRecNo + 1; }

private:
    explicit TDBFDirectSelect(TVirtualConnection& connection) : FConnection(connection) {}

    TVirtualConnection& FConnection;
    std::string FTable;
    std::uint64_t FGeneration = 0; // registrations FData was found in
    TDBFData* FData = nullptr;
    std::vector<TVirtualFieldDesc> FFields;
    bool FFoxProNulls = false;
    std::vector<TDacColumnDesc> FColumns;
    std::vector<int> FFieldOf;      // column k: its field
    std::vector<TDacValue> FValues; // the current row; buffers reused row after row
    std::int64_t FRecNo = -1;       // 0-based record of the current row
};

} // namespace velmora
