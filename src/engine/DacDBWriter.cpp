/*
 * Writes rows into a database table through prepared, parameterised statements. BeforeWork resets
 * the counters and prepares the write statement, or an update and an insert for upsert. It then
 * reads the table's code page, deletes the old rows for a replace load, and opens a transaction.
 * For each row, SetSourceValue binds the fields through Bind and Write executes, counting value
 * changes and committing every FCommitInterval rows. AfterWork commits the rest, rolls back and
 * unprepares, and collects the connection's closing notes; TakeWarnings turns the counted changes
 * into lines. A full destination is reported apart, with the committed row count.
 */
#include "engine/DacDBWriter.h"

#include "core/DecimalText.h"
#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "db/DBHelper.h"
#include "engine/WriteVerifier.h"
#include "parse/ParseError.h"
#include "platform/CodePage.h"
#include "platform/Incomplete.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sys/statvfs.h>

namespace velmora {

namespace {

std::vector<TDacParam*> ParamsOf(TDacQuery& q, const std::vector<std::string>& names) {
    // There is one entry per name, in order. A name the statement lacks gives a null entry, which
    // SetSourceValue skips.
    std::vector<TDacParam*> out;
    for (const std::string& n : names)
        out.push_back(q.FindParam(n));
    return out;
}

// Date text with a time of day other than midnight ("2018-03-19 10:30:00").
bool HasTimeOfDay(std::string_view date) {
    // After the first space or "T" there must be a colon and a digit from 1 to 9. An all-zero time
    // such as " 00:00:00" gives false.
    size_t space = date.find_first_of(" T");
    if (space == std::string_view::npos || date.find(':', space) == std::string_view::npos) return false;
    return date.find_first_of("123456789", space) != std::string_view::npos;
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool ParseInt64(const std::string& s, long long& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must parse, so "" and "12a" both fail.
    return ec == std::errc() && p == s.data() + s.size();
}

} // namespace

// --- TDBWriter ---

TDBWriter::TDBWriter() : FSqlCreator(std::make_unique<TSqlCreator>()) {}
TDBWriter::~TDBWriter() = default;

void TDBWriter::SetTable(const TWriteTable* table) {
    FTable = table;
    // The SQL creator works on the same table, which is not owned here.
    FSqlCreator->SetTable(table);
}

std::vector<std::string> TDBWriter::GetFieldNames() const {
    return FTable ? FTable->FieldNames : std::vector<std::string>();
}

bool TDBWriter::NeedReadSourceSample() const {
    if (!FTable) return false;
    // The case-insensitive comparison means any field whose date format is "auto detect" calls for
    // a sample.
    for (const std::string& f : FTable->DateFormats)
        if (SameText(f, "auto detect")) return true;
    return false;
}

std::string TDBWriter::LoadType() const {
    return FTable ? FTable->LoadType : std::string();
}

bool TDBWriter::ReplacesRows() const {
    return SameText(LoadType(), "replace");
}

// --- TDacDBWriter ---

TDacDBWriter::TDacDBWriter() = default;
TDacDBWriter::~TDacDBWriter() = default;

void TDacDBWriter::SetConnection(TDacConnection* connection) {
    FConnection = connection;
}

std::string TDacDBWriter::GetDescText() const {
    return FTable ? "To Table: " + FSqlCreator->QualifiedTableName() : std::string();
}

void TDacDBWriter::RaiseStatement(const std::string& sql, const std::exception& e) const {
    throw Exception(sql + "\r\n" + e.what());
}

void TDacDBWriter::BeforeWork() {
    if (!FConnection) throw Exception("TDacDBWriter: no connection");
    if (!FTable) throw Exception("FieldNames is not init.");
    // The checks above raise before anything in the destination changes.
    FProviderName = LowerCase(FConnection->ProviderName());
    FDateLog.clear();
    FRowCount = FUncommitted = 0;
    FWrittenRows = FCommittedRows = 0;
    FDestinationFailed = false;
    FNotes.clear();
    // There is one zeroed row of change counters per field.
    FChanges.assign(FTable->FieldNames.size(), {});
    FRowAltered.clear();
    FCommitInterval = FSqlCreator->Helper().CommitInterval();
    // An interval below 1 means every row commits.
    if (FCommitInterval < 1) FCommitInterval = 1;
    FFieldCount = GetFieldCount();
    if (FFieldCount == 0) throw Exception("FieldNames is not init.");
    FUseUnicode = FConnection->SpecificOptions().AsBoolean("UseUnicode", false);
    FUpsert = SameText(LoadType(), "upsert");
    // FReplaced is set only once the delete has run.
    FReplaced = false;
    // The statement is ready before anything is deleted: a run that cannot
    // write leaves the destination as it was.
    Prepare();
    try {
        FCodePage = FConnection->TableCodePage(FTable->TableName);
        // Code page 0 means no converter, and text lengths are then counted in UTF-8 characters.
        FConverter = FCodePage ? std::make_unique<TCodePageConverter>(FCodePage) : nullptr;
    } catch (const std::exception& e) {
        RaiseStatement("code page of " + FTable->TableName, e);
    }
    if (ReplacesRows()) {
        std::string sql = FSqlCreator->BuildDeleteSql();
        try {
            // If the delete fails, RaiseStatement puts the statement in front of the database's
            // message.
            FConnection->ExecSQL(sql);
        } catch (const std::exception& e) {
            RaiseStatement(sql, e);
        }
        // Compacted even when it deleted no row: rows an earlier run left
        // marked deleted go too.
        FReplaced = true;
    }
    try {
        // A transaction opens only when the helper uses transactions. Otherwise Commit finds none
        // and does nothing.
        if (FSqlCreator->Helper().UseTransactions()) FConnection->StartTransaction();
    } catch (const std::exception& e) {
        RaiseStatement("start transaction", e);
    }
    // AfterWork does nothing unless this point was reached.
    FStarted = true;
}

void TDacDBWriter::Prepare() {
    // An open transaction is rolled back before the statements are built.
    if (FConnection->InTransaction()) FConnection->Rollback();
    FSqlCreator->PrepareSql();
    std::string sql, insertSql;
    // Upsert tries an update first and falls back to an insert; other loads use one write
    // statement.
    if (FUpsert) {
        sql = FSqlCreator->BuildUpdateSql();
        insertSql = FSqlCreator->BuildInsertSql();
    } else {
        sql = FSqlCreator->BuildWriteSql();
    }
    auto make = [&](std::unique_ptr<TDacQuery>& q, std::vector<TDacParam*>& params, const std::string& text) {
        // Empty text, such as the insert text when there is no upsert, leaves no query and no
        // parameters.
        if (text.empty()) {
            q.reset();
            params.clear();
            return;
        }
        q = std::make_unique<TDacQuery>(FConnection);
        q->SetAutoPrepare(true);
        q->SetSQL(text);
        try {
            // The statement is prepared now only where CanPrepareStatement allows; otherwise
            // auto-prepare applies when it runs.
            if (CanPrepareStatement()) q->Prepare();
        } catch (const std::exception& e) {
            RaiseStatement(text, e);
        }
        // Both statements take the same name list, so SetSourceValue indexes each list by field
        // position.
        params = ParamsOf(*q, FSqlCreator->ParamNames());
    };
    make(FQuery, FParams, sql);
    make(FInsertQuery, FInsertParams, insertSql);
}

void TDacDBWriter::Bind(TDacParam& p, int i, std::string_view text, const TSourceNumber& number) {
    TFieldType t = FSqlCreator->FieldType(i);
    p.Clear();
    // The parameter is cleared and typed first, so a null value still carries the field's type.
    p.SetDataType(t);
    // Null text, or text the column treats as null, leaves the parameter null.
    if (IsNullText(text) || FSqlCreator->IsColumnNullText(i, text)) return;
    if (IsBinaryFieldType(t)) {
        // Binary values travel as hexadecimal text; anything else is taken as
        // the bytes it is.
        if (DecodeHex(text, FBytes))
            p.SetAsBytes(FBytes);
        else
            p.SetAsBytes(text);
        // The type is set again after the bytes, so it stays the field's.
        p.SetDataType(t);
        return;
    }
    if (IsDateTimeFieldType(t) || FSqlCreator->IsDateColumn(i)) {
        // Logged only when one of the first 20 rows fails to write.
        if (FRowCount < 20)
            FDateLog.append(FTable->FieldNames[static_cast<size_t>(i)])
                .append("=>\"")
                .append(text)
                .append("\"    ");
        // A null date binds nothing.
        if (IsNullDate(text)) {
            // Access keeps a time of day as a date on 1899-12-30, midnight
            // as that day alone: written empty, and said so.
            if (text == "1899-12-30" || text == "1899-12-30 00:00:00") NoteAltered(i, vcMidnightEmpty);
            return;
        }
        std::string_view date = text;
        // With a date format, the parsed text is kept in FDate, so the view stays valid until the
        // parameter takes it.
        if (FSqlCreator->HasDateFormat(i)) date = FDate = FSqlCreator->ParseDate(i, std::string(text));
        // A lost time of day is noted only for fields of pure dates.
        if (t == ftDate && HasTimeOfDay(date)) NoteAltered(i, vcTimeDropped);
        p.SetAsString(date);
        p.SetDataType(t);
        return;
    }
    if (t == ftBoolean) {
        const std::string trimmed = Trim(std::string(text));
        // Blank text and "N/A" (any case) bind null; otherwise the untrimmed text is parsed.
        if (trimmed.empty() || SameText(trimmed, "N/A")) return;
        p.SetAsBoolean(ParseBooleanText(std::string(text)));
        return;
    }
    if (IsIntegerFieldType(t) || IsFloatFieldType(t) || FSqlCreator->IsNumberColumn(i)) {
        // A number read from the source is used first; the text road follows when BindNumber
        // declines.
        if (number.Kind != TSourceNumber::snNone && BindNumber(p, i, t, text, number)) return;
        // Most values have no blanks around them: no trimmed copy then.
        std::string trimmed;
        // Only the first and last bytes are checked for blanks; empty text counts as padded.
        const bool padded = text.empty() || static_cast<unsigned char>(text.front()) <= ' ' ||
                            static_cast<unsigned char>(text.back()) <= ' ';
        const std::string_view r = padded ? std::string_view(trimmed = Trim(std::string(text))) : text;
        // "", "-" and "N/A" bind null.
        if (r.empty() || r == "-" || SameText(r, "N/A")) return;
        // ParseNumber gets the original text, not the trimmed view.
        std::string n = FSqlCreator->ParseNumber(i, text);
        RoundForField(i, n);
        long long iv = 0;
        // Integer fields take an int64 when the whole number text is one. "12.5" goes to the
        // double road instead.
        if (IsIntegerFieldType(t) && ParseInt64(n, iv)) {
            p.SetAsLargeInt(iv);
        } else {
            double d = 0;
            auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), d);
            // Empty text or trailing characters raise an EParseError that names the original text.
            if (ec != std::errc() || end != n.data() + n.size() || n.empty())
                throw EParseError("'" + std::string(text) + "' is not a valid number");
            // More digits than a double holds (currency near its limits, wide
            // decimals): the checked text goes on, so no digit is lost.
            if (SignificantDigits(n) > 15)
                p.SetAsString(n);
            else
                p.SetAsFloat(d);
        }
        p.SetDataType(t);
        return;
    }
    NoteTextChanges(i, text);
    if (FUseUnicode)
        p.SetAsWideString(text);
    else
        p.SetAsString(text);
}

