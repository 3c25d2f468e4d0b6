#include "db/DBFTableCreator.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "db/DBFDBHelper.h"
#include "db/DacSqlExecutor.h"
#include "platform/CodePage.h"
#include "platform/Utf8.h"

#include <cctype>
#include <sqlite3.h>

namespace velmora {

namespace {

bool IsSqlWord(const std::string& name) {
    return sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) != 0;
}

// The longest start of `name` whose DBF code-page form has at most `bytes`
// bytes, cut between characters.
std::string CutToBytes(const std::string& name, size_t bytes, const TCodePageConverter& converter) {
    std::string cut;
    for (size_t i = 0; i < name.size();) {
        size_t n = std::min(Utf8Length(static_cast<unsigned char>(name[i])), name.size() - i);
        std::string next = cut + name.substr(i, n);
        if (converter.FromUtf8(next).size() > bytes) break;
        cut = std::move(next);
        i += n;
    }
    return cut;
}

} // namespace

TDBFTableCreator::TDBFTableCreator() {
    Initialize();
}

std::unique_ptr<TDBHelper> TDBFTableCreator::CreateDBHelper() const {
    return std::make_unique<TDBFDBHelper>();
}

namespace {

// Every type name the gateway takes in CREATE TABLE, in the order the
// create-table dialog offers them. A flavour offers the first name of each
// type letter it holds ("Double" is "B" in Visual FoxPro, where "Binary"
// would make a double too).
const std::vector<std::string> kTypeNames = {"Char(254)", "Varchar(254)",  "Memo",      "Numeric", "Integer",
                                             "Double",    "Float",         "DateTime",  "Date",    "Currency",
                                             "Logical",   "General",       "Timestamp", "Binary",  "Blob",
                                             "Autoinc",   "Varbinary(254)"};

} // namespace

void TDBFTableCreator::FillDataTypes() {
    // "Char(254)" is the default: every flavour holds it, while "Varchar" is
    // a Visual FoxPro type only.
    FDataTypes = kTypeNames;
    FDefaultType = "Char(254)";
}

std::vector<std::string> TDBFTableCreator::FlavourTypes(TDBFFormat flavour) {
    const TDBFFlavourInfo& f = DBFFlavour(flavour);
    std::vector<std::string> out;
    std::string letters;
    for (const std::string& name : kTypeNames) {
        char letter = TypeLetterIn(name, flavour);
        if (!f.Allows(letter) || letters.find(letter) != std::string::npos) continue;
        letters += letter;
        out.push_back(name);
    }
    return out;
}

bool TDBFTableCreator::CanBeKey(const std::string& type) const {
    std::string why;
    return TTableCreator::CanBeKey(type) && Indexable(type, why);
}

std::string DBFFieldTypeNote(const std::string& message) {
    static const std::string marker = "not allowed for table type ";
    size_t at = message.find(marker);
    if (at == std::string::npos || message.find("Feild type ") == std::string::npos) return {};
    size_t start = at + marker.size(), end = start;
    while (end < message.size() && std::isalnum(static_cast<unsigned char>(message[end])))
        ++end;
    std::optional<TDBFFormat> flavour = FindDBFFormat(message.substr(start, end - start));
    if (!flavour) return {};
    std::vector<std::string> types = TDBFTableCreator::FlavourTypes(*flavour);
    std::string list;
    for (size_t i = 0; i < types.size(); ++i) {
        std::string name = types[i].substr(0, types[i].find('('));
        list += (i == 0 ? "" : i + 1 == types.size() ? " and " : ", ") + name;
    }
    return "A " + std::string(DBFFlavour(*flavour).DisplayName) +
           " table cannot hold this field type; it holds " + list + " fields.";
}

TDBFFormat TDBFTableCreator::Flavour() const {
    if (FFlavour) return *FFlavour;
    if (auto* exec = dynamic_cast<TDacSqlExecutor*>(SqlExecutor()); exec && exec->Connection())
        return ParseDBFFormat(exec->Connection()->SpecificOptions().Values("DBFFormat"));
    return kDefaultDBFFormat;
}

namespace {

// ASCII letters, digits and "_" stay, other ASCII becomes "_"; characters
// beyond ASCII stay when the code page holds them (and, with lettersOnly,
// when they are letters), else they become "_" (never a "?" in the file).
std::string KeepNameChars(const std::string& cleaned, const TCodePageConverter& converter, bool lettersOnly) {
    std::string out;
    for (size_t i = 0; i < cleaned.size();) {
        unsigned char c = static_cast<unsigned char>(cleaned[i]);
        size_t n = std::min(Utf8Length(c), cleaned.size() - i);
        if (c < 0x80) {
            out += std::isalnum(c) || c == '_' ? static_cast<char>(c) : '_';
        } else {
            std::string_view ch(cleaned.data() + i, n);
            size_t bad = 0;
            converter.FromUtf8(ch, &bad);
            bool keep = bad == 0 && (!lettersOnly || IsUnicodeLetter(Utf8CodePoint(ch)));
            out += keep ? std::string(ch) : "_";
        }
        i += n;
    }
    return out;
}

} // namespace

