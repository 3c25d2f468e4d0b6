/*
 * Implements field value conversion and the data set's cursor, buffering and editing on top of the
 * abstract source methods that descendants supply (InternalOpen, SourceNext, SourceCell,
 * SourceRowId and the rest). Open builds the TDacField list from the source's column descriptions.
 * It then either copies rows into FRows (scrollable) or reads straight from the source
 * (forward-only). Fields read through CurrentCell, which prefers FEditRow while editing. Edits
 * pass Edit/Insert/Append, then Post, and end in ApplyRow, which turns one row into an UPDATE,
 * INSERT or DELETE keyed by rowid, either at once or later from ApplyUpdates when cached updates
 * are on.
 */
#include "dac/DacDataSet.h"

#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/DacSqlText.h"

#include <charconv>
#include <cmath>

namespace velmora {

namespace {

// Trims the text and drops one leading '+', which std::from_chars rejects. The whole text must be
// consumed, so " +42 " gives 42 while "42abc", "" and "4 2" fail.
bool ParseInt64(std::string_view s, std::int64_t& out) {
    std::string t = Trim(std::string(s));
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

// Same rules as ParseInt64 with from_chars' general float format, so "1e3" gives 1000 and "+0.5"
// gives 0.5.
bool ParseDouble(std::string_view s, double& out) {
    std::string t = Trim(std::string(s));
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

// Copies a view into an owning value, because source cells are only valid until the next
// SourceNext.
TDacValue ToValue(const TDacValueView& v) {
    TDacValue r;
    r.Kind = v.Kind;
    r.Int = v.Int;
    r.Float = v.Float;
    r.Bytes.assign(v.Bytes.data(), v.Bytes.size());
    return r;
}

} // namespace

// ---------------------------------------------------------------- TDacField

TDacValueView TDacField::Value() const {
    return FDataSet->CurrentCell(FIndex);
}

bool TDacField::IsNull() const {
    return Value().IsNull();
}

void TDacField::AppendText(std::string& out) const {
    AppendText(out, Value());
}

// Booleans are often stored as 0/1, so numeric values of an ftBoolean field print as
// "True"/"False" instead of digits.
void TDacField::AppendText(std::string& out, const TDacValueView& v) const {
    if (v.IsNull()) return;
    if (FDataType == ftBoolean && (v.Kind == TDacValueKind::Integer || v.Kind == TDacValueKind::Float)) {
        out += (v.Kind == TDacValueKind::Integer ? v.Int != 0 : v.Float != 0) ? "True" : "False";
        return;
    }
    // Only spaces are trimmed, and only for fixed-char types while the data set trims fixed chars,
    // so "ab  " gives "ab".
    if (v.Kind == TDacValueKind::Text && FDataSet->FTrimFixedChar &&
        (FDataType == ftFixedChar || FDataType == ftFixedWideChar)) {
        std::string_view s = v.Bytes;
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        out.append(s.data(), s.size());
        return;
    }
    AppendValueText(out, v);
}

std::string TDacField::AsString() const {
    std::string s;
    AppendText(s);
    return s;
}

std::int64_t TDacField::AsLargeInt() const {
    TDacValueView v = Value();
    switch (v.Kind) {
    case TDacValueKind::Null:
        return 0;
    case TDacValueKind::Integer:
        return v.Int;
    case TDacValueKind::Float:
        // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return std::llround(v.Float);
    default: {
        std::int64_t i = 0;
        // Integer text is tried first to keep full 64-bit precision. Then decimal or exponent text
        // such as "12.6" (13) or "1e3" (1000) is rounded, but only below 9.2e18 in magnitude so
        // the result fits in int64.
        if (ParseInt64(v.Bytes, i)) return i;
        double d = 0;
        if (ParseDouble(v.Bytes, d) && std::fabs(d) < 9.2e18) return std::llround(d);
        throw EDacError("'" + std::string(v.Bytes) + "' is not a valid integer value");
    }
    }
}

int TDacField::AsInteger() const {
    std::int64_t v = AsLargeInt();
    // Range check after the 64-bit conversion, so "3000000000" raises here instead of wrapping.
    if (v < INT32_MIN || v > INT32_MAX) throw EDacError(std::to_string(v) + " is not a valid integer value");
    return static_cast<int>(v);
}

double TDacField::AsFloat() const {
    TDacValueView v = Value();
    switch (v.Kind) {
    case TDacValueKind::Null:
        return 0;
    case TDacValueKind::Integer:
        return static_cast<double>(v.Int);
    case TDacValueKind::Float:
        return v.Float;
    default: {
        double d = 0;
        if (ParseDouble(v.Bytes, d)) return d;
        // Text that is no number can still be a date in a date/time column; it then yields its day
        // count through AsDateTime.
        if (IsDateTimeFieldType(FDataType)) return AsDateTime();
        throw EDacError("'" + std::string(v.Bytes) + "' is not a valid floating point value");
    }
    }
}

bool TDacField::AsBoolean() const {
    TDacValueView v = Value();
    switch (v.Kind) {
    case TDacValueKind::Null:
        return false;
    case TDacValueKind::Integer:
        return v.Int != 0;
    case TDacValueKind::Float:
        return v.Float != 0;
    default: {
        // Case-insensitive after trimming, so " YES " is true; empty text counts as false, any
        // other word raises.
        std::string t = LowerCase(Trim(std::string(v.Bytes)));
        if (t == "true" || t == "t" || t == "yes" || t == "y" || t == "1" || t == "-1") return true;
        if (t == "false" || t == "f" || t == "no" || t == "n" || t == "0" || t.empty()) return false;
        throw EDacError("'" + std::string(v.Bytes) + "' is not a valid boolean value");
    }
    }
}

TDacTimeStamp TDacField::AsTimeStamp() const {
    TDacValueView v = Value();
    switch (v.Kind) {
    case TDacValueKind::Null:
        return {};
    case TDacValueKind::Integer:
        // Numbers are taken as day counts and converted, so integer 1 gives the day after day 0.
        return DateTimeToTimeStamp(static_cast<double>(v.Int));
    case TDacValueKind::Float:
        return DateTimeToTimeStamp(v.Float);
    default: {
        TDacTimeStamp ts;
        if (!ParseTimeStampText(v.Bytes, ts))
            throw EDacError("'" + std::string(v.Bytes) + "' is not a valid date and time");
        return ts;
    }
    }
}

double TDacField::AsDateTime() const {
    TDacValueView v = Value();
    if (v.Kind == TDacValueKind::Integer) return static_cast<double>(v.Int);
    if (v.Kind == TDacValueKind::Float) return v.Float;
    if (v.IsNull()) return 0;
    // Only text gets here; it goes through the timestamp parser, so unparsable text raises from
    // AsTimeStamp.
    return TimeStampToDateTime(AsTimeStamp());
}

std::string TDacField::AsBytes() const {
    TDacValueView v = Value();
    if (v.Kind == TDacValueKind::Text || v.Kind == TDacValueKind::Blob) return std::string(v.Bytes);
    return ValueText(v);
}

void TDacField::SetValue(const TDacValue& v) {
    // Fields without an origin column (expressions) are marked read-only in Open and raise here
    // before the data set's state is checked.
    if (FReadOnly) throw EDacError("Field '" + FFieldName + "' cannot be modified");
    FDataSet->SetCurrentCell(FIndex, v);
}

void TDacField::SetNull() {
    SetValue(TDacValue());
}

void TDacField::SetAsString(std::string_view v) {
    // Typed columns get typed values, so comparisons in SQL keep working.
    if (IsIntegerFieldType(FDataType) || FDataType == ftBoolean) {
        std::int64_t i = 0;
        if (ParseInt64(v, i)) return SetValue(TDacValue::FromInt(i));
        if (FDataType == ftBoolean) {
            std::string t = LowerCase(Trim(std::string(v)));
            // Only "true"/"false" (any case) are mapped here; other words such as "yes" fall
            // through and are stored as text.
            if (t == "true" || t == "false") return SetValue(TDacValue::FromInt(t == "true" ? 1 : 0));
        }
    } else if (IsFloatFieldType(FDataType)) {
        double d = 0;
        if (ParseDouble(v, d)) return SetValue(TDacValue::FromFloat(d));
    } else if (IsBinaryFieldType(FDataType)) {
        return SetValue(TDacValue::FromBlob(std::string(v)));
    }
    SetValue(TDacValue::FromText(std::string(v)));
}

void TDacField::SetAsLargeInt(std::int64_t v) {
    SetValue(TDacValue::FromInt(v));
}
void TDacField::SetAsFloat(double v) {
    SetValue(TDacValue::FromFloat(v));
}
void TDacField::SetAsBytes(std::string_view v) {
    SetValue(TDacValue::FromBlob(std::string(v)));
}

// -------------------------------------------------------------- TDacDataSet

TDacDataSet::TDacDataSet(TDacConnection* connection) {
    // FConnection starts as nullptr, so a null argument returns early in SetConnection and nothing
    // is attached.
    SetConnection(connection);
}

TDacDataSet::~TDacDataSet() {
    // Descendants close themselves; the source is theirs.
    if (FConnection) FConnection->DetachDataSet(this);
}

void TDacDataSet::SetConnection(TDacConnection* connection) {
    if (connection == FConnection) return;
    // Closing first frees rows and the source before the data set moves to another connection;
    // Close does nothing when already closed.
    Close();
    if (FConnection) FConnection->DetachDataSet(this);
    FConnection = connection;
    if (FConnection) FConnection->AttachDataSet(this);
}

void TDacDataSet::ConnectionClosing() {
    // Called by the connection before it drops its provider connection, so no source statement
    // outlives it.
    Close();
}

void TDacDataSet::RaiseFieldIndex(int i) const {
    throw EDacError("Field index " + std::to_string(i) + " out of range (" + std::to_string(FFields.size()) +
                    " fields)");
}

void TDacDataSet::CheckActive() const {
    if (!FActive) throw EDacError("Dataset is not active");
}

void TDacDataSet::CheckInactive() const {
    if (FActive) throw EDacError("Cannot perform this operation on an open dataset");
}

void TDacDataSet::CheckBuffered(const char* operation) const {
    // Checks activity first, so a closed data set reports "not active" rather than
    // "unidirectional".
    CheckActive();
    if (!FBuffered)
        throw EDacError(std::string(operation) + ": operation not allowed on a unidirectional dataset");
}

void TDacDataSet::CheckBrowse() const {
    if (FState == dsEdit || FState == dsInsert) throw EDacError("Dataset is in edit or insert mode");
}

void TDacDataSet::SetFetchRows(int v) {
    if (v < 1 || v > 65535) throw EDacError("Invalid FetchRows value: " + std::to_string(v));
    FFetchRows = v;
}

void TDacDataSet::SetCachedUpdates(bool v) {
    // Turning cached updates off is refused while changes are pending; ApplyUpdates or
    // CancelUpdates must clear them first.
    if (!v && UpdatesPending()) throw EDacError("Cached updates are pending");
    FCachedUpdates = v;
}

void TDacDataSet::Open() {
    if (FActive) return;
    if (!FConnection) throw EDacError("Connection is not set");
    // The source is opened before FFields is rebuilt; if InternalOpen raises, the data set stays
    // closed because FActive is still false.
    std::vector<TFieldDesc> descs = InternalOpen();
    FFields.clear();
    for (size_t i = 0; i < descs.size(); ++i) {
        auto f = std::make_unique<TDacField>(this, static_cast<int>(i));
        f->FFieldName = descs[i].Name;
        f->FDataType = descs[i].DataType;
        f->FSize = descs[i].Size;
        f->FPrecision = descs[i].Precision;
        f->FScale = descs[i].Scale;
        f->FTableName = descs[i].TableName;
        f->FOriginName = descs[i].OriginName;
        // A column with no origin (an expression or aggregate) cannot be written back, so it is
        // read-only.
        f->FReadOnly = descs[i].OriginName.empty();
        FFields.push_back(std::move(f));
    }
    // Metadata sources force buffering even when Unidirectional is set.
    FBuffered = AlwaysBuffered() || !FUnidirectional;
    // FActive is set before the fetch so that Close in the catch block actually runs and calls
    // InternalClose.
    FActive = true;
    FState = dsBrowse;
    FSourceEnd = false;
    FRows.clear();
    FDeleted.clear();
    FRecordCountKnown = false;
    FRecordCount = -1;
    FBof = true;
    try {
        if (FBuffered) {
            // Either every row is read now, or only the first block. For example, with FetchRows
            // 25 and a 100-row result, 25 rows are read and the rest come as the cursor moves.
            if (FFetchAll)
                FetchRest();
            else
                while (static_cast<int>(FRows.size()) < FFetchRows && FetchOne()) {
                }
            SetCurrent(FRows.empty() ? -1 : 0);
            FEof = FRows.empty();
        } else if (SourceNext()) {
            // Forward-only data sets read their first row at once, so RecNo is 1 and the fields
            // show it right after Open.
            FRecNo = 1;
            FEof = false;
        } else {
            FSourceEnd = true;
            FRecNo = 0;
            FEof = true;
        }
        // Runs after the first row is available, since unknown column types are guessed from that
        // row's values.
        ResolveUnknownTypes();
    } catch (...) {
        Close();
        throw;
    }
}

// Clearing FFields frees every TDacField, so pointers from FindField or FieldByName must not be
// used after Close or a reopen.
void TDacDataSet::Close() {
    if (!FActive) return;
    FActive = false;
    FState = dsInactive;
    FRows.clear();
    FDeleted.clear();
    FEditRow = TRow();
    FCurrent = -1;
    FRecNo = 0;
    FEof = FBof = true;
    FFields.clear();
    InternalClose();
}

void TDacDataSet::ResolveUnknownTypes() {
    for (auto& f : FFields) {
        if (f->FDataType != ftUnknown) continue;
        TDacValueView v;
        if (FBuffered) {
            // Buffered sets look at the first fetched row. Forward-only sets can only look at the
            // source's current row, which is the first only while RecNo is 1.
            if (!FRows.empty()) v = FRows[0].Values[static_cast<size_t>(f->FIndex)];
        } else if (FRecNo == 1) {
            v = SourceCell(f->FIndex);
        }
        // No row, a null first value and text all give ftString; for example, an Integer first
        // value gives ftLargeint.
        switch (v.Kind) {
        case TDacValueKind::Integer:
            f->FDataType = ftLargeint;
            break;
        case TDacValueKind::Float:
            f->FDataType = ftFloat;
            break;
        case TDacValueKind::Blob:
            f->FDataType = ftBlob;
            break;
        default:
            f->FDataType = ftString;
            break;
        }
    }
}

bool TDacDataSet::FetchOne() {
    // Once the source has reported its end, it is not asked again, so repeated FetchRest and Next
    // calls stay cheap.
    if (FSourceEnd) return false;
    if (!SourceNext()) {
        FSourceEnd = true;
        return false;
    }
    TRow row;
    const size_t n = FFields.size();
    row.Values.resize(n);
    for (size_t i = 0; i < n; ++i)
        row.Values[i] = ToValue(SourceCell(static_cast<int>(i)));
    row.RowId = SourceRowId();
    FRows.push_back(std::move(row));
    return true;
}

void TDacDataSet::FetchRest() {
    while (FetchOne()) {
    }
}

void TDacDataSet::SetCurrent(std::int64_t index) {
    FCurrent = index;
    // RecNo is 1-based and index -1 (no row) maps to RecNo 0.
    FRecNo = static_cast<int>(index + 1);
}

TDacValueView TDacDataSet::CurrentCell(int col) const {
    // While editing or inserting, fields read the pending edit row, so values just set are read
    // back before Post.
    if (FState == dsEdit || FState == dsInsert) return FEditRow.Values[static_cast<size_t>(col)];
    if (!FActive) return {};
    if (FBuffered) {
        // A cursor outside the fetched rows (empty result) reads as null instead of indexing out
        // of range.
        if (FCurrent < 0 || FCurrent >= static_cast<std::int64_t>(FRows.size())) return {};
        return FRows[static_cast<size_t>(FCurrent)].Values[static_cast<size_t>(col)];
    }
    if (FSourceEnd || FRecNo == 0) return {};
    return SourceCell(col);
}

void TDacDataSet::SetCurrentCell(int col, TDacValue v) {
    if (FState != dsEdit && FState != dsInsert) throw EDacError("Dataset not in edit or insert mode");
    FEditRow.Values[static_cast<size_t>(col)] = std::move(v);
}

void TDacDataSet::Next() {
    CheckActive();
    // A pending edit is posted before moving, and a failing Post leaves the cursor where it was.
    if (FState == dsEdit || FState == dsInsert) Post();
    if (FEof) return;
    if (FBuffered) {
        // Steps within the fetched rows, or fetches one more. At the end, Eof is set but the
        // cursor stays on the last row.
        if (FCurrent + 1 < static_cast<std::int64_t>(FRows.size()) || FetchOne()) {
            SetCurrent(FCurrent + 1);
            FBof = false;
        } else {
            FEof = true;
        }
        return;
    }
    if (SourceNext()) {
        ++FRecNo;
        FBof = false;
    } else {
        FSourceEnd = true;
        FEof = true;
    }
}

void TDacDataSet::Prior() {
    CheckBuffered("Prior");
    if (FState == dsEdit || FState == dsInsert) Post();
    if (FCurrent > 0) {
        SetCurrent(FCurrent - 1);
        FEof = false;
        FBof = false;
    } else {
        // At the first row Prior does not move; it only sets Bof, which stops MoveBy.
        FBof = true;
    }
}

void TDacDataSet::First() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) Post();
    if (!FBuffered) {
        // A forward-only set can go to First only while it still stands on its first row, or has
        // none. After one Next (or one row and the end), the row is gone from the source.
        if (FRecNo == 0 || (FRecNo == 1 && !FSourceEnd)) return; // nothing read past yet
        throw EDacError("First: operation not allowed on a unidirectional dataset");
    }
    SetCurrent(FRows.empty() ? -1 : 0);
    FBof = true;
    FEof = FRows.empty();
}

void TDacDataSet::Last() {
    CheckBuffered("Last");
    if (FState == dsEdit || FState == dsInsert) Post();
    // Every remaining row is fetched so that the last row is the true last one; for an empty
    // result SetCurrent(-1) leaves RecNo 0.
    FetchRest();
    SetCurrent(static_cast<std::int64_t>(FRows.size()) - 1);
    FEof = true;
    FBof = FRows.empty();
}

void TDacDataSet::MoveBy(int distance) {
    // Moves one row at a time and stops early at Eof or Bof. For example, MoveBy(5) on the second
    // of three rows ends on the third with Eof set.
    for (; distance > 0 && !FEof; --distance)
        Next();
    for (; distance < 0 && !FBof; ++distance)
        Prior();
}

void TDacDataSet::SetRecNo(int recNo) {
    CheckBuffered("RecNo");
    if (FState == dsEdit || FState == dsInsert) Post();
    // Fetches only as far as needed. For example, RecNo 40 with 25 rows buffered fetches up to 15
    // more, then raises if the result is shorter.
    while (static_cast<int>(FRows.size()) < recNo && FetchOne()) {
    }
    if (recNo < 1 || recNo > static_cast<int>(FRows.size()))
        throw EDacError("Record number " + std::to_string(recNo) + " is out of range");
    SetCurrent(recNo - 1);
    FEof = false;
    FBof = false;
}

bool TDacDataSet::IsEmpty() const {
    if (!FActive) return true;
    // A forward-only set is empty only when no row was ever read and it is at its end.
    return FBuffered ? FRows.empty() : (FRecNo == 0 && FEof);
}

std::int64_t TDacDataSet::RecordCount() {
    CheckActive();
    if (!FQueryRecCount) return FBuffered ? static_cast<std::int64_t>(FRows.size()) : FRecNo;
    // When every row is already fetched, their number is exact and no count is asked of the
    // source.
    if (FBuffered && FSourceEnd) return static_cast<std::int64_t>(FRows.size());
    if (!FRecordCountKnown) {
        // The source is asked once per Open and the result is cached. If it cannot tell (-1), a
        // scrollable set fetches all rows to count them, while a forward-only set returns -1.
        std::int64_t n = SourceRecordCount();
        if (n < 0 && FBuffered) {
            FetchRest();
            n = static_cast<std::int64_t>(FRows.size());
        }
        FRecordCount = n;
        FRecordCountKnown = true;
    }
    return FRecordCount;
}

std::int64_t TDacDataSet::KnownRecordCount() {
    if (!FActive) return -1;
    // Never fetches or counts; it only reports what is already known.
    if (FBuffered && FSourceEnd) return static_cast<std::int64_t>(FRows.size());
    if (FRecordCountKnown) return FRecordCount;
    return SourceKnownRecordCount();
}

TDacField* TDacDataSet::FindField(std::string_view name) {
    for (auto& f : FFields)
        if (SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TDacField& TDacDataSet::FieldByName(std::string_view name) {
    if (TDacField* f = FindField(name)) return *f;
    throw EDacError("Field '" + std::string(name) + "' not found");
}

std::vector<std::string> TDacDataSet::FieldNames() const {
    std::vector<std::string> names;
    for (const auto& f : FFields)
        names.push_back(f->FieldName());
    return names;
}

// ------------------------------------------------------------------ editing

bool TDacDataSet::CanModify() const {
    // Writing needs a scrollable, active, not read-only set with a table to update, and a provider
    // connection that reports no read-only message.
    if (!FActive || !FBuffered || FReadOnly || UpdateTableName().empty()) return false;
    const TDacProviderConnection* pc = FConnection ? FConnection->ProviderConnection() : nullptr;
    return pc && pc->ReadOnlyMessage().empty();
}

void TDacDataSet::CheckModify() const {
    CheckActive();
    if (CanModify()) return;
    const TDacProviderConnection* pc = FConnection ? FConnection->ProviderConnection() : nullptr;
    // The reason is chosen in this order: the provider's read-only message, then the
    // unidirectional case, then the descendant's ReadOnlyReason.
    if (pc && !pc->ReadOnlyMessage().empty()) throw EDacError(pc->ReadOnlyMessage());
    if (!FBuffered) throw EDacError("Cannot modify a unidirectional dataset");
    throw EDacError(ReadOnlyReason());
}

void TDacDataSet::Edit() {
    CheckModify();
    if (FState == dsEdit || FState == dsInsert) return;
    // With no current row there is nothing to edit, so Edit starts an append instead.
    if (FRows.empty() || FCurrent < 0) return Append();
    FEditRow = FRows[static_cast<size_t>(FCurrent)];
    FState = dsEdit;
}

void TDacDataSet::Insert() {
    CheckModify();
    if (FState == dsEdit || FState == dsInsert) Post();
    FEditRow = TRow();
    FEditRow.Values.resize(FFields.size());
    FEditRow.State = TRowState::Inserted;
    // The insert position is taken now but clamped in Post, since rows can be removed before then.
    FInsertAt = FCurrent < 0 ? 0 : FCurrent;
    FState = dsInsert;
}

void TDacDataSet::Append() {
    CheckModify();
    if (FState == dsEdit || FState == dsInsert) Post();
    // Every row is fetched so the new row goes after the true last row, not after the rows fetched
    // so far.
    FetchRest();
    FEditRow = TRow();
    FEditRow.Values.resize(FFields.size());
    FEditRow.State = TRowState::Inserted;
    FInsertAt = static_cast<std::int64_t>(FRows.size());
    FState = dsInsert;
}

void TDacDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) return;
    FState = dsBrowse;
    FEditRow = TRow();
}

void TDacDataSet::Post() {
    if (FState == dsEdit) {
        TRow& row = FRows[static_cast<size_t>(FCurrent)];
        // An edit that changed nothing is cancelled without a statement being run.
        if (FEditRow.Values == row.Values) {
            Cancel();
            return;
        }
        TRow changed = row;
        // Original is kept only at the first change, so later edits of the same row still compare
        // with the values as read.
        if (changed.State == TRowState::Unchanged) {
            changed.Original = row.Values;
            changed.State = TRowState::Modified;
        }
        changed.Values = FEditRow.Values;
        // Without cached updates the row is written first; on failure the
        // data set stays in edit mode with the user's values.
        if (!FCachedUpdates) {
            // ApplyRow works on the copy, so if it raises, neither the stored row nor FEditRow has
            // changed, and the state stays dsEdit.
            ApplyRow(changed);
            changed.State = TRowState::Unchanged;
            changed.Original.clear();
        }
        row = std::move(changed);
        FState = dsBrowse;
        FEditRow = TRow();
        return;
    }
    if (FState == dsInsert) {
        TRow row = FEditRow;
        if (!FCachedUpdates) {
            // ApplyRow stores the new rowid in row, so the row can be updated or deleted later.
            ApplyRow(row);
            row.State = TRowState::Unchanged;
        }
        std::int64_t at = std::min<std::int64_t>(FInsertAt, static_cast<std::int64_t>(FRows.size()));
        FRows.insert(FRows.begin() + at, std::move(row));
        SetCurrent(at);
        FEof = false;
        FState = dsBrowse;
        FEditRow = TRow();
    }
}

void TDacDataSet::Delete() {
    CheckModify();
    // An insert that was never posted is just discarded.
    if (FState == dsInsert) return Cancel();
    Cancel();
    if (FCurrent < 0 || FRows.empty()) throw EDacError("Cannot delete from an empty dataset");
    TRow row = FRows[static_cast<size_t>(FCurrent)];
    // Rows inserted but never applied exist only in memory, so they are dropped without a DELETE.
    if (row.State != TRowState::Inserted) {
        if (row.Original.empty()) row.Original = row.Values;
        row.State = TRowState::Deleted;
        // With cached updates the row waits in FDeleted; otherwise it is deleted now, and a
        // failure raises before the row leaves FRows.
        if (FCachedUpdates)
            FDeleted.push_back(row);
        else
            ApplyRow(row);
    }
    FRows.erase(FRows.begin() + FCurrent);
    // The row after the deleted one moves into its index; when the last row went, the cursor moves
    // back to the new last row, or to -1 when none remain.
    if (FCurrent >= static_cast<std::int64_t>(FRows.size()))
        SetCurrent(static_cast<std::int64_t>(FRows.size()) - 1);
    else
        SetCurrent(FCurrent);
    FEof = FRows.empty();
}

bool TDacDataSet::UpdatesPending() const {
    if (!FDeleted.empty()) return true;
    for (const auto& r : FRows)
        if (r.State != TRowState::Unchanged) return true;
    return false;
}

void TDacDataSet::ApplyUpdates() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) Post();
    // Rows are marked applied only once all of them went through.
    for (auto& row : FDeleted)
        ApplyRow(row);
    for (auto& row : FRows)
        if (row.State != TRowState::Unchanged) ApplyRow(row);
    FDeleted.clear();
    // States are reset only after every statement succeeded; if one raises, this loop is never
    // reached.
    for (auto& row : FRows) {
        row.State = TRowState::Unchanged;
        row.Original.clear();
    }
}

