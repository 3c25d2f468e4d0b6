#pragma once
// A column of a table's current record as the SQL layer reads it: numbers
// of N and F columns as numbers, dates as "yyyy-mm-dd[ hh:nn:ss]", logicals
// as 1 or 0, currency as a double, memo text in UTF-8. The virtual table
// hands the value to SQLite; a direct read keeps it.
//
//   TSqliteResultSink sink(result);
//   ReadDBFColumn(data, fields, col, true, foxPro, sink);   // data is on the record
#include "dac/SqliteVtabModule.h"
#include "dbf/table/DBFData.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

// Where a column's value goes.
class TDBFValueSink {
public:
    virtual ~TDBFValueSink() = default;
    virtual void SetNull() = 0;
    virtual void SetInt64(std::int64_t v) = 0;
    virtual void SetDouble(double v) = 0;
    virtual void SetText(std::string_view v) = 0;
    virtual void SetBlob(std::string_view v) = 0;
};

// Into SQLite's result of a virtual-table column.
class TSqliteResultSink : public TDBFValueSink {
public:
    explicit TSqliteResultSink(TSqliteResult& result) : FResult(result) {}
    void SetNull() override { FResult.SetNull(); }
    void SetInt64(std::int64_t v) override { FResult.SetInt64(v); }
    void SetDouble(double v) override { FResult.SetDouble(v); }
    // Empty text stays text (SQLite takes text without bytes for null).
    void SetText(std::string_view v) override { FResult.SetText(v.data() ? v : std::string_view("", 0)); }
    void SetBlob(std::string_view v) override { FResult.SetBlob(v); }

private:
    TSqliteResult& FResult;
};

// Whether the table says null with Visual FoxPro's null flags (its C, N, F,
// D and L columns are read from the record bytes once the flag is clear).
bool UsesFoxProNulls(TDBFData& data);

// Column `col` (described by fields[col]) of the record `data` is on.
// fastColumns: plain dBase columns may be read from the record bytes;
// foxProNulls: the table says null with Visual FoxPro's null flags.
void ReadDBFColumn(TDBFData& data, const std::vector<TVirtualFieldDesc>& fields, int col, bool fastColumns,
                   bool foxProNulls, TDBFValueSink& result);

} // namespace velmora