int TDBFTableCreator::CodePage() const {
    if (auto* exec = dynamic_cast<TDacSqlExecutor*>(SqlExecutor()); exec && exec->Connection())
        if (int cp = ParseCodePage(exec->Connection()->SpecificOptions().Values("CodePage"))) return cp;
    return DbfCodePage();
}

std::string TDBFTableCreator::DBFName(const std::string& cleaned, const std::string& fallback) const {
    std::string out = KeepNameChars(cleaned, TCodePageConverter(CodePage()), false);
    if (out.empty()) out = fallback;
    if (std::isdigit(static_cast<unsigned char>(out[0]))) out = "F" + out;
    return out;
}

std::string TDBFTableCreator::DBFFieldName(const std::string& cleaned, const std::string& fallback) const {
    // dBase and FoxPro take letters, digits and "_" in a field name, and a
    // letter first.
    std::string out = KeepNameChars(cleaned, TCodePageConverter(CodePage()), true);
    if (out.empty()) out = fallback;
    if (!IsUnicodeLetter(Utf8CodePoint(out))) out = "F_" + out;
    return out;
}

std::string TDBFTableCreator::CreatedTableName(const std::string& name) const {
    std::string table = DBFName(CleanTableName(name), "Table");
    return IsSqlWord(table) ? table + "_" : table;
}

char TDBFTableCreator::TypeLetterIn(const std::string& type, TDBFFormat flavour) {
    static const struct {
        const char* Name;
        char Letter;
    } letters[] = {{"CHAR", 'C'},      {"CURRENCY", 'Y'}, {"NUMBER", 'N'},  {"NUMERIC", 'N'},
                   {"FLOAT", 'F'},     {"DATE", 'D'},     {"TIME", 'T'},    {"DATETIME", 'T'},
                   {"TIMESTAMP", '@'}, {"BINARY", 'B'},   {"INT", 'I'},     {"INTEGER", 'I'},
                   {"LOGICAL", 'L'},   {"MEMO", 'M'},     {"GENERAL", 'G'}, {"PICTURE", 'P'},
                   {"AUTOINC", '+'},   {"DOUBLE", 'O'},   {"BLOB", 'W'},    {"VARBINARY", 'Q'},
                   {"VARCHAR", 'V'}};
    std::string base = UpperCase(Trim(type.substr(0, type.find('('))));
    for (const auto& l : letters)
        if (base == l.Name) {
            // Visual FoxPro keeps doubles in "B" fields.
            if (flavour == dfVisualFoxPro && l.Letter == 'O') return 'B';
            return l.Letter;
        }
    return 0;
}

bool TDBFTableCreator::Indexable(const std::string& type, std::string& why) const {
    const TDBFFlavourInfo& f = DBFFlavour(Flavour());
    if (f.IndexKind == itNDX) {
        why = "the flavour has no index file";
        return false;
    }
    char letter = TypeLetter(type);
    if (!f.Indexes(letter)) {
        why = "a " + type + " column cannot be indexed";
        return false;
    }
    if (letter == 'C' || letter == 'V' || letter == 'Q') {
        int length = std::atoi(TextBetween(type, "(", ")").c_str());
        if (length > f.MaxKeyBytes) {
            why = "the key of " + type + " is longer than " + std::to_string(f.MaxKeyBytes) + " bytes";
            return false;
        }
    }
    return true;
}

int TDBFTableCreator::JoinedKeyLength(const std::string& type) const {
    // The joined key holds characters as stored, numbers as STR(column,
    // length, decimals) and dates as DTOS(column).
    int declared = std::atoi(TextBetween(type, "(", ")").c_str());
    switch (TypeLetter(type)) {
    case 'C':
    case 'N':
    case 'F':
        return declared > 0 ? declared : -1;
    case 'I':
    case '+':
        return 11;
    case 'Y':
    case 'B':
    case 'O':
        return 20;
    case 'D':
        return 8;
    default:
        return -1;
    }
}

