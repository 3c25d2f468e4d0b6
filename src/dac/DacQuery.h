#pragma once
#include "dac/DacDataSet.h"
#include "dac/DacParams.h"
#include "dac/DacProvider.h"
#include "dac/SqliteDatabase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// An SQL statement on a connection: parameters written ":name" (each name
// once, bound by position), prepare/execute, and the result as a data set.
class TDacQuery : public TDacDataSet {
public:
    explicit TDacQuery(TDacConnection* connection = nullptr);
    ~TDacQuery() override;

    const std::string& SQL() const { return FSql; }
    // Closes and unprepares; parameters are re-collected (values of names that
    // stay are kept).
    void SetSQL(const std::string& sql);

    TDacParams& Params() { return FParams; }
    int ParamCount() const { return FParams.Count(); }
    TDacParam& ParamByName(std::string_view name) { return FParams.ParamByName(name); }
    TDacParam* FindParam(std::string_view name) { return FParams.FindParam(name); }

    // Options of the provider ("FetchAll" = "True"/"False"; others kept).
    // "FetchAll" is applied at Open.
    TDacOptions& SpecificOptions() { return FSpecificOptions; }

    // Explicit preparing keeps the statement until Unprepare, a new SQL text
    // or a disconnect. Without it, Execute and Open prepare on their own and
    // keep the statement for the next run while AutoPrepare is on (the
    // default); with AutoPrepare off it is freed after each run.
    void Prepare();
    void Unprepare();
    bool Prepared() const { return FPrepared; }
    bool AutoPrepare() const { return FAutoPrepare; }
    void SetAutoPrepare(bool v) { FAutoPrepare = v; }

    // Runs the statement. A statement that returns rows is opened (the data
    // set becomes active); otherwise RowsAffected tells the changed rows.
    void Execute();
    std::int64_t RowsAffected() const { return FRowsAffected; }
    // Whether the prepared statement returns rows (prepares when needed;
    // false for statements the provider runs itself).
    bool IsQuery();
    // Whether the provider runs the prepared statement itself, without SQLite
    // (PrepareDirect).
    bool RunsDirect() const { return FDirect != nullptr; }

    void ConnectionClosing() override;
    void SetConnection(TDacConnection* connection) override;

protected:
    std::vector<TFieldDesc> InternalOpen() override;
    void InternalClose() override;
    bool SourceNext() override;
    TDacValueView SourceCell(int col) const override {
        return FCursor ? FCursor->Cell(col) : FStmt.ColumnValue(col + FFirstColumn);
    }
    std::int64_t SourceRowId() const override;
    std::int64_t SourceRecordCount() override;
    std::int64_t SourceKnownRecordCount() override;
    std::string UpdateTableName() const override { return FUpdateTable; }
    std::string ReadOnlyReason() const override;

private:
    bool EnsurePrepared(); // false when the provider runs the statement itself
    void PrepareText(TDacProviderConnection& pc, const std::string& text);
    void TryRowIdStatement(TDacProviderConnection& pc);
    void BindParams(TSqliteStatement& stmt, const std::vector<int>& map);
    std::vector<int> ParamMap(const TSqliteStatement& stmt) const;
    void ResetStatement();
    TDacProviderConnection& ProviderConnection() const;

    std::string FSql;
    TDacParams FParams;
    TDacOptions FSpecificOptions;
    TSqliteStatement FStmt;
    std::unique_ptr<TDacDirectStatement> FDirect; // the provider runs FSql without SQLite
    std::unique_ptr<TDacDirectCursor> FCursor;    // the provider reads the open rows without SQLite
    std::vector<int> FParamMap;      // SQLite parameter index - 1 -> our parameter index (-1: none)
    bool FStmtReady = false;         // FStmt holds the prepared text of FSql
    bool FReturnsRows = false;       // FStmt has result columns
    bool FProviderStatement = false; // FSql is run by the provider itself
    bool FPrepared = false;
    bool FAutoPrepare = true;
    bool FRowIdTried = false;
    int FFirstColumn = 0; // 1 when a hidden rowid column leads the result
    std::string FUpdateTable;
    std::int64_t FRowsAffected = 0;
};

} // namespace velmora
