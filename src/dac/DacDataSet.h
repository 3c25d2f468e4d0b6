#pragma once
#include "dac/DacTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDacConnection;
class TDacDataSet;

// One result column. Reading goes to the data set's current row; writing is
// allowed while the data set is in edit or insert state.
class TDacField {
public:
    TDacField(TDacDataSet* owner, int index) : FDataSet(owner), FIndex(index) {}

    const std::string& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    int Precision() const { return FPrecision; }
    int Scale() const { return FScale; }
    int Index() const { return FIndex; }
    const std::string& TableName() const { return FTableName; }   // origin table, "" for expressions
    const std::string& OriginName() const { return FOriginName; } // origin column
    bool ReadOnly() const { return FReadOnly; }

    bool IsNull() const;
    // The raw value of the current row (no conversion, no copy).
    TDacValueView Value() const;
    // Text form: integers in decimal, floats shortest round-trip, booleans
    // "True"/"False", dates as stored ("yyyy-mm-dd hh:nn:ss"), blobs as their
    // bytes; null gives "". ftFixedChar values lose trailing blanks when the
    // data set trims fixed chars.
    std::string AsString() const;
    // Appends the text form to `out` (no temporary string).
    void AppendText(std::string& out) const;
    // The same for a value just taken from Value() (saves fetching it again).
    void AppendText(std::string& out, const TDacValueView& v) const;
    std::int64_t AsLargeInt() const; // text is parsed; raises when it is no number
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    double AsDateTime() const; // days since 1899-12-30; raises on text that is no date
    TDacTimeStamp AsTimeStamp() const;
    std::string AsBytes() const; // blob or text bytes

    void SetNull();
    void SetAsString(std::string_view v);
    void SetAsLargeInt(std::int64_t v);
    void SetAsInteger(int v) { SetAsLargeInt(v); }
    void SetAsFloat(double v);
    void SetAsBoolean(bool v) { SetAsLargeInt(v ? 1 : 0); }
    void SetAsBytes(std::string_view v);
    void SetValue(const TDacValue& v);

private:
    friend class TDacDataSet;
    TDacDataSet* FDataSet;
    int FIndex;
    std::string FFieldName;
    TFieldType FDataType = ftUnknown;
    int FSize = 0, FPrecision = 0, FScale = 0;
    std::string FTableName, FOriginName;
    bool FReadOnly = false;
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A result: forward-only (rows read straight from the source, nothing kept)
// or scrollable (rows kept in memory, fetched in blocks of FetchRows, or all at
// once). Scrollable data sets can be edited; with cached updates the changes
// are kept until ApplyUpdates.
class TDacDataSet {
public:
    explicit TDacDataSet(TDacConnection* connection = nullptr);
    virtual ~TDacDataSet();
    TDacDataSet(const TDacDataSet&) = delete;
    TDacDataSet& operator=(const TDacDataSet&) = delete;

    TDacConnection* Connection() const { return FConnection; }
    virtual void SetConnection(TDacConnection* connection);

    void Open();
    void Close();
    bool Active() const { return FActive; }
    void SetActive(bool v) { v ? Open() : Close(); }
    TDataSetState State() const { return FState; }

    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    void Next();
    void Prior(); // scrollable only
    void First(); // forward-only: only before the first Next
    void Last();
    void MoveBy(int distance);
    // 1-based number of the current row; 0 when there is none.
    int RecNo() const { return FRecNo; }
    void SetRecNo(int recNo); // scrollable only
    bool IsEmpty() const;
    // With the record-count option: the number of rows of the result, asked
    // once (may raise, the data set stays open). Without it: the rows fetched
    // so far.
    std::int64_t RecordCount();
    // The number of rows of the result when it is known without counting
    // them (every row fetched, or the source knows it); -1 otherwise.
    std::int64_t KnownRecordCount();
    // Scrollable data sets: the rows fetched so far, whether the source is
    // read to its end, and whether row `recNo` (1-based) has a change that
    // is not applied yet. Grids fetch as they scroll with these.
    int FetchedCount() const { return static_cast<int>(FRows.size()); }
    bool AllFetched() const { return !FActive || FSourceEnd; }
    bool RowPending(int recNo) const;

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    // Raise EDacError for an index outside the fields.
    TDacField& Fields(int i) { return *FFields[CheckFieldIndex(i)]; }
    const TDacField& Fields(int i) const { return *FFields[CheckFieldIndex(i)]; }
    TDacField* FindField(std::string_view name);
    TDacField& FieldByName(std::string_view name); // raises "Field '<name>' not found"
    std::vector<std::string> FieldNames() const;

