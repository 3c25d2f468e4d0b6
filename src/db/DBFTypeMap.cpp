#include "db/DBFTypeMap.h"

#include "core/TextUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace velmora {

namespace {

// The one table of DBF destination types: one row per source kind, in
// TDBFSourceKind order, one type per flavour, in TDBFFormat order (dBase III,
// dBase IV, dBase V, dBase VII, FoxPro 2, Visual FoxPro, HiPer-Six); a row or
// a table that falls short does not compile. "%n" is the size of a text or
// binary column, "%p,%s" the width and decimals of a numeric.
//
// - Four-byte integers are written "Int", never "Integer": the gateway makes
//   an INTEGER primary key auto-incrementing, and the source's numbers must
//   be kept as they are.
// - Without a binary double the number fields are wide enough for the usual
//   values (20 is the widest number field every reader takes); a value that
//   does not fit fails its row with the engine's message. Numeric rather than
//   Float for dBase IV and V: a table of theirs without memo fields is opened
//   again as dBase III, which refuses Float fields.
// - A flavour without a binary memo (dBase III, FoxPro 2, HiPer-Six) keeps
//   OLE and binary values in a memo: the bytes survive in the memo file, and
//   the column still lines up with the source.
// - Visual FoxPro binary values go to General fields: the newer Varbinary and
//   Blob types are unknown to most readers.
struct TKindRow {
    TDBFSourceKind Kind;
    TPerFlavour<std::string_view> Types;
};

constexpr std::array<TKindRow, skCount> KindTable = {{
    {skText, {"Char(%n)", "Char(%n)", "Char(%n)", "Char(%n)", "Char(%n)", "Char(%n)", "Char(%n)"}},
    {skMemo, {"Memo", "Memo", "Memo", "Memo", "Memo", "Memo", "Memo"}},
    {skGuid, {"Char(38)", "Char(38)", "Char(38)", "Char(38)", "Char(38)", "Char(38)", "Char(38)"}},
    {skByte, {"Numeric(3,0)", "Numeric(3,0)", "Numeric(3,0)", "Int", "Numeric(3,0)", "Int", "Numeric(3,0)"}},
    {skSmallInt,
     {"Numeric(6,0)", "Numeric(6,0)", "Numeric(6,0)", "Int", "Numeric(6,0)", "Int", "Numeric(6,0)"}},
    {skInteger,
     {"Numeric(11,0)", "Numeric(11,0)", "Numeric(11,0)", "Int", "Numeric(11,0)", "Int", "Numeric(11,0)"}},
    {skCounter,
     {"Numeric(11,0)", "Numeric(11,0)", "Numeric(11,0)", "Int", "Numeric(11,0)", "Int", "Numeric(11,0)"}},
    {skBigInt,
     {"Numeric(20,0)", "Numeric(20,0)", "Numeric(20,0)", "Numeric(20,0)", "Numeric(20,0)", "Numeric(20,0)",
      "Numeric(20,0)"}},
    {skSingle,
     {"Numeric(20,6)", "Numeric(20,6)", "Numeric(20,6)", "Double", "Numeric(20,6)", "Double",
      "Numeric(20,6)"}},
    {skDouble,
     {"Numeric(20,8)", "Numeric(20,8)", "Numeric(20,8)", "Double", "Numeric(20,8)", "Double",
      "Numeric(20,8)"}},
    {skCurrency,
     {"Numeric(20,4)", "Numeric(20,4)", "Numeric(20,4)", "Numeric(20,4)", "Numeric(20,4)", "Currency",
      "Numeric(20,4)"}},
    {skNumeric,
     {"Numeric(%p,%s)", "Numeric(%p,%s)", "Numeric(%p,%s)", "Numeric(%p,%s)", "Numeric(%p,%s)",
      "Numeric(%p,%s)", "Numeric(%p,%s)"}},
    {skDate, {"Date", "Date", "Date", "Date", "Date", "Date", "Date"}},
    {skDateTime, {"Date", "Date", "Date", "Timestamp", "Date", "DateTime", "Date"}},
    {skBoolean, {"Logical", "Logical", "Logical", "Logical", "Logical", "Logical", "Logical"}},
    {skBinary, {"Memo", "Binary", "Binary", "Binary", "Memo", "General", "Memo"}},
    {skBlob, {"Memo", "General", "General", "General", "Memo", "General", "Memo"}},
}};

constexpr bool KindRowsInOrder() {
    for (size_t i = 0; i < KindTable.size(); ++i)
        if (KindTable[i].Kind != static_cast<TDBFSourceKind>(i)) return false;
    return true;
}
static_assert(KindRowsInOrder(), "KindTable: one row per TDBFSourceKind, in its order");

int NumberIn(const std::string& s) {
    int v = 0;
    std::string t = Trim(s);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() ? v : 0;
}

// "(40)" -> 40, 0; "(18,2)" -> 18, 2; anything else 0, 0.
void SizeOf(const std::string& suffix, int& first, int& second) {
    first = second = 0;
    size_t open = suffix.find('('), close = suffix.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    std::string inner = suffix.substr(open + 1, close - open - 1);
    size_t comma = inner.find(',');
    first = NumberIn(inner.substr(0, comma));
    if (comma != std::string::npos) second = NumberIn(inner.substr(comma + 1));
}

} // namespace