bool TDacDBWriter::BindNumber(TDacParam& p, int i, TFieldType t, std::string_view text,
                              const TSourceNumber& number) {
    // The text road would take the text as it is and round nothing: then
    // it binds what the number is.
    const size_t k = static_cast<size_t>(i);
    // The source number is declined when the column does not keep plain numbers, or when it has a
    // decimals setting, since rounding happens only on the text road.
    if (!FSqlCreator->KeepsPlainNumbers(i) ||
        (k < FTable->NumberDecimals.size() && FTable->NumberDecimals[k] >= 0))
        return false;
    if (number.Kind == TSourceNumber::snInteger) {
        // An integer field takes the integer as it is. A float field gets the source text when it
        // has more than 15 significant digits.
        if (IsIntegerFieldType(t))
            p.SetAsLargeInt(number.Int);
        else if (SignificantDigits(text) > 15)
            p.SetAsString(text);
        else
            p.SetAsFloat(static_cast<double>(number.Int));
    } else {
        // An integer field reads the text as an integer when it is one.
        if (IsIntegerFieldType(t) || !std::isfinite(number.Float)) return false;
        if (SignificantDigits(text) > 15)
            p.SetAsString(text);
        else
            p.SetAsFloat(number.Float == 0 ? 0.0 : number.Float);
    }
    p.SetDataType(t);
    return true;
}