bool TDacDataSet::RowPending(int recNo) const {
    if (recNo < 1 || recNo > static_cast<int>(FRows.size())) return false;
    return FRows[static_cast<size_t>(recNo - 1)].State != TRowState::Unchanged;
}

void TDacDataSet::CancelUpdates() {
    if (!FActive) return;
    Cancel();
    // Rows inserted under cached updates are dropped, and modified rows get their original values
    // back.
    std::erase_if(FRows, [](const TRow& r) { return r.State == TRowState::Inserted; });
    for (auto& r : FRows)
        if (r.State == TRowState::Modified) {
            r.Values = r.Original;
            r.Original.clear();
            r.State = TRowState::Unchanged;
        }
    for (auto& r : FDeleted) {
        r.Values = r.Original;
        r.Original.clear();
        r.State = TRowState::Unchanged;
        // Restored deleted rows are put at the end of the buffer rather than at their former
        // positions.
        FRows.push_back(std::move(r));
    }
    FDeleted.clear();
    // The cursor is clamped because rows may have been removed below it.
    if (FCurrent >= static_cast<std::int64_t>(FRows.size()))
        SetCurrent(static_cast<std::int64_t>(FRows.size()) - 1);
    FEof = FRows.empty();
}

void TDacDataSet::ApplyRow(TRow& row) {
    if (!FConnection) throw EDacError("Connection is not set");
    TDacProviderConnection& pc = FConnection->CheckConnected();
    if (!pc.ReadOnlyMessage().empty()) throw EDacError(pc.ReadOnlyMessage());
    const std::string table = UpdateTableName();
    if (table.empty()) throw EDacError(ReadOnlyReason());

    TDacQuery q(FConnection);
    std::string sql;
    std::vector<std::pair<std::string, TDacValue>> values;
    // Only columns that came from the update table and have an origin are written, so joined
    // columns from other tables are skipped.
    auto writable = [&](const TDacField& f) { return !f.FReadOnly && SameText(f.FTableName, table); };

    switch (row.State) {
    case TRowState::Deleted:
        sql = "delete from " + DacSql::QuoteIdentifier(table) + " where rowid = :dac_rowid";
        break;
    case TRowState::Modified: {
        std::string sets;
        for (const auto& f : FFields) {
            size_t i = static_cast<size_t>(f->FIndex);
            // Only columns whose value differs from Original are set; with no such column no
            // statement is run.
            if (!writable(*f) || row.Values[i] == row.Original[i]) continue;
            // Parameters are named after the column index, so column 2 binds as :dac_p2.
            std::string p = "dac_p" + std::to_string(i);
            if (!sets.empty()) sets += ", ";
            sets += DacSql::QuoteIdentifier(f->FOriginName) + " = :" + p;
            values.emplace_back(p, row.Values[i]);
        }
        if (sets.empty()) return;
        sql = "update " + DacSql::QuoteIdentifier(table) + " set " + sets + " where rowid = :dac_rowid";
        break;
    }
    case TRowState::Inserted: {
        std::string cols, params;
        for (const auto& f : FFields) {
            size_t i = static_cast<size_t>(f->FIndex);
            // Null columns are left out so that column defaults apply.
            if (!writable(*f) || row.Values[i].IsNull()) continue;
            std::string p = "dac_p" + std::to_string(i);
            if (!cols.empty()) {
                cols += ", ";
                params += ", ";
            }
            cols += DacSql::QuoteIdentifier(f->FOriginName);
            params += ":" + p;
            values.emplace_back(p, row.Values[i]);
        }
        // With no non-null writable column, the table's defaults fill the whole row.
        sql = cols.empty() ? "insert into " + DacSql::QuoteIdentifier(table) + " default values"
                           : "insert into " + DacSql::QuoteIdentifier(table) + " (" + cols + ") values (" +
                                 params + ")";
        break;
    }
    case TRowState::Unchanged:
        return;
    }
    q.SetSQL(sql);
    for (auto& [name, v] : values)
        q.ParamByName(name).SetValue(v);
    // Only UPDATE and DELETE contain :dac_rowid, so for INSERT FindParam returns null and nothing
    // is bound.
    if (TDacParam* id = q.FindParam("dac_rowid")) id->SetAsLargeInt(row.RowId);
    q.Execute();
    if (row.State == TRowState::Inserted) {
        // The rowid comes from SQLite's last insert on this connection, so later updates and
        // deletes of the new row can find it.
        row.RowId = pc.Sqlite().LastInsertRowId();
    } else if (q.RowsAffected() == 0) {
        throw EDacError(row.State == TRowState::Deleted ? "Record to delete was not found"
                                                        : "Record to update was not found");
    }
}

} // namespace velmora
