#pragma once
#include "platform/Exception.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// Column kinds of the data-access layer. The order is fixed: lists and
// session files show the member names, and callers compare ranges.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};

// "ftString" for ftString; "" for a value outside the enumeration.
std::string FieldTypeName(TFieldType type);
// Inverse of FieldTypeName, ignoring case; ftUnknown for an unknown name.
TFieldType FieldTypeFromName(std::string_view name);

// Kind tests; inline because binding asks them for every value.
// Integer: ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint, ftLongWord, ftShortint, ftByte.
// Float: ftFloat, ftCurrency, ftBCD, ftFMTBcd, ftExtended, ftSingle.
// Date/time: ftDate, ftTime, ftDateTime, ftTimeStamp, ftOraTimeStamp, ftTimeStampOffset.
// Binary: ftBytes, ftVarBytes, ftBlob, ftGraphic, ftTypedBinary, ftOraBlob, ftParadoxOle, ftDBaseOle.
// String: the text kinds, memos and GUIDs included.
inline bool IsIntegerFieldType(TFieldType t) {
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
        return true;
    default:
        return false;
    }
}

inline bool IsFloatFieldType(TFieldType t) {
    switch (t) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return true;
    default:
        return false;
    }
}

inline bool IsDateTimeFieldType(TFieldType t) {
    switch (t) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return true;
    default:
        return false;
    }
}

inline bool IsBinaryFieldType(TFieldType t) {
    switch (t) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
    case ftParadoxOle:
    case ftDBaseOle:
        return true;
    default:
        return false;
    }
}

inline bool IsStringFieldType(TFieldType t) {
    switch (t) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob:
    case ftGuid:
        return true;
    default:
        return false;
    }
}

// Field type, size, precision and scale read from a declared SQL column type
// such as "VARCHAR(50)", "NUMERIC(10,2)" or "DATETIME". Unknown names fall back
// to SQLite's affinity rules; an empty declaration gives ftUnknown.
struct TDacTypeDesc {
    TFieldType DataType = ftUnknown;
    int Size = 0;      // characters or bytes of text and byte kinds
    int Precision = 0; // digits of numeric kinds
    int Scale = 0;
};
TDacTypeDesc FieldTypeFromDeclType(std::string_view declType);

// Failure of the data-access layer; the message is the database's text.
class EDacError : public Exception {
public:
    using Exception::Exception;
};

// A value as it travels between SQLite, parameters, cached rows and
// metadata rows. Text and blob bytes share one buffer so that reusing a value
// keeps its capacity (no allocation per row).
enum class TDacValueKind : std::uint8_t { Null, Integer, Float, Text, Blob };

struct TDacValue {
    TDacValueKind Kind = TDacValueKind::Null;
    std::int64_t Int = 0;
    double Float = 0;
    std::string Bytes; // text (UTF-8) or blob bytes

    TDacValue() = default;
    static TDacValue FromInt(std::int64_t v);
    static TDacValue FromFloat(double v);
    static TDacValue FromText(std::string v);
    static TDacValue FromBlob(std::string v);

    bool IsNull() const { return Kind == TDacValueKind::Null; }
    void SetNull() {
        Kind = TDacValueKind::Null;
        Bytes.clear();
    }
    void SetInt(std::int64_t v) {
        Kind = TDacValueKind::Integer;
        Int = v;
    }
    void SetFloat(double v) {
        Kind = TDacValueKind::Float;
        Float = v;
    }
    void SetText(std::string_view v) {
        Kind = TDacValueKind::Text;
        Bytes.assign(v.data(), v.size());
    }
    void SetBlob(std::string_view v) {
        Kind = TDacValueKind::Blob;
        Bytes.assign(v.data(), v.size());
    }
    bool operator==(const TDacValue& o) const;
};

// A read-only view of a value (current row of a statement, a cached cell).
struct TDacValueView {
    TDacValueKind Kind = TDacValueKind::Null;
    std::int64_t Int = 0;
    double Float = 0;
    std::string_view Bytes;

    TDacValueView() = default;
    TDacValueView(const TDacValue& v) : Kind(v.Kind), Int(v.Int), Float(v.Float), Bytes(v.Bytes) {}
    bool IsNull() const { return Kind == TDacValueKind::Null; }
};

// Text forms used by fields and when binding: integers in decimal, floats in
// their shortest round-trip form, text as it is, blobs as their bytes.
void AppendValueText(std::string& out, const TDacValueView& v);
std::string ValueText(const TDacValueView& v);

// Name=value options whose names compare without regard to case
// (SpecificOptions, metadata restrictions). Insertion order is kept.
class TDacOptions {
public:
    std::string Values(std::string_view name) const; // "" when absent
    bool Has(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);
    void Remove(std::string_view name);
    void Clear() { FItems.clear(); }
    // A boolean option: "True"/"False", "1"/"0", "-1", "Yes"/"No" in any case;
    // `def` when absent or empty.
    bool AsBoolean(std::string_view name, bool def = false) const;
    const std::vector<std::pair<std::string, std::string>>& Items() const { return FItems; }
    // "name=value" lines joined by LF.
    std::string Text() const;

private:
    std::vector<std::pair<std::string, std::string>> FItems;
};

// Date and time values as the layer passes them: days since 1899-12-30 with
// the time of day as the fraction (the program's TDateTime).
struct TDacTimeStamp {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    int Fraction = 0;       // as written after the seconds' "."
    int FractionDigits = 0; // number of digits written
};
// Reads "yyyy-mm-dd", "hh:nn:ss[.f]", "yyyy-mm-dd hh:nn[:ss[.f]]" and the "T"
// separator; false for anything else.
bool ParseTimeStampText(std::string_view text, TDacTimeStamp& out);
double TimeStampToDateTime(const TDacTimeStamp& ts);
// Raises EDacError outside the years 1 to 9999.
TDacTimeStamp DateTimeToTimeStamp(double dateTime);
// "yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss" by kind; ftTimeStamp adds the fraction.
std::string FormatTimeStamp(const TDacTimeStamp& ts, TFieldType kind);

} // namespace velmora