void TDacDBWriter::SetSourceValue(int i, std::string_view text, const TSourceNumber& number) {
    // The index is checked against the field count taken in BeforeWork.
    if (i < 0 || i >= FFieldCount) throw Exception("Column index " + std::to_string(i) + " out of range");
    size_t k = static_cast<size_t>(i);
    try {
        if (FParams[k]) Bind(*FParams[k], i, text, number);
        // For upsert, the insert parameter copies the update's bound value, so the text is bound
        // once. It is bound on its own only when the update lacks the field.
        if (FUpsert && FInsertParams[k])
            FInsertParams[k]->SetValue(FParams[k] ? FParams[k]->Value() : TDacValue());
        if (FUpsert && FInsertParams[k] && !FParams[k]) Bind(*FInsertParams[k], i, text, number);
    } catch (const std::exception& e) {
        // The field's name is put in front of any binding failure.
        throw Exception("Set value to field " + FTable->FieldNames[k] + "\r\n" + e.what());
    }
}

const TDacValue& TDacDBWriter::BoundValue(int i) const {
    // A field neither statement uses reads as null.
    static const TDacValue kNull;
    const size_t k = static_cast<size_t>(i);
    if (k < FParams.size() && FParams[k]) return FParams[k]->Value();
    if (k < FInsertParams.size() && FInsertParams[k]) return FInsertParams[k]->Value();
    return kNull;
}

