#pragma once
// TDestOptions: where the rows of one item go. Holds the destination field
// names (entry k receives selected source column k), a date format and a
// NULLIF text per field (name=value lists), the fields flagged as key, the
// current writer and the three flags an N-to-1 set sets per item.
//
//   dest->ClearFields();
//   dest->AddFieldChecked({"BORN", "yyyy-mm-dd", "NULL", false}); // date kept for date fields only
//   dest->PrepareConvert();            // refresh, then choose and bind the writer
//   TDataWriter* w = dest->DataWriter();
#include "core/StringList.h"
#include "engine/DataWriter.h"
#include "session/DataConvertModel.h"

#include <memory>
#include <vector>

namespace velmora {

class TDateFormatMatcher;

struct TDestItemInfo {
    std::string FieldName;
    std::string DateFormat;
    std::string NullIf;
    bool IsKey = false;
};

class TDestOptions : public TDataConvertModel {
public:
    TDestOptions();
    ~TDestOptions() override;

    // --- slots 3 to 11 ---
    // Equal field names, date formats and NULLIF texts.
    bool SameAs(const TDataConvertModel& other) const override;
    virtual void CreateWriters() = 0;
    virtual void FreeWriters() { FWriter = nullptr; }
    virtual void ConfigWriter() = 0;
    virtual std::string GetDestName() const = 0;
    virtual std::string GetTableName() const = 0;
    // One field per field of the table structure, date format "Auto Detect".
    virtual void FillFieldsFromStructure() = 0;
    // The line in front of a failure to write: which table of which database
    // (or that the table is not there).
    virtual std::string FailureContext() const { return "Writing to the destination failed:"; }
    // The line in front of the reader having more columns than the writer
    // has fields: what the user can change.
    virtual std::string ColumnCountContext(int readCount, int writeCount) const;

    // Refresh, then ConfigWriter.
    void PrepareConvert();
    TDataWriter* DataWriter() const { return FWriter; }

    void ClearFields();
    // The date format is kept only for a date or time field.
    void AddFieldChecked(const TDestItemInfo& info);
    // Every non-empty value is kept.
    void AddFieldUnchecked(const TDestItemInfo& info);
    std::string FieldName(int k) const;
    std::string DateFormat(int k) const;
    std::string NullIf(int k) const;
    bool IsKey(int k) const;
    int FieldCount() const { return static_cast<int>(FFieldNames.size()); }
    const std::vector<std::string>& FieldNames() const { return FFieldNames; }
    const TStringList& DateFormats() const { return FDateFormats; }
    const TStringList& NullIfTexts() const { return FNullIfTexts; }
    const std::vector<std::string>& KeyFields() const { return FKeyFields; }

    bool InNTo1Set = false;
    bool FirstItem = false;
    bool LastItem = false;

protected:
    // Tells date and time fields apart; the plain matcher knows none.
    virtual const TDateFormatMatcher& Matcher() const;

    std::vector<std::string> FFieldNames;
    TStringList FDateFormats;
    TStringList FNullIfTexts;
    std::vector<std::string> FKeyFields;
    TDataWriter* FWriter = nullptr; // the current one of the writers the class owns

private:
    std::unique_ptr<TDateFormatMatcher> FPlainMatcher;
};

} // namespace velmora
