/*
 * Reads rows from a database through a data-access query. Open, and OpenFirst for query sources,
 * run the SQL as a script whose last statement gives the rows; OpenFirst on a table runs one
 * query, limited by the helper when there is one. The forward-only result is then walked with
 * HasNext and Next, and AppendValue turns the current field into text. TDBReader holds the shared
 * state (SQL, names, row count) and the bad-file path. TDacDBReader owns the query, a script bound
 * to that query, and a helper chosen by the connection's provider. SetConnection comes before
 * opening, since each new query is built on the stored connection.
 */
#include "engine/DacDBReader.h"

#include "core/DBNames.h"
#include "core/DecimalText.h"
#include "core/Environment.h"
#include "core/Log.h"
#include "core/RttiUtil.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacProvider.h"
#include "dac/DacQuery.h"
#include "dac/DacScript.h"
#include "db/DBHelper.h"
#include "platform/Exception.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace velmora {

namespace {

// A statement that failed, as failures of statements are reported: its text,
// a line break and the database's message.
std::string StatementFailure(const std::string& sql, const std::exception& e) {
    // Blanks around the statement are trimmed before the database's message is added.
    return Trim(sql) + "\r\n" + e.what();
}

void AppendHex(std::string& out, std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    size_t at = out.size();
    // The output grows once by twice the byte count and is then filled in place.
    out.resize(at + bytes.size() * 2);
    for (unsigned char c : bytes) {
        // Each byte gives two upper-case digits, high half first: byte 200 becomes "C8".
        out[at++] = digits[c >> 4];
        out[at++] = digits[c & 15];
    }
}

void AppendDateText(std::string& out, const TDacValueView& v, TFieldType kind) {
    // The usual case: the layer already holds the text in the wanted form.
    if (v.Kind == TDacValueKind::Text) {
        // The expected lengths are 10 for "yyyy-mm-dd", 8 for "hh:nn:ss" and 19 for date and time.
        size_t want = kind == ftDate ? 10 : kind == ftTime ? 8 : 19;
        // A time has no date part to check. For the other kinds the length is at least 10, so
        // index 4 exists and must hold the date's "-".
        if (v.Bytes.size() == want && (kind == ftTime || v.Bytes[4] == '-')) {
            out.append(v.Bytes);
            return;
        }
        TDacTimeStamp ts;
        if (!ParseTimeStampText(v.Bytes, ts)) {
            out.append(v.Bytes); // left for the writer to judge
            return;
        }
        // Both timestamp kinds are formatted as ftTimeStamp.
        out += FormatTimeStamp(ts, kind == ftTimeStamp || kind == ftOraTimeStamp ? ftTimeStamp : kind);
        return;
    }
    // Integer and float values are both taken as date-time numbers and converted to a timestamp.
    double d = v.Kind == TDacValueKind::Integer ? static_cast<double>(v.Int) : v.Float;
    out += FormatTimeStamp(DateTimeToTimeStamp(d), kind);
}

} // namespace

void AppendFloatText(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
        return;
    }
    // -0.0 compares equal to 0, so the assignment stores +0.
    if (v == 0) v = 0; // no "-0"
    char buf[400];
    int significant;
    // ShortDecimalText returns the text's length, or 0 when it gives no short form; fixed notation
    // is used then.
    if (int n = ShortDecimalText(v, buf, significant)) {
        out.append(buf, static_cast<size_t>(n));
        return;
    }
    // Fixed notation with the shortest digits that read back exactly: no
    // exponent letter that a number parser could take for a hex digit.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    // The buffer holds the longest fixed text of any double. If to_chars fails, the range from buf
    // to buf is empty and nothing is appended.
    out.append(buf, ec == std::errc() ? end : buf);
}

// --- TDBReader ---

std::string TDBReader::GetFieldName(int i) const {
    // Both negative indexes and indexes past the last name raise.
    if (i < 0 || static_cast<size_t>(i) >= FieldNames.size())
        throw Exception("Column index " + std::to_string(i) + " out of range");
    return FieldNames[static_cast<size_t>(i)];
}

std::string TDBReader::GetSourceText() const {
    // Any SourceType other than "Table" is described as a query.
    if (SourceType != "Table") return "From Query: " + Sql;
    if (!SchemaName.empty()) return "From Table: " + SchemaName + "." + TableName;
    return "From Table: " + TableName;
}