// Binds one text outside the run to give the value a row would have bound; a text that raises
// gives null.
TDacValue TDacDBWriter::BindText(int i, const std::string& text) {
    TDacParam p("verify");
    try {
        Bind(p, i, text, {});
    } catch (const std::exception&) {
        // A value that does not bind failed its row in the run.
        p.Clear();
    }
    // Nothing of this binding belongs to a row of the run.
    FRowAltered.clear();
    FDateLog.clear();
    return p.Value();
}

std::unique_ptr<TWriteVerifier> TDacDBWriter::NewVerifier() {
    return std::make_unique<TWriteVerifier>(*this);
}

void TDacDBWriter::NoteAltered(int i, TValueChange change) {
    FRowAltered.emplace_back(i, change);
}

void TDacDBWriter::NoteTextChanges(int i, std::string_view text) {
    const size_t k = static_cast<size_t>(i);
    // A length of 0, or no length given, means no limit.
    const size_t length = k < FTable->TextLengths.size() && FTable->TextLengths[k] > 0
                              ? static_cast<size_t>(FTable->TextLengths[k])
                              : 0;
    // ASCII is the same in every code page.
    if (!FConverter || IsAscii(text)) {
        // Without a converter the limit counts UTF-8 characters. With one, ASCII bytes equal
        // characters, so the byte size is compared.
        if (length && (FConverter ? text.size() : Utf8Length(text)) > length) NoteAltered(i, vcTextCut);
        return;
    }
    size_t bad = 0;
    // bad counts the characters the code page cannot hold.
    FConverted = FConverter->FromUtf8(text, &bad);
    if (bad) NoteAltered(i, vcUnconvertible);
    // With a converter, the limit counts bytes of the converted text.
    if (length && FConverted.size() > length) NoteAltered(i, vcTextCut);
}

void TDacDBWriter::RoundForField(int i, std::string& number) {
    const size_t k = static_cast<size_t>(i);
    // A missing or negative decimals setting means no rounding.
    if (k >= FTable->NumberDecimals.size() || FTable->NumberDecimals[k] < 0) return;
    const int decimals = FTable->NumberDecimals[k];
    const int width =
        k < FTable->NumberWidths.size() && FTable->NumberWidths[k] > 0 ? FTable->NumberWidths[k] : 255;
    int kept = decimals;
    // Integer digits that do not fit and text that is no number are left to
    // the destination, which refuses the row with its own message.
    if (FixedPointText(number, width, decimals, FRounded, &kept) != fpRounded) return;
    NoteAltered(i, kept < decimals ? vcRoundedToFit : vcRounded);
    // The swap hands over the rounded text without a copy; FRounded is reused on the next row.
    number.swap(FRounded);
}