    // Options. Changing them takes effect at the next Open.
    bool Unidirectional() const { return FUnidirectional; }
    void SetUnidirectional(bool v) { FUnidirectional = v; }
    int FetchRows() const { return FFetchRows; }
    void SetFetchRows(int v); // raises for values below 1 or above 65535
    bool FetchAll() const { return FFetchAll; }
    void SetFetchAll(bool v) { FFetchAll = v; }
    bool QueryRecCount() const { return FQueryRecCount; }
    void SetQueryRecCount(bool v) { FQueryRecCount = v; }
    bool TrimFixedChar() const { return FTrimFixedChar; }
    void SetTrimFixedChar(bool v) { FTrimFixedChar = v; }
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool v);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }

    // Editing (scrollable data sets over one table, or metadata never).
    bool CanModify() const;
    void Edit();
    void Insert(); // new row before the current one
    void Append(); // new row at the end
    void Post();   // without cached updates the change is applied at once
    void Cancel();
    void Delete();
    bool UpdatesPending() const;
    // Applies the cached changes in row order through UPDATE / INSERT /
    // DELETE by row id. A failure raises with the database's message and
    // every change stays pending, so a caller that runs the apply in a
    // transaction can roll it back and keep all edits.
    void ApplyUpdates();
    void CancelUpdates();

    // Used by the connection when it disconnects.
    virtual void ConnectionClosing();

protected:
    struct TFieldDesc {
        std::string Name;
        TFieldType DataType = ftUnknown;
        int Size = 0, Precision = 0, Scale = 0;
        std::string TableName, OriginName;
    };

    // Source interface for descendants.
    // Opens the source and returns its column descriptions; ftUnknown columns
    // are typed from their first value.
    virtual std::vector<TFieldDesc> InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Moves the source to its next row; false at its end.
    virtual bool SourceNext() = 0;
    // Cell of the source's current row (valid until SourceNext).
    virtual TDacValueView SourceCell(int col) const = 0;
    // Row id of the source's current row; 0 when it has none.
    virtual std::int64_t SourceRowId() const { return 0; }
    // The full row count (record-count option on); -1 when it cannot be told.
    virtual std::int64_t SourceRecordCount() { return -1; }
    // The full row count when the source knows it without a scan; -1 otherwise.
    virtual std::int64_t SourceKnownRecordCount() { return -1; }
    // Whether rows are kept whatever Unidirectional says (metadata).
    virtual bool AlwaysBuffered() const { return false; }
    // Editing support: table to write and whether row ids are known.
    virtual std::string UpdateTableName() const { return {}; }
    virtual std::string ReadOnlyReason() const { return "Data set is read-only"; }

    bool Buffered() const { return FBuffered; }
    size_t CheckFieldIndex(int i) const {
        if (i < 0 || static_cast<size_t>(i) >= FFields.size()) RaiseFieldIndex(i);
        return static_cast<size_t>(i);
    }
    [[noreturn]] void RaiseFieldIndex(int i) const;
    void CheckActive() const;
    void CheckInactive() const;

private:
    friend class TDacField;
    enum class TRowState : std::uint8_t { Unchanged, Modified, Inserted, Deleted };
    struct TRow {
        std::vector<TDacValue> Values;
        std::vector<TDacValue> Original; // values as read, kept at the first change
        std::int64_t RowId = 0;
        TRowState State = TRowState::Unchanged;
    };

    TDacValueView CurrentCell(int col) const;
    void SetCurrentCell(int col, TDacValue v);
    bool FetchOne(); // buffered: one more row from the source
    void FetchRest();
    void SetCurrent(std::int64_t index);
    void ApplyRow(TRow& row);
    void ResolveUnknownTypes();
    void CheckBrowse() const;
    void CheckBuffered(const char* operation) const;
    void CheckModify() const;
    void ApplyNowUnlessCached();

    TDacConnection* FConnection = nullptr;
    bool FActive = false;
    bool FBuffered = false;
    bool FSourceEnd = false;
    bool FEof = true;
    bool FBof = true;
    int FRecNo = 0;
    TDataSetState FState = dsInactive;
    std::vector<std::unique_ptr<TDacField>> FFields;
    std::vector<TRow> FRows;    // buffered rows, in result order
    std::vector<TRow> FDeleted; // deleted rows waiting for ApplyUpdates
    std::int64_t FCurrent = -1; // index into FRows
    TRow FEditRow;              // row being edited or inserted
    std::int64_t FInsertAt = -1;
    std::int64_t FRecordCount = -1;
    bool FRecordCountKnown = false;

    bool FUnidirectional = false;
    int FFetchRows = 25;
    bool FFetchAll = true;
    bool FQueryRecCount = false;
    bool FTrimFixedChar = true;
    bool FCachedUpdates = false;
    bool FReadOnly = false;
};

} // namespace velmora