std::string TDBFTypeMap::TypeFor(TDBFSourceKind kind, int size, int precision, int scale) const {
    std::string type(KindTable[kind].Types[FFlavour]);
    if (type.find("%n") != std::string::npos) {
        // Text(255), the Access default, and unknown sizes take the widest field.
        int n = size <= 0 || size > MaxCharLength ? MaxCharLength : size;
        type = ReplaceAll(type, "%n", std::to_string(n));
    }
    if (type.find("%p") != std::string::npos) {
        // Two more places than the precision (sign and point), within the widest field.
        if (precision <= 0) precision = 18, scale = 4;
        int width = std::min(precision + 2, MaxNumericLength);
        scale = std::clamp(scale, 0, std::max(width - 2, 0));
        type = ReplaceAll(ReplaceAll(type, "%p", std::to_string(width)), "%s", std::to_string(scale));
    }
    return type;
}

std::string TDBFTypeMap::ForAccessType(const std::string& accessType) const {
    std::string t = LowerCase(Trim(accessType));
    std::string base = Trim(t.substr(0, t.find('(')));
    std::string suffix = t.find('(') == std::string::npos ? "" : t.substr(t.find('('));
    int a = 0, b = 0;
    SizeOf(suffix, a, b);
    static const std::pair<const char*, TDBFSourceKind> kinds[] = {
        {"varchar", skText},      {"text", skText},       {"longchar", skMemo},      {"memo", skMemo},
        {"guid", skGuid},         {"byte", skByte},       {"smallint", skSmallInt},  {"integer", skInteger},
        {"counter", skCounter},   {"bigint", skBigInt},   {"real", skSingle},        {"double", skDouble},
        {"currency", skCurrency}, {"numeric", skNumeric}, {"decimal", skNumeric},    {"datetime", skDateTime},
        {"date", skDate},         {"time", skDateTime},   {"timestamp", skDateTime}, {"bit", skBoolean},
        {"yesno", skBoolean},     {"binary", skBinary},   {"varbinary", skBinary},   {"longbinary", skBlob},
    };
    for (const auto& [name, kind] : kinds)
        if (base == name) return TypeFor(kind, a, a, b);
    return TypeFor(skText, a);
}

std::string TDBFTypeMap::NarrowingOf(const std::string& accessType) const {
    std::string t = LowerCase(Trim(accessType));
    std::string base = Trim(t.substr(0, t.find('(')));
    int size = 0, unused = 0;
    if (t.find('(') != std::string::npos) SizeOf(t.substr(t.find('(')), size, unused);
    if ((base == "varchar" || base == "text") && size > MaxCharLength)
        return "text longer than " + std::to_string(MaxCharLength) + " characters is cut";
    if ((base == "datetime" || base == "time" || base == "timestamp") && TypeFor(skDateTime) == "Date")
        return "the time of day is dropped";
    return {};
}

std::string TDBFTypeMap::ForGenericType(const std::string& generic, const std::string& suffix) const {
    int a = 0, b = 0;
    SizeOf(suffix, a, b);
    static const std::pair<const char*, TDBFSourceKind> kinds[] = {
        {"char", skText},       {"nchar", skText},     {"varchar", skText},      {"nvarchar", skText},
        {"clob", skMemo},       {"nclob", skMemo},     {"xml", skMemo},          {"blob", skBlob},
        {"raw", skBinary},      {"bigint", skBigInt},  {"int", skInteger},       {"bit", skBoolean},
        {"date", skDate},       {"time", skDateTime},  {"datetime", skDateTime}, {"timestamp", skDateTime},
        {"real", skSingle},     {"double", skDouble},  {"float", skDouble},      {"decimal", skNumeric},
        {"numeric", skNumeric}, {"money", skCurrency},
    };
    std::string g = LowerCase(Trim(generic));
    for (const auto& [name, kind] : kinds)
        if (g == name) return TypeFor(kind, a, a, b);
    return TypeFor(skText, a);
}

std::string TDBFTypeMap::ForFieldKind(TFieldType kind) const {
    switch (kind) {
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob:
        return TypeFor(skMemo);
    case ftGuid:
        return TypeFor(skGuid);
    case ftByte:
    case ftShortint:
        return TypeFor(skByte);
    case ftSmallint:
    case ftWord:
        return TypeFor(skSmallInt);
    case ftInteger:
        return TypeFor(skInteger);
    case ftLongWord:
    case ftLargeint:
        return TypeFor(skBigInt);
    case ftAutoInc:
        return TypeFor(skCounter);
    case ftSingle:
        return TypeFor(skSingle);
    case ftFloat:
    case ftExtended:
        return TypeFor(skDouble);
    case ftCurrency:
        return TypeFor(skCurrency);
    case ftBCD:
    case ftFMTBcd:
        return TypeFor(skNumeric);
    case ftDate:
        return TypeFor(skDate);
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return TypeFor(skDateTime);
    case ftBoolean:
        return TypeFor(skBoolean);
    case ftBytes:
    case ftVarBytes:
        return TypeFor(skBinary);
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return TypeFor(skBlob);
    default:
        return TypeFor(skText);
    }
}

} // namespace velmora
