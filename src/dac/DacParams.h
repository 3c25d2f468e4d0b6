#pragma once
#include "dac/DacTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// A statement parameter. The assigned value keeps its own kind (integer,
// float, text, bytes) and is bound without a text round trip; DataType only
// decides how text is bound for date and binary kinds and how null is typed.
class TDacParam {
public:
    explicit TDacParam(std::string name) : FName(std::move(name)) {}

    const std::string& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType t) { FDataType = t; }
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType t) { FParamType = t; }

    bool IsNull() const { return FValue.IsNull(); }
    // Clears the value (null); keeps DataType.
    void Clear() { FValue.SetNull(); }
    const TDacValue& Value() const { return FValue; }
    void SetValue(const TDacValue& v) { FValue = v; }

    void SetAsString(std::string_view v);     // ftString
    void SetAsWideString(std::string_view v); // ftWideString (UTF-8 inside the program)
    void SetAsInteger(int v);                 // ftInteger
    void SetAsLargeInt(std::int64_t v);       // ftLargeint
    void SetAsFloat(double v);                // ftFloat
    void SetAsCurrency(double v);             // ftCurrency
    void SetAsBoolean(bool v);                // ftBoolean, bound as 1/0
    void SetAsDate(double dateTime);          // ftDate, bound as "yyyy-mm-dd"
    void SetAsDateTime(double dateTime);      // ftDateTime, bound as "yyyy-mm-dd hh:nn:ss"
    void SetAsBytes(std::string_view v);      // ftVarBytes, bound as blob
    // Value from raw bytes with a field type: text kinds take the bytes as text
    // (ftWideMemo/ftOraClob with UTF-16LE bytes are converted to UTF-8),
    // binary kinds as a blob.
    void LoadFromStream(std::string_view bytes, TFieldType type);

    std::string AsString() const { return ValueText(FValue); }

private:
    std::string FName;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    TDacValue FValue;
};

// The value a parameter is bound as: its own kind, except that dates given
// as numbers become date text, text for binary types a blob and text for
// numeric types a number when it reads as one. SQLite binds and providers
// that run a statement themselves take parameters by the same rules. Text
// made for the binding lives in `scratch`.
TDacValueView BoundParamValue(const TDacParam& p, std::string& scratch);

// The parameters of a statement, in order of first appearance, each name once
// (names compare without regard to case).
class TDacParams {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raise EDacError for an index outside the list.
    TDacParam& Items(int i) { return *FItems[CheckIndex(i)]; }
    const TDacParam& Items(int i) const { return *FItems[CheckIndex(i)]; }
    TDacParam* FindParam(std::string_view name);
    // Raises EDacError "Parameter '<name>' not found".
    TDacParam& ParamByName(std::string_view name);
    int IndexOf(std::string_view name) const;
    TDacParam& Add(const std::string& name);
    void Clear() { FItems.clear(); }
    // Rebuilds the list for new names, keeping the values of names that stay.
    void Assign(const std::vector<std::string>& names);

private:
    size_t CheckIndex(int i) const {
        if (i < 0 || static_cast<size_t>(i) >= FItems.size())
            throw EDacError("Parameter index " + std::to_string(i) + " out of range");
        return static_cast<size_t>(i);
    }
    std::vector<std::unique_ptr<TDacParam>> FItems;
    // Callers look parameters up in the same order row after row; trying the
    // one after the last hit first makes that lookup a single comparison.
    mutable size_t FHint = 0;
};

} // namespace velmora
