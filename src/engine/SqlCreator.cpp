/*
 * Turns a destination table's description into SQL texts and field-by-field value literals.
 * SetTable picks a database helper for quoting and upserts. PrepareSql then builds one unique
 * parameter name per field and sorts each field into date, number, LOB or other. It also clears
 * the per-field number spellings, so it must run before any Build call or value method. The Build
 * methods join quoted field names and ":param" placeholders. SubstituteValue rewrites one
 * placeholder in a finished text into a literal, using the field's kind, null text, number
 * spelling and date format.
 */
#include "engine/SqlCreator.h"

#include "core/DBNames.h"
#include "core/DecimalText.h"
#include "core/Log.h"
#include "core/RttiUtil.h"
#include "core/TextUtils.h"
#include "db/DBHelper.h"
#include "engine/DacDBReader.h"
#include "parse/DateFormatParser.h"
#include "parse/ParseError.h"

#include <charconv>

namespace velmora {

namespace {

// A helper for database types that have none registered: names unquoted.
class TPlainHelper : public TDBHelper {
public:
    bool UsesStringToDate() const override { return false; }
};

// ASCII letters, digits and "_" only; any byte of 0x80 or above counts as a separator.
bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Text between the first "(" and the next ")", when there is a "(".
std::string InsideParentheses(const std::string& v) {
    // "(12,5) EUR" gives "12,5"; "(12" gives "12", the rest after "("; text without "(" comes back
    // unchanged.
    size_t open = v.find('(');
    if (open == std::string::npos) return v;
    size_t close = v.find(')', open + 1);
    return v.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Replaces every whole occurrence of token, so ":p_a_0" is not replaced inside ":p_a_0_1".
void ReplaceToken(std::string& text, const std::string& token, const std::string& literal) {
    size_t at = 0;
    while ((at = text.find(token, at)) != std::string::npos) {
        size_t end = at + token.size();
        // A match followed by an identifier character is part of a longer parameter name, so it is
        // skipped.
        if (end < text.size() && IsIdentChar(text[end])) {
            at = end;
            continue;
        }
        text.replace(at, token.size(), literal);
        // Scanning resumes after the inserted literal, so a literal that itself contains the token
        // is never rewritten again.
        at += literal.size();
    }
}

} // namespace

bool IsNullText(std::string_view text) {
    return text == "null" || text == "(null)";
}

bool IsNullDate(std::string_view text) {
    return text.empty() || text == "null" || SameText(text, "N/A") || text == "1899-12-30" ||
           text == "1899-12-30 00:00:00" || text == "0000-00-00 00:00:00.0" || text == "00-00-0000";
}

// Matches the trimmed, lower-cased text against the word lists first, so " Yes " is true. Then it
// accepts a text that parses completely as a number: "0.0" is false, "2" is true, and "1x" or an
// empty text raises.
bool ParseBooleanText(const std::string& text) {
    std::string t = LowerCase(Trim(text));
    static const char* const kTrue[] = {"true", "yes",          "y",   "t", "on", "wahr",      "ja",
                                        "j",    "vrai",         "oui", "o", "si", "s\xC3\xAD", "sim",
                                        "waar", "\xE6\x98\xAF", ".t."};
    static const char* const kFalse[] = {"false", "no",           "n",   "f",     "off",        "falsch",
                                         "nein",  "faux",         "non", "falso", "n\xC3\xA3o", "onwaar",
                                         "nee",   "\xE5\x90\xA6", ".f."};
    for (const char* w : kTrue)
        if (t == w) return true;
    for (const char* w : kFalse)
        if (t == w) return false;
    double d = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (!t.empty() && ec == std::errc() && p == t.data() + t.size()) return d != 0;
    throw EParseError("'" + text + "' is not a valid boolean value");
}

bool DecodeHex(std::string_view text, std::string& bytes) {
    if (text.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // On an invalid digit it returns false with bytes already resized and partly filled, so
    // callers must ignore bytes then. "0aFF" gives the two bytes 0x0A and 0xFF.
    bytes.resize(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<char>(hi << 4 | lo);
    }
    return true;
}

// Starts with the plain helper and "." as the decimal separator, so Helper() is usable before
// SetTable.
TSqlCreator::TSqlCreator() : FHelper(std::make_unique<TPlainHelper>()), FNumberParser('.') {}

TSqlCreator::~TSqlCreator() = default;

// A null table or a database type without a registered "<type>DBHelper" class falls back to the
// plain helper. The old helper is released either way.
void TSqlCreator::SetTable(const TWriteTable* table) {
    FTable = table;
    std::string name = table ? DBClassName(table->DBType, "DBHelper") : std::string();
    if (!name.empty() && TRttiUtil::IsRegistered(name))
        FHelper = TRttiUtil::CreateAs<TDBHelper>(name);
    else
        FHelper = std::make_unique<TPlainHelper>();
}

// Keeps the field text before the first "/", drops line breaks, and maps other characters to "_".
// "Order Date/x" becomes "p_Order_Date_0".
std::string TSqlCreator::MakeParamName(const std::string& field, const std::vector<std::string>& taken) {
    std::string base = field.substr(0, field.find('/'));
    std::string name;
    for (char c : base) {
        if (c == '\r' || c == '\n') continue;
        // Only letters, digits and "_" stay: the statement parser reads a
        // parameter name up to the first other character.
        name += IsIdentChar(c) ? c : '_';
    }
    name = "p_" + name;
    // Cut to 28 characters before "_0" is appended, so a first try is at most 30 characters long.
    if (name.size() > 28) name.resize(28);
    name += "_0";
    auto isTaken = [&](const std::string& n) {
        for (const std::string& t : taken)
            if (SameText(t, n)) return true;
        return false;
    };
    // Names are compared without case. A short name grows by "_1" ("p_a_0", then "p_a_0_1") until
    // it passes 26 characters. From then on the tail after 26 characters is counted: a tail that
    // is not "_<number>" becomes "_1", then "_2", "_3" and so on.
    while (isTaken(name)) {
        if (name.size() <= 26) {
            name += "_1";
            continue;
        }
        std::string head = name.substr(0, 26), rest = name.substr(26);
        long long n = 0;
        bool numbered = rest.size() > 1 && rest[0] == '_';
        if (numbered) {
            auto [p, ec] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), n);
            numbered = ec == std::errc() && p == rest.data() + rest.size();
        }
        name = head + "_" + std::to_string(numbered ? n + 1 : 1);
    }
    return name;
}

void TSqlCreator::PrepareSql() {
    if (!FTable) throw Exception("TSqlCreator: no table structure");
    if (FTable->DateParser) FTable->DateParser->Parse("", ""); // forget the last value
    FParamNames.clear();
    // Each name is checked against the names made for the earlier fields, so "a b" and "a-b" get
    // "p_a_b_0" and "p_a_b_0_1".
    for (const std::string& f : FTable->FieldNames)
        FParamNames.push_back(MakeParamName(f, FParamNames));
    FKinds.assign(FTable->FieldNames.size(), kOther);
    for (size_t i = 0; i < FKinds.size(); ++i) {
        // Declared field types win whenever any are given; fields beyond that list count as
        // ftUnknown, which keeps them kOther.
        if (!FTable->FieldTypes.empty()) {
            TFieldType t = i < FTable->FieldTypes.size() ? FTable->FieldTypes[i] : ftUnknown;
            switch (t) {
            case ftDate:
            case ftTime:
            case ftDateTime:
            case ftTimeStamp:
            case ftTimeStampOffset:
                FKinds[i] = kDate;
                break;
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftFloat:
            case ftCurrency:
            case ftBCD:
            case ftAutoInc:
            case ftLargeint:
            case ftShortint:
            case ftByte:
            case ftFMTBcd:
            case ftSingle:
            case ftLongWord:
            case ftExtended:
                FKinds[i] = kNumber;
                break;
            case ftVarBytes:
            case ftBlob:
            case ftGraphic:
            case ftOraBlob:
            case ftMemo:
            case ftFmtMemo:
            case ftOraClob:
            case ftWideMemo:
            case ftBytes:
                FKinds[i] = kLob;
                break;
            default:
                break;
            }
        } else {
            // Without field types, a date format marks a date field and a NumberColumns flag marks
            // a number field; the date format is checked first.
            if (i < FTable->DateFormats.size() && !FTable->DateFormats[i].empty())
                FKinds[i] = kDate;
            else if (i < FTable->NumberColumns.size() && FTable->NumberColumns[i])
                FKinds[i] = kNumber;
        }
    }
    // Every field's number spelling is forgotten, so ParseNumber classifies it again on the first
    // value of this preparation.
    FNumberFormats.assign(FTable->FieldNames.size(), nfUndefined);
}

std::string TSqlCreator::QualifiedTableName() const {
    return FHelper->QualifiedName(FTable->SchemaName, FTable->TableName);
}

// For fields A and B this gives "insert into T (A,B) values (:p_A_0,:p_B_0)", with names quoted by
// the helper.
std::string TSqlCreator::BuildInsertSql() const {
    std::string fields, values;
    for (size_t i = 0; i < FParamNames.size(); ++i) {
        if (i) {
            fields += ",";
            values += ",";
        }
        fields += FHelper->QuoteName(FTable->FieldNames[i]);
        values += ":" + FParamNames[i];
    }
    return "insert into " + QualifiedTableName() + " (" + fields + ") \r\n  values (" + values + ") ";
}

// The key is trimmed and compared without case; field names are upper-cased but not trimmed. An
// empty key never matches and gives -1.
int TSqlCreator::UpdateKeyIndex() const {
    std::string key = UpperCase(Trim(FTable->UpdateKey));
    for (size_t i = 0; i < FTable->FieldNames.size(); ++i)
        if (!key.empty() && UpperCase(FTable->FieldNames[i]) == key) return static_cast<int>(i);
    return -1;
}

// The key field is left out of SET and used only in WHERE. For fields A and B with key B: "update
// T set A=:p_A_0 where B=:p_B_0".
std::string TSqlCreator::BuildUpdateSql() const {
    int key = UpdateKeyIndex();
    if (key < 0)
        throw Exception("Update key \"" + FTable->UpdateKey + "\" names no field of the destination table " +
                        FTable->TableName + "; no row is updated without a key.");
    std::string sets;
    for (size_t i = 0; i < FParamNames.size(); ++i) {
        if (static_cast<int>(i) == key) continue;
        if (!sets.empty()) sets += ",";
        sets += FHelper->QuoteName(FTable->FieldNames[i]) + "=:" + FParamNames[i];
    }
    const size_t k = static_cast<size_t>(key);
    return "update " + QualifiedTableName() + " set " + sets + "\r\nwhere " +
           FHelper->QuoteName(FTable->FieldNames[k]) + "=:" + FParamNames[k] + " ";
}

// The load type is compared without case. "upsert" is left to the helper with the update key as
// its only key column, and any other type builds an INSERT.
std::string TSqlCreator::BuildWriteSql() const {
    std::string load = LowerCase(FTable->LoadType);
    if (load == "update") return BuildUpdateSql();
    if (load == "upsert")
        return FHelper->GetUpsertSql(QualifiedTableName(), FTable->FieldNames, {FTable->UpdateKey});
    return BuildInsertSql();
}

// Fields beyond the declared types, or every field when none are declared, give ftUnknown.
TFieldType TSqlCreator::FieldType(int i) const {
    size_t k = static_cast<size_t>(i);
    return k < FTable->FieldTypes.size() ? FTable->FieldTypes[k] : ftUnknown;
}

bool TSqlCreator::HasLobColumns() const {
    for (TKind k : FKinds)
        if (k == kLob) return true;
    return false;
}

// An empty configured null text never matches, so an empty value is not made null here.
bool TSqlCreator::IsColumnNullText(int i, std::string_view value) const {
    size_t k = static_cast<size_t>(i);
    return k < FTable->NullTexts.size() && !FTable->NullTexts[k].empty() &&
           SameText(value, FTable->NullTexts[k]);
}

// Text holding "(" is read from inside the parentheses, so "(1.234,5)" is read as "1.234,5".
std::string TSqlCreator::ParseNumber(int i, std::string_view value) {
    std::string inner;
    std::string_view v =
        value.find('(') == std::string_view::npos ? value : (inner = InsideParentheses(std::string(value)));
    // A reference into the per-field cache: the spelling classified from the field's first value
    // is kept for every later value until PrepareSql runs again.
    TNumberFormat& fmt = FNumberFormats[static_cast<size_t>(i)];
    if (fmt == nfUndefined) {
        fmt = FNumberParser.Classify(v);
        TLog::Global().Debug("In TSqlCreator.ParseNumber, " + FTable->FieldNames[static_cast<size_t>(i)] +
                             " => " + std::to_string(static_cast<int>(fmt)));
    }
    return FNumberParser.Convert(v, fmt, "DB");
}

// True only for the plain spelling while the decimal separator is "." or a blank or control
// character.
bool TSqlCreator::KeepsPlainNumbers(int i) const {
    const char separator = FNumberParser.DecimalSeparator();
    return FNumberFormats[static_cast<size_t>(i)] == nfNormal &&
           (separator == '.' || static_cast<unsigned char>(separator) <= ' ');
}

bool TSqlCreator::HasDateFormat(int i) const {
    size_t k = static_cast<size_t>(i);
    return FTable->DateParser && k < FTable->DateFormats.size() && !FTable->DateFormats[k].empty();
}

std::string TSqlCreator::ParseDate(int i, const std::string& value) {
    size_t k = static_cast<size_t>(i);
    if (!FTable->DateParser || k >= FTable->DateFormats.size() || FTable->DateFormats[k].empty())
        return value;
    return FTable->DateParser->Parse(value, FTable->DateFormats[k]);
}

// Null text first becomes "null". Then "'&" becomes "&", line breaks become spaces, and any field
// that is not a number goes through the helper's QuoteText. Only after that is the literal chosen
// by the field's kind.
void TSqlCreator::SubstituteValue(std::string& sqlText, int i, const std::string& value) {
    // The lower-cased, trimmed copy below decides the null checks, so "NULL " also counts as null.
    std::string v = IsColumnNullText(i, value) ? std::string("null") : value;
    v = ReplaceAll(v, "'&", "&");
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    if (!IsNumberColumn(i)) v = FHelper->QuoteText(v);
    std::string r = LowerCase(Trim(v));
    std::string literal;
    if (IsDateColumn(i)) {
        literal = IsNullDate(r) ? "null" : "'" + ParseDate(i, v) + "'";
    } else if (FieldType(i) == ftBoolean) {
        // Boolean fields take the value as 1 or 0, and an empty or "null" value becomes null. Any
        // other word that ParseBooleanText rejects raises EParseError.
        literal = Trim(v).empty() || r == "null" ? "null" : (ParseBooleanText(v) ? "1" : "0");
    } else if (IsNumberColumn(i)) {
        // Number fields treat empty text, "null" and "n/a" (any case, inside parentheses too) as
        // null.
        std::string inner = v.find('(') == std::string::npos ? v : InsideParentheses(v);
        std::string ri = LowerCase(Trim(inner));
        if (ri == "null" || ri == "n/a" || ri.empty()) {
            literal = "null";
        } else {
            std::string n = ParseNumber(i, inner);
            // Every digit the text has: a detour through a double would cut
            // what lies beyond 15 digits (currency near its limits).
            if (FixedPointText(n, 1024, 1024, literal) != fpExact) {
                // When the text is not exact fixed-point, it must parse as a double in full, or
                // the original value is reported in EParseError.
                literal.clear();
                double d = 0;
                auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), d);
                if (ec != std::errc() || p != n.data() + n.size())
                    throw EParseError("'" + value + "' is not a valid number");
                AppendFloatText(literal, d);
            }
        }
    } else {
        // Other fields are quoted, unless the value is "null" in any case and spacing.
        literal = r == "null" ? "null" : "'" + v + "'";
    }
    // Replaces every whole ":param" of field i, so a parameter used twice in a text gets the
    // literal in both places.
    ReplaceToken(sqlText, ":" + FParamNames[static_cast<size_t>(i)], literal);
}

} // namespace velmora