std::string TDBReader::GetBadFileName() const {
    std::string folder = GetMyDocumentsFolder();
    // With an empty documents folder, the path becomes the relative "Velmora/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "Velmora/";
    std::error_code ec;
    // The error-code overload is used, so a failure to create the folder is ignored here; an
    // existing folder gives no error.
    std::filesystem::create_directories(folder, ec);
    std::string name = LowerCase(TableName);
    // For example, table "Dept\Sales" gives "dept_sales_bad.csv".
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    return folder + name + "_bad.csv";
}

// --- TDacDBReader ---

TDacDBReader::TDacDBReader()
    : FQuery(std::make_unique<TDacQuery>()), FScript(std::make_unique<TDacScript>()) {
    // Fixed-width text keeps its padding, the result is read forward-only 50 rows per fetch, and
    // the record count is queried.
    FQuery->SetTrimFixedChar(false);
    FQuery->SetUnidirectional(true);
    FQuery->SetFetchRows(50);
    FQuery->SetQueryRecCount(true);
    FScript->SetDataSet(FQuery.get());
    // Logs the statement and its error to both the global and the "cmdline" log, then answers
    // eaFail. RunScript wraps whatever Execute raises.
    FScript->OnError = [](TDacScript&, const std::string& statement, const std::exception& e,
                          TDacErrorAction& action) {
        TLog::Global().Debug("Script Error: " + statement + "\r\n" + e.what());
        TLog::GetLogger("cmdline").Error("Run sql error: " + statement + "\r\n" + e.what());
        action = eaFail;
    };
}

TDacDBReader::~TDacDBReader() = default;

void TDacDBReader::SetConnection(TDacConnection* connection) {
    FConnection = connection;
    FQuery->SetConnection(connection);
    FScript->SetConnection(connection);
    FQuery->SpecificOptions().SetValue("FetchAll", "False");
    // The helper is dropped and made again only when a helper class is registered under the name
    // built from the provider's canonical type. Without one, OpenFirst leaves the SQL unlimited.
    FDBHelper.reset();
    if (connection) {
        std::string name = DBClassName(CanonicalDBType(connection->ProviderName()), "DBHelper");
        if (TRttiUtil::IsRegistered(name)) FDBHelper = TRttiUtil::CreateAs<TDBHelper>(name);
    }
}

void TDacDBReader::SetFetchRows(int n) {
    FQuery->SetFetchRows(n);
}

int TDacDBReader::GetFetchRows() const {
    return FQuery->FetchRows();
}

void TDacDBReader::NewQuery() {
    // The record-count setting is the one thing carried over from the old query.
    bool recCount = FQuery->QueryRecCount();
    FQuery->Close();
    // Assigning the new query frees the old one, so the script must be bound to the new one (488).
    FQuery = std::make_unique<TDacQuery>(FConnection);
    FQuery->SetTrimFixedChar(false);
    FQuery->SetFetchRows(50);
    FQuery->SetQueryRecCount(recCount);
    FQuery->SpecificOptions().SetValue("FetchAll", "False");
    FScript->SetDataSet(FQuery.get());
}

void TDacDBReader::AfterOpen(bool count) {
    // Field names already on the reader are kept; otherwise they come from the query. Close clears
    // them.
    if (FieldNames.empty()) FieldNames = FQuery->FieldNames();
    FFieldTypes.clear();
    for (int i = 0; i < FQuery->FieldCount(); ++i)
        FFieldTypes.push_back(FQuery->Fields(i).DataType());
    if (count)
        CalcRecordCount();
    else
        RecordCount = -1;
    // The first row of a fresh result is index 1.
    RowIndex = 1;
}

void TDacDBReader::RunScript() {
    TLog::Global().Debug(Sql);
    NewQuery();
    // The check is case-insensitive. SQL containing "declare " is not read forward-only; all other
    // scripts are.
    FQuery->SetUnidirectional(LowerCase(Sql).find("declare ") == std::string::npos);
    FScript->SetSQL(Sql);
    try {
        FScript->Execute();
    } catch (const std::exception& e) {
        throw Exception(StatementFailure(Sql, e));
    }
    // A script whose last statement yields no result set fails here.
    if (!FQuery->Active()) throw Exception("The statement returns no rows: " + Sql);
}

void TDacDBReader::Open() {
    TLog::Global().Debug("TDacDBReader.Open");
    RunScript();
    AfterOpen();
}

