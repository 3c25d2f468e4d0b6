/*
 * Implements the destination field list of TDestOptions. Field names are kept in order, date
 * formats and NULLIF texts sit in name=value lists keyed by field name, and key fields form a name
 * list. Fields are added after ClearFields, either through the date matcher or as given, and read
 * back by position. Every position lookup goes through FieldName, so any out-of-range k throws.
 */
#include "session/DestOptions.h"

#include "core/TextUtils.h"
#include "parse/DateFormatMatcher.h"
#include "platform/Exception.h"

namespace velmora {

// The plain matcher is what Matcher returns unless a subclass overrides Matcher.
TDestOptions::TDestOptions() : FPlainMatcher(std::make_unique<TDateFormatMatcher>()) {}

TDestOptions::~TDestOptions() = default;

bool TDestOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    // Key fields are not compared, so options that differ only in their keys count as the same.
    return FFieldNames == o.FFieldNames && FDateFormats == o.FDateFormats && FNullIfTexts == o.FNullIfTexts;
}

void TDestOptions::PrepareConvert() {
    Refresh();
    ConfigWriter();
}

void TDestOptions::ClearFields() {
    FFieldNames.clear();
    FDateFormats.Clear();
    FNullIfTexts.Clear();
    FKeyFields.clear();
}

void TDestOptions::AddFieldChecked(const TDestItemInfo& info) {
    TDestItemInfo checked = info;
    // The check goes by the field name. When the matcher does not see a date field, only the date
    // format is dropped, and the NULLIF text and key flag pass through.
    if (!Matcher().IsDateField(info.FieldName)) checked.DateFormat.clear();
    AddFieldUnchecked(checked);
}

void TDestOptions::AddFieldUnchecked(const TDestItemInfo& info) {
    FFieldNames.push_back(info.FieldName);
    // The lists hold only fields with a non-empty value. Because lookups go by name, two positions
    // with the same field name share one date format and one NULLIF text.
    if (!info.DateFormat.empty()) FDateFormats.SetValue(info.FieldName, info.DateFormat);
    if (!info.NullIf.empty()) FNullIfTexts.SetValue(info.FieldName, info.NullIf);
    if (info.IsKey) FKeyFields.push_back(info.FieldName);
}

std::string TDestOptions::FieldName(int k) const {
    if (k < 0 || k >= FieldCount()) throw Exception("List index out of bounds (" + std::to_string(k) + ")");
    return FFieldNames[static_cast<size_t>(k)];
}

std::string TDestOptions::DateFormat(int k) const {
    return FDateFormats.Values(FieldName(k));
}

std::string TDestOptions::NullIf(int k) const {
    return FNullIfTexts.Values(FieldName(k));
}

bool TDestOptions::IsKey(int k) const {
    std::string name = FieldName(k);
    // Key names match with case ignored.
    for (const std::string& key : FKeyFields)
        if (SameText(key, name)) return true;
    return false;
}

std::string TDestOptions::ColumnCountContext(int readCount, int writeCount) const {
    // With no mapped fields this reports that instead of a count of 0. For example, readCount 5
    // and writeCount 3 give "The source gives 5 columns, but only 3 destination fields...".
    if (writeCount == 0) return "No destination fields are mapped to the table \"" + GetTableName() + "\".";
    return "The source gives " + std::to_string(readCount) + " columns, but only " +
           std::to_string(writeCount) + " destination fields of the table \"" + GetTableName() +
           "\" are mapped.";
}

const TDateFormatMatcher& TDestOptions::Matcher() const {
    return *FPlainMatcher;
}

} // namespace velmora
