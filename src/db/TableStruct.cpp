/*
 * Holds one transfer item's columns and per-column settings, and fills its date formats and
 * numeric columns from sample rows through a date parser chosen by DBType. SetDBType swaps the
 * parser only when the type changes. Columns and FieldKinds must be filled before the kind-name or
 * sample methods, which throw on a column without a kind or outside the sample's width.
 * TDBTableStruct fills them from a database side. It takes the column types from the dictionary,
 * then names and field kinds from a query that returns no rows.
 */
#include "db/TableStruct.h"

#include "core/DBNames.h"
#include "core/Log.h"
#include "core/RttiUtil.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "db/DBDictionary.h"
#include "parse/DateFormatParser.h"
#include "platform/Exception.h"

#include <charconv>

namespace velmora {

namespace {

// The standard text-to-number test: the whole trimmed text is one number.
bool ReadsAsNumber(const std::string& text) {
    std::string t = Trim(text);
    if (t.empty()) return false;
    const char* begin = t.data();
    // from_chars rejects a leading '+', so it is skipped by hand. Trailing text fails the end
    // check, so " 3.5 " reads as a number and "12abc" does not.
    if (*begin == '+') ++begin;
    double d = 0;
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), d);
    return ec == std::errc() && end == t.data() + t.size();
}

} // namespace

bool TTextLess::operator()(const std::string& a, const std::string& b) const {
    return LowerCase(a) < LowerCase(b);
}

TTableStruct::TTableStruct() : FDateParser(std::make_unique<TDateFormatParser>()) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() {
    DateFormats.Clear();
    NullIfTexts.Clear();
    NumericColumns.Clear();
    FieldNames.Clear();
    FieldDBTypes.Clear();
    FieldKinds.clear();
    Columns.Clear();
    Schema.clear();
    TableName.clear();
    UpdateKey.clear();
    // DBType and the date parser survive a clear.
    LoadType = "Replace";
}

void TTableStruct::SetDBType(const std::string& name) {
    if (name == DBType) return;
    // An empty type gets the base parser. Otherwise the parser class is created by name from
    // DBClassName.
    FDateParser = name.empty()
                      ? std::make_unique<TDateFormatParser>()
                      : TRttiUtil::CreateAs<TDateFormatParser>(DBClassName(name, "DateFormatParser"));
    DBType = name;
}

TStringList TTableStruct::GetFieldKindNames() const {
    TStringList result;
    for (const auto& name : Columns)
        result.Add(name + "=" + FieldTypeName(FieldKind(name)));
    return result;
}

TFieldType TTableStruct::FieldKind(const std::string& name) const {
    auto it = FieldKinds.find(name);
    if (it == FieldKinds.end()) throw Exception("Field " + name + " is not a column of " + TableName);
    return it->second;
}

bool TTableStruct::IsDateColumn(const std::string& name) const {
    auto it = FieldKinds.find(name);
    if (it == FieldKinds.end()) return false;
    TFieldType k = it->second;
    return k == ftDate || k == ftTime || k == ftDateTime || k == ftTimeStamp || k == ftTimeStampOffset;
}

bool TTableStruct::HasAutoDetect() const {
    for (size_t i = 0; i < DateFormats.Count(); ++i)
        if (LowerCase(DateFormats.ValueFromIndex(i)) == "auto detect") return true;
    return false;
}

std::string TTableStruct::DetectColumn(size_t position, const TSampleRows& rows) {
    return FDateParser->DetectColumn(rows, position);
}

size_t TTableStruct::SampleIndex(const std::string& name, const TSampleRows& rows,
                                 const char* operation) const {
    // An unknown name gives IndexOf -1, which becomes the largest size_t and so also throws. Only
    // the first row's width is checked, and callers must pass at least one row.
    size_t index = static_cast<size_t>(Columns.IndexOf(name));
    size_t count = rows.front().size();
    if (count == 0 || index > count - 1)
        throw Exception(std::string("TTableStruct.") + operation + ", FieldName: " + name +
                        " FieldIndex: " + std::to_string(index) + " > " +
                        " Source Column Count: " + std::to_string(count) + " - 1");
    return index;
}