std::vector<std::string> TDacDBWriter::TakeWarnings() {
    std::vector<std::string> lines;
    // The loop stops at the shorter of the counters and the field names.
    for (size_t k = 0; k < FChanges.size() && k < FTable->FieldNames.size(); ++k) {
        const std::string head = "Warning: field " + FTable->FieldNames[k] + ": ";
        const auto& n = FChanges[k];
        if (n[vcTimeDropped])
            lines.push_back(head + std::to_string(n[vcTimeDropped]) +
                            " values lost their time of day (the field holds dates only)");
        if (n[vcUnconvertible])
            lines.push_back(head + std::to_string(n[vcUnconvertible]) +
                            " values held characters that code page " + CodePageName(FCodePage) +
                            " cannot hold; they were written as ?");
        // A field of a multi-byte code page holds its length in bytes:
        // fewer characters where they take more than one byte each.
        if (n[vcTextCut])
            lines.push_back(head + std::to_string(n[vcTextCut]) + " values were cut to " +
                            std::to_string(FTable->TextLengths[k]) +
                            (FCodePage && !IsSingleByteCodePage(FCodePage) ? " bytes" : " characters"));
        // Both kinds of rounding are summed, and the part that fitted the width is named after
        // them.
        if (n[vcRounded] || n[vcRoundedToFit]) {
            std::string line = head + std::to_string(n[vcRounded] + n[vcRoundedToFit]) +
                               " values were rounded to " + std::to_string(FTable->NumberDecimals[k]) +
                               " decimals";
            if (n[vcRoundedToFit])
                line += ", " + std::to_string(n[vcRoundedToFit]) + " of them to fewer to fit " +
                        std::to_string(FTable->NumberWidths[k]) + " characters";
            lines.push_back(line);
        }
        if (n[vcMidnightEmpty])
            lines.push_back(head + std::to_string(n[vcMidnightEmpty]) +
                            " values of 1899-12-30 00:00 were written empty");
    }
    // The counters are zeroed and the connection's notes are appended and cleared, so each warning
    // is given only once.
    FChanges.assign(FChanges.size(), {});
    lines.insert(lines.end(), FNotes.begin(), FNotes.end());
    FNotes.clear();
    return lines;
}

void TDacDBWriter::Write() {
    // FRowCount counts attempts, failed rows included.
    ++FRowCount;
    TDacQuery* running = FQuery.get();
    try {
        FQuery->Execute();
        FLastRowsAffected = FQuery->RowsAffected();
        // An upsert whose update touched no row inserts the row instead.
        if (FUpsert && FLastRowsAffected == 0) {
            running = FInsertQuery.get();
            FInsertQuery->Execute();
            FLastRowsAffected = FInsertQuery->RowsAffected();
        }
    } catch (const std::exception& e) {
        // The dates bound are logged only for a failure within the first 20 rows.
        if (FRowCount <= 20 && !FDateLog.empty())
            TLog::Global().Error("In TDacDBWriter.Write, All Date: " + FDateLog);
        FDateLog.clear();
        // A full destination raises EDestinationFailed with the committed count. AfterWork then
        // rolls back rather than committing.
        if (DestinationFull(e)) {
            FDestinationFailed = true;
            throw EDestinationFailed("No space is left for the destination " + FConnection->Database() +
                                     "; the " + std::to_string(FCommittedRows) +
                                     " rows committed before stay.\r\n" + running->SQL() + "\r\n" + e.what());
        }
        // Changes noted for a failed row are not counted.
        FRowAltered.clear();
        RaiseStatement(running->SQL(), e);
    }
    for (const auto& [field, change] : FRowAltered)
        ++FChanges[static_cast<size_t>(field)][change];
    FRowAltered.clear();
    FDateLog.clear();
    ++FWrittenRows;
    // An upsert's statements commit on their own.
    if (FUpsert) FCommittedRows = FWrittenRows;
    // With an interval of 1000, the 1000th uncommitted row triggers the commit.
    if (++FUncommitted >= FCommitInterval) Commit();
}

