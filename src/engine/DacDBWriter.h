#pragma once
// The database writer: binds each row's texts as typed parameters of one
// prepared INSERT or UPDATE and executes it on the destination connection,
// committing every CommitInterval rows. Upserts run a prepared UPDATE by key
// and, when it changed no row, a prepared INSERT with the same values, so
// every value arrives unchanged.
//
//   TDBFWriter w; w.SetConnection(&conn); w.SetTable(&table);
//   w.BeforeWork(); ... w.BeginRecord(); w.SetValue(i, text); w.Write(); ... w.AfterWork();
#include "engine/DataWriter.h"
#include "engine/SqlCreator.h"
#include "engine/WriteTable.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TCodePageConverter;
class TDacConnection;
class TDacParam;
class TDacQuery;

class TDBWriter : public TDataWriter {
public:
    TDBWriter();
    ~TDBWriter() override;
    // The destination table (not owned); handed to the SQL creator.
    virtual void SetTable(const TWriteTable* table);
    const TWriteTable* Table() const { return FTable; }
    TSqlCreator& SqlCreator() const { return *FSqlCreator; }

    std::vector<std::string> GetFieldNames() const override;
    bool NeedInitBySourceTableStruct() const override { return false; }
    bool NeedReadSourceSample() const override;
    std::string LoadType() const;
    bool ReplacesRows() const override;

protected:
    const TWriteTable* FTable = nullptr;
    std::unique_ptr<TSqlCreator> FSqlCreator;
};

class TDacDBWriter : public TDBWriter {
public:
    TDacDBWriter();
    ~TDacDBWriter() override;

    void SetConnection(TDacConnection* connection) override;
    TDacConnection* Connection() const { return FConnection; }

    void BeforeWork() override;
    void AfterWork() override;
    void BeginRecord() override { FRowAltered.clear(); }
    void SetValue(int i, const std::string& text) override { SetSourceValue(i, text, {}); }
    void SetSourceValue(int i, std::string_view text, const TSourceNumber& number) override;
    void Write() override;
    // After a Replace: the database's statement that drops the old rows and
    // their space for good (PACK of the DBF gateway), when it has one; when
    // that fails the item ends partly (EIncomplete).
    void Compact() override;
    std::string GetDescText() const override;
    std::vector<std::string> TakeWarnings() override;
    long long KeptRows() const override { return FCommittedRows; }

    virtual void Prepare();
    virtual void Finish();
    virtual bool CanPrepareStatement() const { return true; }
    virtual void EndTransaction();

    int RowCount() const { return FRowCount; }
    int CommitInterval() const { return FCommitInterval; }
    bool IsUpsert() const { return FUpsert; }

    // What a verification of the run asks: the code page the destination
    // table stores text in (0: as it is), the value field i of the last row
    // was bound as, the destination rows the last Write changed or added,
    // and the value a text binds to field i, by the rules of the run.
    int CodePage() const { return FCodePage; }
    const TDacValue& BoundValue(int i) const;
    long long LastRowsAffected() const { return FLastRowsAffected; }
    TDacValue BindText(int i, const std::string& text);
    std::unique_ptr<TWriteVerifier> NewVerifier() override;

protected:
    void Bind(TDacParam& p, int i, std::string_view text, const TSourceNumber& number);
    // A number that arrived as one, bound as the text road would bind its
    // text; false when only that road knows (the field's spelling is not
    // settled yet, it rounds to fixed decimals, or the number is no finite
    // double).
    bool BindNumber(TDacParam& p, int i, TFieldType t, std::string_view text, const TSourceNumber& number);
    [[noreturn]] void RaiseStatement(const std::string& sql, const std::exception& e) const;
    void Commit();
    // The failure says the destination's file system is full (or it is).
    bool DestinationFull(const std::exception& e) const;

    TDacConnection* FConnection = nullptr;
    std::unique_ptr<TDacQuery> FQuery;       // INSERT, UPDATE, or the UPDATE of an upsert
    std::unique_ptr<TDacQuery> FInsertQuery; // the INSERT of an upsert
    std::vector<TDacParam*> FParams, FInsertParams;
    std::string FProviderName;
    int FFieldCount = 0;
    int FRowCount = 0;
    int FUncommitted = 0;
    int FCommitInterval = 1000;
    bool FUseUnicode = false;
    bool FUpsert = false;
    bool FStarted = false;
    bool FReplaced = false;          // rows were deleted by this run
    bool FDestinationFailed = false; // no later row can be written: AfterWork rolls back
    long long FWrittenRows = 0;      // rows the statements took
    long long FCommittedRows = 0;    // of them, committed
    long long FLastRowsAffected = 0;
    std::vector<std::string> FNotes; // what the destination repaired as the writes ended
    std::string FDateLog;
    std::string FBytes; // decode buffer
    std::string FDate;  // a date in the destination's spelling
    // Values that arrive changed, per field: counted once their row is written.
    enum TValueChange {
        vcTimeDropped,
        vcTextCut,
        vcRounded,
        vcRoundedToFit,
        vcMidnightEmpty,
        vcUnconvertible,
        vcCount
    };
    void NoteAltered(int i, TValueChange change);
    // Rounds number text for a fixed-point field to what it holds.
    void RoundForField(int i, std::string& number);
    // Notes what text loses in the destination: characters its code page
    // cannot hold, and the bytes beyond a text field's length.
    void NoteTextChanges(int i, std::string_view text);
    std::vector<std::array<long long, vcCount>> FChanges;
    std::vector<std::pair<int, TValueChange>> FRowAltered;
    std::string FRounded; // rounding buffer
    // The code page the destination table stores text in (0: text is kept
    // as it is) and a converter to it, so that text is measured as stored.
    int FCodePage = 0;
    std::unique_ptr<TCodePageConverter> FConverter;
    std::string FConverted;
};

// The writers of the two database types of this product; upserts are the
// shared bound-parameter form above.
class TDBFWriter : public TDacDBWriter {};
class TAccessWriter : public TDacDBWriter {};

} // namespace velmora
