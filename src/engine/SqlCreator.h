#pragma once
// Statement texts of a destination table (INSERT, UPDATE by key, DELETE),
// parameter names per field, and the value rules shared by the writers:
// null texts, number and boolean reading, literal substitution for SQL text.
//
//   TSqlCreator c; c.SetTable(&table); c.PrepareSql();
//   c.BuildWriteSql();            // INSERT or UPDATE by the load type
//   c.SubstituteValue(sql, i, v); // literal value into an SQL text
#include "core/Object.h"
#include "engine/WriteTable.h"
#include "parse/NumberFormatParser.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDBHelper;

// "null" and "(null)", case-sensitive.
bool IsNullText(std::string_view text);
// Empty, "null", "N/A" (any case), "1899-12-30", "1899-12-30 00:00:00",
// "0000-00-00 00:00:00.0", "00-00-0000".
bool IsNullDate(std::string_view text);
// true/false, yes/no, y/n, t/f, on/off and common words of other languages in
// any case, and numbers (0 is false). Raises for any other text.
bool ParseBooleanText(const std::string& text);
// Bytes of an even-length hexadecimal text; false when it is not one.
bool DecodeHex(std::string_view text, std::string& bytes);

class TSqlCreator : public TObject {
public:
    TSqlCreator();
    ~TSqlCreator() override;

    // The table (not owned); creates the destination's helper.
    void SetTable(const TWriteTable* table);
    const TWriteTable& Table() const { return *FTable; }
    TDBHelper& Helper() const { return *FHelper; }

    void PrepareSql();
    static std::string MakeParamName(const std::string& field, const std::vector<std::string>& taken);

    std::string QualifiedTableName() const;
    std::string BuildInsertSql() const;
    // Raises when the update key names no field: an UPDATE without WHERE is
    // never built.
    std::string BuildUpdateSql() const;
    std::string BuildDeleteSql() const { return "delete from " + QualifiedTableName(); }
    // UPDATE for load type "update", INSERT for "append" and "replace".
    std::string BuildWriteSql() const;
    // Index of the update-key field; -1 when the key names no field.
    int UpdateKeyIndex() const;

    const std::vector<std::string>& ParamNames() const { return FParamNames; }
    TFieldType FieldType(int i) const;
    bool IsDateColumn(int i) const { return FKinds[static_cast<size_t>(i)] == kDate; }
    bool IsNumberColumn(int i) const { return FKinds[static_cast<size_t>(i)] == kNumber; }
    bool IsLobColumn(int i) const { return FKinds[static_cast<size_t>(i)] == kLob; }
    bool HasLobColumns() const;
    // The value equals the field's configured null text (case ignored).
    bool IsColumnNullText(int i, std::string_view value) const;

    // Number text of field i as the number parser rewrites it: the spelling
    // is detected on the field's first value and kept for the run; text in
    // parentheses is taken from inside them. Plain digits with "." as
    // decimal point.
    std::string ParseNumber(int i, std::string_view value);
    // ParseNumber hands plain number text of field i (digits, "." and "-")
    // back as it is: the field's spelling was detected as the plain one.
    bool KeepsPlainNumbers(int i) const;
    // Field i has a date format that ParseDate applies.
    bool HasDateFormat(int i) const;
    // The date text of field i in the destination's spelling.
    std::string ParseDate(int i, const std::string& value);

    // Replaces ":<param of field i>" in sqlText by the value as an SQL literal.
    virtual void SubstituteValue(std::string& sqlText, int i, const std::string& value);

private:
    enum TKind : unsigned char { kOther, kDate, kNumber, kLob };
    const TWriteTable* FTable = nullptr;
    std::unique_ptr<TDBHelper> FHelper;
    std::vector<std::string> FParamNames;
    std::vector<TKind> FKinds;
    std::vector<TNumberFormat> FNumberFormats;
    TNumberFormatParser FNumberParser;
};

} // namespace velmora