void TDacDBWriter::Compact() {
    // Compact runs only after a replace, and only once.
    if (!FReplaced || !FConnection || !FConnection->Connected()) return;
    FReplaced = false;
    const std::string sql = FSqlCreator->Helper().GetPackSql(FSqlCreator->QualifiedTableName());
    // A helper without a pack statement skips compaction.
    if (sql.empty()) return;
    try {
        FConnection->ExecSQL(sql);
    } catch (const EStopped&) {
        throw;
    } catch (const std::exception& e) {
        // The new rows are all there; the old ones stay, marked deleted.
        throw EIncomplete("The rows of " + FTable->TableName +
                          " were replaced, but the old rows stay in its files, marked deleted: " + sql +
                          "\r\n" + e.what());
    }
}

bool TDacDBWriter::DestinationFull(const std::exception& e) const {
    // The files' own failure says so (the device, or the user's quota), or
    // the folder's file system has (almost) no room left.
    std::string text = e.what();
    // The error text is compared with the system messages for ENOSPC and EDQUOT.
    if (text.find(strerror(ENOSPC)) != std::string::npos || text.find(strerror(EDQUOT)) != std::string::npos)
        return true;
    struct statvfs st {};
    const std::string& folder = FConnection->Database();
    // The database is taken as a path for statvfs; a failing call gives false.
    if (folder.empty() || statvfs(folder.c_str(), &st) != 0) return false;
    // Less than 64 KiB available to unprivileged users counts as full.
    return static_cast<unsigned long long>(st.f_bavail) * st.f_frsize < 64 * 1024;
}

void TDacDBWriter::Commit() {
    // Without an open transaction, the call does nothing.
    if (!FConnection->InTransaction()) return;
    try {
        FConnection->Commit();
        FUncommitted = 0;
        FCommittedRows = FWrittenRows;
        // A new transaction opens right away, so the following rows stay grouped until the next
        // commit.
        FConnection->StartTransaction();
    } catch (const std::exception& e) {
        if (DestinationFull(e)) {
            FDestinationFailed = true;
            throw EDestinationFailed("No space is left for the destination " + FConnection->Database() +
                                     "; the " + std::to_string(FCommittedRows) +
                                     " rows committed before stay.\r\ncommit\r\n" + e.what());
        }
        RaiseStatement("commit", e);
    }
}

void TDacDBWriter::Finish() {
    // Whatever is left is committed, and all written rows count as committed.
    if (FConnection && FConnection->InTransaction()) FConnection->Commit();
    FUncommitted = 0;
    FCommittedRows = FWrittenRows;
}

void TDacDBWriter::EndTransaction() {
    // Whatever is still open is rolled back; after a successful Finish there is nothing left.
    if (FConnection && FConnection->InTransaction()) FConnection->Rollback();
    if (FQuery) FQuery->Unprepare();
    if (FInsertQuery) FInsertQuery->Unprepare();
}

void TDacDBWriter::AfterWork() {
    // AfterWork runs once for each completed BeforeWork.
    if (!FStarted) return;
    FStarted = false;
    if (FDestinationFailed) {
        // What the destination took since the last commit goes: the rows
        // committed before stay, as the failure said.
        EndTransaction();
        FDateLog.clear();
        // The connection's notes are collected after a full destination too.
        if (FConnection && FConnection->Connected()) FNotes = FConnection->FinishWrites();
        return;
    }
    try {
        Finish();
    } catch (const std::exception& e) {
        // The rows since the last commit are lost: a failure of the run.
        EndTransaction();
        FDateLog.clear();
        // A failed final commit is raised with "commit" as its statement.
        RaiseStatement("commit", e);
    }
    EndTransaction();
    FDateLog.clear();
    // Indexes a destination put off while the rows came are built now, as
    // part of the item (not later, when the connection closes).
    if (FConnection && FConnection->Connected()) FNotes = FConnection->FinishWrites();
}

} // namespace velmora