void TDacDBReader::OpenFirst(int n) {
    // The first rows only: no count, and a table read is limited.
    if (SourceType == "Query") {
        TLog::Global().Debug("TDacDBReader.OpenFirst");
        RunScript();
        AfterOpen(false);
        return;
    }
    // The limited text replaces Sql on the reader.
    if (FDBHelper) Sql = FDBHelper->LimitRows(Sql, n);
    TLog::Global().Debug("TDacDBReader.OpenFirst");
    TLog::Global().Debug(Sql);
    NewQuery();
    FQuery->SetUnidirectional(true);
    FQuery->SetSQL(Sql);
    try {
        FQuery->Open();
    } catch (const std::exception& e) {
        throw Exception(StatementFailure(Sql, e));
    }
    AfterOpen(false);
}

void TDacDBReader::CalcRecordCount() {
    try {
        // If the count fails, RecordCount becomes -1.
        RecordCount = FQuery->RecordCount();
    } catch (const std::exception& e) {
        // The count only feeds progress: the run reads to the end regardless.
        TLog::Global().Debug(std::string("count query error: select count(1) from (") + Sql + ") a\r\n" +
                             e.what());
        RecordCount = -1;
    }
}

void TDacDBReader::Close() {
    FieldNames.clear();
    FQuery->Close();
    // After Close, the count is 0, not -1.
    RecordCount = 0;
}

void TDacDBReader::GotoIndex(int n) {
    TLog::Global().Debug("TDacDBReader.GotoIndex, param index: " + std::to_string(n) + ", self index: " +
                         std::to_string(RowIndex) + ", RecNo: " + std::to_string(FQuery->RecNo()));
    // Only a move back to row 1 from another row checks the query, raising when it is inactive or
    // at its end. Since the walk only goes forward, that move then does nothing.
    if (n == 1 && n != RowIndex) {
        if (!FQuery->Active()) throw Exception("Query is not active");
        if (FQuery->Eof()) throw Exception("Query is end");
    }
    // From RowIndex 3, GotoIndex(5) calls Next twice if the rows last; it stops early at the end.
    while (RowIndex < n && HasNext())
        Next();
}

bool TDacDBReader::HasNext() const {
    return FQuery->Active() && !FQuery->Eof();
}

void TDacDBReader::Next() {
    // RowIndex grows even when Next reaches the end.
    ++RowIndex;
    FQuery->Next();
}

void TDacDBReader::AppendValue(std::string& out, int i, TSourceNumber* number) const {
    const TDacField& f = FQuery->Fields(i);
    TDacValueView v = f.Value();
    // The number is reset first, so null and non-numeric values leave it empty.
    if (number) *number = {};
    // A null value appends nothing, giving "".
    if (v.IsNull()) return;
    TFieldType t = static_cast<TFieldType>(FFieldTypes[static_cast<size_t>(i)]);
    // Boolean, binary and date-time fields are never reported as numbers, even when the layer
    // holds an integer.
    if (number && t != ftBoolean && !IsBinaryFieldType(t) && !IsDateTimeFieldType(t)) {
        if (v.Kind == TDacValueKind::Integer) {
            number->Kind = TSourceNumber::snInteger;
            number->Int = v.Int;
        } else if (v.Kind == TDacValueKind::Float) {
            number->Kind = TSourceNumber::snFloat;
            number->Float = v.Float;
        }
    }
    if (IsBinaryFieldType(t)) {
        // Blob and text values become hexadecimal; other kinds use the field's own text.
        if (v.Kind == TDacValueKind::Blob || v.Kind == TDacValueKind::Text)
            AppendHex(out, v.Bytes);
        else
            f.AppendText(out, v);
    } else if (IsDateTimeFieldType(t)) {
        AppendDateText(out, v, t);
    } else if (v.Kind == TDacValueKind::Float && t != ftBoolean) {
        AppendFloatText(out, v.Float);
    } else {
        f.AppendText(out, v);
    }
}

void TDacDBReader::Interrupt() {
    // The interrupt goes to the provider connection's SQLite handle; nothing happens without a
    // connection.
    if (FConnection && FConnection->ProviderConnection())
        FConnection->ProviderConnection()->Sqlite().Interrupt();
}

std::string TDacDBReader::GetValue(int i) const {
    std::string s;
    s.reserve(32);
    AppendValue(s, i, nullptr);
    return s;
}

} // namespace velmora