void TTableStruct::ReadSourceSample(const TSampleRows& rows) {
    if (DateFormats.Empty() || rows.empty()) return;
    for (size_t i = 0; i < DateFormats.Count(); ++i) {
        if (LowerCase(DateFormats.ValueFromIndex(i)) != "auto detect") continue;
        std::string name = DateFormats.Names(i);
        // A format for a column the item does not use has nothing to detect from.
        if (Columns.IndexOf(name) < 0) continue;
        size_t index = SampleIndex(name, rows, "ReadSourceSample");
        // The "auto detect" entry is replaced in place by the detected format, and other entries
        // are untouched.
        DateFormats[i] = name + "=" + FDateParser->DetectColumn(rows, index);
    }
}

void TTableStruct::ReadSourceSampleForNToN(const TSampleRows& rows) {
    if (rows.empty()) return;
    // Both lists are rebuilt, and each column becomes either a converted date format or, when its
    // values read as numbers, a numeric column.
    DateFormats.Clear();
    NumericColumns.Clear();
    for (const auto& name : Columns) {
        size_t index = SampleIndex(name, rows, "ReadSourceSampleForNToN");
        std::string format = FDateParser->DetectColumnForNToN(rows, index);
        std::string upper = UpperCase(format);
        // "cannot detect", any Excel format, "yyyymmdd" and "yyyymm" are not taken as dates, so
        // such a column falls through to the numeric test.
        if (upper != "CANNOT DETECT" && upper.find("EXCEL") == std::string::npos && format != "yyyymmdd" &&
            format != "yyyymm") {
            DateFormats.SetValue(name, FDateParser->ConvertFormat(format));
            continue;
        }
        // The last non-empty value other than "N/A" decides.
        bool numeric = false;
        for (const auto& row : rows) {
            // Rows shorter than the column's position are skipped. For example, the values "12",
            // "abc", "" end on "abc", so the column is not numeric.
            if (index >= row.size()) continue;
            const std::string& v = row[index];
            if (v.empty() || SameText(v, "N/A")) continue;
            numeric = ReadsAsNumber(v);
        }
        if (numeric) NumericColumns.Add(name);
    }
}

// ---------------------------------------------------------------- TDBTableStruct

void TDBTableStruct::SetFactory(IDBSide* factory) {
    FFactory = factory;
    // A null factory gives an empty type and so the base parser.
    SetDBType(factory ? factory->GetDBType() : std::string());
}

void TDBTableStruct::FillStruct() {
    TLogger& log = TLog::Global();
    log.Info("TDBTableStruct.FillStruct, DBType: " + DBType);
    // FFactory must already be set.
    auto* dictionary = FFactory->DictionaryAs<TDBDictionary>();
    FieldDBTypes = dictionary->GetDBFieldTypes(Schema, TableName);
    log.Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + Schema + "." + TableName);
    // "where 1=0" returns no rows but still gives the query's fields.
    std::string sql = dictionary->GetSelectAllSql(Schema, TableName) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    log.Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
    FieldNames.Clear();
    Columns.Clear();
    // FieldNames and Columns both get every field name in query order. A repeated name is added
    // twice to both, while its kind is overwritten.
    FieldKinds.clear();
    TDacQuery q(FFactory->GetConnection());
    q.SetFetchRows(1);
    q.SetUnidirectional(true);
    q.SetQueryRecCount(false);
    q.SetSQL(sql);
    q.Open();
    for (int i = 0; i < q.FieldCount(); ++i) {
        const TDacField& f = q.Fields(i);
        FieldNames.Add(f.FieldName());
        Columns.Add(f.FieldName());
        FieldKinds[f.FieldName()] = f.DataType();
    }
    q.Close();
}

} // namespace velmora