void TDBFTableCreator::AdaptTableInfo(TTableInfo& info) {
    TLogger& log = TLog::Global();
    std::string table = CreatedTableName(info.TableName);
    info.TableName = table;

    // Column names: cleaned, cut to the flavour's limit in code-page bytes and
    // made unique with "_1", "_2", ... the way the DBF engine does; SQL words
    // count as taken so that no statement needs quoting.
    TCodePageConverter converter(CodePage());
    const size_t limit = static_cast<size_t>(DBFFieldNameLength());
    std::vector<std::string> used;
    auto taken = [&](const std::string& n) {
        if (IsSqlWord(n)) return true;
        for (const auto& u : used)
            if (SameText(u, n)) return true;
        return false;
    };
    FFieldNameMap.Clear();
    for (size_t i = 0; i < info.Fields.Count(); ++i) {
        std::string base = CutToBytes(
            DBFFieldName(CleanFieldName(info.Fields[i]), "F" + std::to_string(i + 1)), limit, converter);
        std::string name = base;
        for (int n = 1; taken(name); ++n) {
            std::string suffix = "_" + std::to_string(n);
            name = CutToBytes(base, limit - suffix.size(), converter) + suffix;
        }
        used.push_back(name);
        FFieldNameMap.Add(info.Fields[i] + "=" + name);
    }

    auto renamed = [&](const std::string& column) {
        std::string n = FFieldNameMap.Values(column);
        return n.empty() ? column : n;
    };
    auto renameKeys = [&](TStringList& list, bool columnEntriesOnly) {
        TStringList out;
        for (size_t i = 0; i < list.Count(); ++i) {
            std::string key = list.Names(i), value = list.ValueFromIndex(i);
            out.Add((columnEntriesOnly && value != "No" ? key : renamed(key)) + "=" + value);
        }
        list = out;
    };
    TStringList fields;
    for (const auto& f : info.Fields)
        fields.Add(renamed(f));
    info.Fields = fields;
    renameKeys(info.FieldTypes, false);
    renameKeys(info.NotNullFields, false);
    renameKeys(info.PrimaryKeyFields, false);
    renameKeys(info.AutoIncrementFields, false);
    renameKeys(info.DefaultValues, false);
    renameKeys(info.IndexKinds, true);
    for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
        std::vector<std::string> columns;
        SplitText(info.IndexColumns.ValueFromIndex(i), ',', columns);
        std::string joined;
        for (const auto& c : columns)
            joined += (joined.empty() ? "" : ",") + renamed(c);
        info.IndexColumns[i] = info.IndexColumns.Names(i) + "=" + joined;
    }

    // A key the flavour cannot index would fail the whole table: it is not
    // made a key (the column itself is created as usual). A key over several
    // columns becomes one tag joining them; when they cannot be joined (a
    // column the joined form has no text for, or a key too long) the first
    // column is indexed.
    if (DBFFlavour(Flavour()).IndexKind != itNDX)
        for (size_t i = info.PrimaryKeyFields.Count(); i-- > 0;) {
            std::string column = info.PrimaryKeyFields.Names(i);
            if (!TextToBool(info.PrimaryKeyFields.ValueFromIndex(i))) continue;
            std::string type = info.FieldTypes.Values(column);
            std::string why;
            if (!Indexable(type.empty() ? DefaultType() : type, why)) {
                info.PrimaryKeyFields.Delete(i);
                log.Info("TDBFTableCreator: " + table + "." + column + " is not made a key: " + why + ".");
            }
        }
    std::vector<std::string> keyColumns;
    for (size_t i = 0; i < info.PrimaryKeyFields.Count(); ++i)
        if (TextToBool(info.PrimaryKeyFields.ValueFromIndex(i)))
            keyColumns.push_back(info.PrimaryKeyFields.Names(i));
    if (keyColumns.size() > 1) {
        int length = 0;
        for (const std::string& c : keyColumns) {
            std::string type = info.FieldTypes.Values(c);
            int part = JoinedKeyLength(type.empty() ? DefaultType() : type);
            length = part < 0 || length < 0 ? -1 : length + part;
        }
        if (length >= 0 && length <= DBFFlavour(Flavour()).MaxKeyBytes) return;
    }
    std::string first;
    for (size_t i = 0; i < info.PrimaryKeyFields.Count();) {
        if (!TextToBool(info.PrimaryKeyFields.ValueFromIndex(i))) {
            ++i;
        } else if (first.empty()) {
            first = info.PrimaryKeyFields.Names(i++);
        } else {
            log.Info("TDBFTableCreator: " + table + " has a key over several columns; " + first +
                     " is indexed, not " + info.PrimaryKeyFields.Names(i) + ".");
            info.PrimaryKeyFields.Delete(i);
        }
    }
}

std::string TDBFTableCreator::IndexStatement(const std::string& name, bool unique,
                                             const std::vector<std::string>& columns) const {
    const TTableInfo& info = *TableInfo();
    std::string why;
    if (columns.size() != 1) {
        why = "an index over several columns cannot be held";
    } else {
        std::string type = info.FieldTypes.Values(columns[0]);
        Indexable(type.empty() ? DefaultType() : type, why);
    }
    std::string tag = DBFName(name, "IX");
    std::string joined;
    for (const auto& c : columns)
        joined += (joined.empty() ? "" : ",") + c;
    if (!why.empty()) {
        TLog::Global().Info("TDBFTableCreator: index " + name + " on " + info.TableName + " (" + joined +
                            ") left out: " + why + ".");
        return {};
    }
    // The gateway keeps no uniqueness; the index is created for lookups.
    (void)unique;
    return "CREATE INDEX " + tag + " ON " + QualifiedTableName() + " " + columns[0];
}

} // namespace velmora
