#pragma once
// A prepared "INSERT INTO t [(columns)] VALUES (:a, :b, ...)" run straight
// into the table, without SQLite's statement machinery: each run gives the
// table the values SQLite would hand to its virtual table and wraps the row
// in the same statement, sync, commit and rollback steps, at a fraction of
// the cost per row. Any other shape of statement stays with SQLite.
//
//   auto s = TDBFDirectInsert::Prepare(connection, sql, query.Params()); // nullptr: SQLite runs it
//   s->Execute(query.Params());                                          // appends one row
#include "dac/DacParams.h"
#include "dac/DacProvider.h"
#include "dbf/table/VirtualValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDBFData;
class TVirtualConnection;

class TDBFDirectInsert : public TDacDirectStatement {
public:
    // nullptr unless `sql` has the shape above, every value is a parameter
    // of `params`, and SQLite prepares the same text to an insert into that
    // registered table.
    static std::unique_ptr<TDBFDirectInsert> Prepare(TVirtualConnection& connection, const std::string& sql,
                                                     const TDacParams& params);
    // Raises ESqliteError with the message a run through SQLite gives.
    std::int64_t Execute(const TDacParams& params) override;

private:
    explicit TDBFDirectInsert(TVirtualConnection& connection) : FConnection(connection) {}
    // Finds the table and its columns among the current registrations; the
    // reason when they are gone.
    std::string Resolve();
    void InsertRow(const TDacParams& params);

    TVirtualConnection& FConnection;
    std::string FTable;
    std::vector<std::string> FColumns; // as named; empty: every visible column in order
    std::vector<int> FParams;          // value k: its parameter's index
    std::uint64_t FGeneration = 0;     // registrations FData and FColumnOf were found in
    TDBFData* FData = nullptr;
    std::vector<int> FColumnOf;         // value k: its column
    std::vector<TVirtualValue> FValues; // one per column; text buffers are reused row after row
    std::string FScratch;
};

} // namespace velmora
