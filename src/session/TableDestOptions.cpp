/*
 * Holds a destination table's settings: the schema and table options, the mapped fields with their
 * date formats and NULLIF texts, and a table structure read from the destination database. Refresh
 * loads that structure and records whether the table exists. ConfigWriter rebuilds, through
 * FillWriteTable, the TWriteTable that the chosen writer is bound to. ResolveAutoDetect then
 * rewrites auto-detect date formats inside that write table, so it must follow ConfigWriter.
 * FailureContext and ColumnCountContext build error text from the last Refresh and the SQL-file
 * setting.
 */
#include "session/TableDestOptions.h"

#include "app/DBConvertObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/TextUtils.h"
#include "db/DBDictionary.h"
#include "engine/DacDBWriter.h"
#include "engine/FileWriter.h"
#include "parse/DateFormatMatcher.h"
#include "parse/DateFormatParser.h"
#include "platform/Exception.h"
#include "session/SessionSides.h"
#include "session/SessionText.h"

#include <algorithm>
#include <charconv>

namespace velmora {

TTableDestOptions::TTableDestOptions()
    : FSchemaOptions(std::make_unique<TDestSchemaOptions>()),
      FTableOptions(std::make_unique<TDestTableOptions>()), FTableStruct(std::make_unique<TDBTableStruct>()),
      FMatcher(std::make_unique<TTableDateFormatMatcher>(FTableStruct.get())) {
    // The table options carry their own copy of the schema. LoadFromFile repeats this copy after
    // loading.
    FTableOptions->Schema = FSchemaOptions->Schema;
}

TTableDestOptions::~TTableDestOptions() = default;

void TTableDestOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions->SaveToFile(fileName, section);
    FTableOptions->SaveToFile(fileName, section);
    TSessionKeys(fileName, section).Write("DestFields", FormatDestFields());
}

void TTableDestOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions->LoadFromFile(fileName, section);
    FTableOptions->LoadFromFile(fileName, section);
    FTableOptions->Schema = FSchemaOptions->Schema;
    ParseDestFields(TSessionKeys(fileName, section).ReadFirst({"DestFields", "Fields"}));
}

bool TTableDestOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return FSchemaOptions->SameAs(*o.FSchemaOptions) && FTableOptions->SameAs(*o.FTableOptions) &&
           TDestOptions::SameAs(other);
}

std::string TTableDestOptions::FormatDestFields() const {
    std::vector<std::string> entries;
    for (const std::string& name : FFieldNames) {
        // The type comes from the refreshed structure first and otherwise from the types loaded
        // with DestFields, so a save before any refresh keeps the loaded types. Example: field ID
        // of type integer, with no date format or NULLIF, gives "ID;integer;;".
        std::string type = FTableStruct->FieldDBTypes.Values(name);
        if (type.empty()) type = FLoadedDBTypes.Values(name);
        entries.push_back(name + ";" + type + ";" + FDateFormats.Values(name) + ";" +
                          FNullIfTexts.Values(name));
    }
    return JoinTexts(entries, "|");
}

void TTableDestOptions::ParseDestFields(const std::string& value) {
    std::string text = Trim(value);
    // Any ';' keeps ';' as the separator. Otherwise the first of ',', '#', '*' found in the text
    // is used, so "A,int,,|B,text,," splits on commas into four parts per entry.
    char separator = ';';
    if (text.find(';') == std::string::npos)
        for (char c : {',', '#', '*'})
            if (text.find(c) != std::string::npos) {
                separator = c;
                break;
            }
    std::vector<TDestItemInfo> fields;
    TStringList types;
    for (const std::string& entry : SplitKeepEmpty(text, '|')) {
        std::vector<std::string> parts = SplitKeepEmpty(entry, separator);
        if (parts.size() < 3) throw Exception("TTableDestOptions.LoadFromFile, Parse Fields Error.");
        TDestItemInfo info;
        info.FieldName = parts[0];
        // Four parts are name, type, date format and NULLIF. Three parts are name, type and
        // NULLIF, with no date format. Parts after the fourth are ignored.
        if (parts.size() >= 4) {
            info.DateFormat = parts[2];
            info.NullIf = parts[3];
        } else {
            info.NullIf = parts[2];
        }
        fields.push_back(info);
        if (!parts[1].empty()) types.SetValue(info.FieldName, parts[1]);
    }
    // Fields and loaded types are replaced only after every entry has parsed, so a parse error
    // leaves both as they were.
    ClearFields();
    for (const TDestItemInfo& f : fields)
        AddFieldUnchecked(f);
    FLoadedDBTypes = types;
}

void TTableDestOptions::Refresh() {
    FTableStruct->Clear();
    // Structure and existence are reset first, so an empty table name or a missing table leaves
    // both empty and FTableExists false.
    FTableExists = false;
    std::string table = GetTableName();
    if (table.empty()) return;
    TDBObjectFactory* factory = DBFactoryOf(TSide::Dest);
    // An empty table name returned above without needing a database; a named table with no
    // destination database raises.
    if (!factory) throw Exception("There is no destination database.");
    FTableStruct->SetFactory(factory);
    FTableStruct->Schema = Schema();
    FTableStruct->TableName = table;
    FTableStruct->LoadType = FTableOptions->LoadType;
    FTableStruct->UpdateKey = FTableOptions->UpdateKey;
    auto* dictionary = factory->DictionaryAs<TDBDictionary>();
    bool exists = false;
    // Only the dictionary's tables are searched, not its views.
    for (const std::string& t : dictionary->GetTables(Schema()))
        exists = exists || SameText(t, table);
    if (!exists) return;
    FTableExists = true;
    FTableStruct->FillStruct();
    // With no mapped fields the full structure stays. Otherwise it is narrowed to the mapped names
    // and given their date formats and NULLIF texts.
    if (FFieldNames.empty()) return;
    TStringList columns;
    for (const std::string& name : FFieldNames)
        columns.Add(name);
    FTableStruct->SetColumns(columns);
    FTableStruct->DateFormats = FDateFormats;
    FTableStruct->NullIfTexts = FNullIfTexts;
}

std::string TTableDestOptions::GetDescription() const {
    std::string kinds, dbTypes;
    for (const std::string& name : FFieldNames) {
        auto it = FTableStruct->FieldKinds.find(name);
        if (!kinds.empty()) kinds += ", ";
        // A field whose kind the structure does not know shows as "?".
        kinds += name + "=" +
                 (it == FTableStruct->FieldKinds.end() ? std::string("?") : FieldTypeName(it->second));
    }
    // Database types are listed without field names, in the structure's order.
    for (size_t i = 0; i < FTableStruct->FieldDBTypes.Count(); ++i) {
        if (i) dbTypes += ", ";
        dbTypes += FTableStruct->FieldDBTypes[i];
    }
    return TDestOptions::GetDescription() + "\r\nDest Field Types:\r\n" + kinds +
           "\r\nDest All Field DB Type:\r\n" + dbTypes;
}

void TTableDestOptions::CreateWriters() {
    // Each writer is created at most once. The database writer is always created; the SQL writer
    // only when an SQL file name is set.
    if (!FDBWriter) FDBWriter = RequireConvertFactory(TSide::Dest).NewWriter<TDataWriter>();
    if (!FSqlWriter && !Trim(FTableOptions->SqlFileName).empty()) FSqlWriter = std::make_unique<TSqlWriter>();
}

void TTableDestOptions::FreeWriters() {
    TDestOptions::FreeWriters();
    FDBWriter.reset();
    FSqlWriter.reset();
}

namespace {

// Characters of a "char(n)" or "varchar(n)" database type; 0 for any other.
int TextLengthOf(const std::string& dbType) {
    // Example: " VarChar(30) " becomes "varchar(30)", with base "varchar" and length 30.
    // "varchar(30" with no ')' gives 0, and so does "text". A negative length is clamped to 0.
    std::string t = LowerCase(Trim(dbType));
    size_t open = t.find('(');
    if (open == std::string::npos) return 0;
    std::string base = Trim(t.substr(0, open));
    if (base != "char" && base != "varchar" && base != "nchar" && base != "nvarchar") return 0;
    int n = 0;
    auto [p, ec] = std::from_chars(t.data() + open + 1, t.data() + t.size(), n);
    return ec == std::errc() && p < t.data() + t.size() && *p == ')' ? std::max(n, 0) : 0;
}

// Width and decimals of a DBF field that holds numbers in decimal, as the
// DBF dictionary names it: "numeric(20,4)" for N and F fields with decimals,
// "bigint" (no width) for those without, "money" for Visual FoxPro currency
// (four decimals), "integer" for the binary integers (I), which keep no
// decimals either. Decimals -1 for every other type.
void NumberFieldOf(const std::string& dbType, int& width, int& decimals) {
    width = 0;
    decimals = -1;
    std::string t = LowerCase(Trim(dbType));
    if (t == "bigint" || t == "integer" || t == "money") {
        // Width stays 0 for these types.
        decimals = t == "money" ? 4 : 0;
        return;
    }
    if (t.rfind("numeric(", 0) != 0) return;
    int w = 0, d = 0;
    const char* end = t.data() + t.size();
    // Parsing starts after the 8 characters of "numeric(". "numeric(20,4)" gives width 20 and
    // decimals 4. "numeric(20)" stops at ')' instead of ',', so width stays 0 and decimals stay
    // -1.
    auto [p, ec] = std::from_chars(t.data() + 8, end, w);
    if (ec != std::errc() || p == end || *p != ',') return;
    auto [q, ec2] = std::from_chars(p + 1, end, d);
    if (ec2 != std::errc() || q == end || *q != ')') return;
    width = w;
    decimals = d;
}

} // namespace

void TTableDestOptions::FillWriteTable() {
    TWriteTable& t = FWriteTable;
    // The write table is rebuilt from scratch on each call, which drops any formats resolved
    // earlier.
    t = TWriteTable();
    t.DBType = FTableStruct->DBType;
    t.SchemaName = Schema();
    t.TableName = GetTableName();
    t.FieldNames = FFieldNames;
    // FieldTypes is filled only when the structure knows some kinds. It can stay empty while every
    // other per-field vector gets one entry per field.
    bool typed = !FTableStruct->FieldKinds.empty();
    for (const std::string& name : FFieldNames) {
        if (typed) {
            auto it = FTableStruct->FieldKinds.find(name);
            t.FieldTypes.push_back(it == FTableStruct->FieldKinds.end() ? ftUnknown : it->second);
        }
        t.DateFormats.push_back(FDateFormats.Values(name));
        t.NullTexts.push_back(FNullIfTexts.Values(name));
        t.NumberColumns.push_back(FTableStruct->NumericColumns.IndexOf(name) >= 0);
        t.TextLengths.push_back(TextLengthOf(FTableStruct->FieldDBTypes.Values(name)));
        int width = 0, decimals = -1;
        // Number widths and decimals are looked up only for DBF destinations. Other destinations
        // keep width 0 and decimals -1.
        if (SameText(t.DBType, "DBF"))
            NumberFieldOf(FTableStruct->FieldDBTypes.Values(name), width, decimals);
        t.NumberWidths.push_back(width);
        t.NumberDecimals.push_back(decimals);
    }
    // An empty load type becomes "Replace".
    t.LoadType = FTableOptions->LoadType.empty() ? std::string("Replace") : FTableOptions->LoadType;
    t.UpdateKey = FTableOptions->UpdateKey;
    t.DateParser = FTableStruct->DateParser();
}

void TTableDestOptions::ResolveAutoDetect(const TDataWriter::TSampleRows& rows,
                                          const std::vector<int>& sourceColumns) {
    for (size_t k = 0; k < FWriteTable.DateFormats.size(); ++k) {
        std::string& format = FWriteTable.DateFormats[k];
        if (!SameText(format, AutoDetectFormat)) continue;
        // An auto-detect field with no source column index, or with no sample rows, gets an empty
        // format.
        if (k >= sourceColumns.size() || rows.empty()) {
            format.clear();
            continue;
        }
        format = FTableStruct->DetectColumn(static_cast<size_t>(sourceColumns[k]), rows);
    }
}

void TTableDestOptions::ConfigWriter() {
    FillWriteTable();
    // A named SQL file takes priority and the database writer is left unbound. Both writers
    // receive a pointer to the member FWriteTable, so a later FillWriteTable changes what they
    // read.
    if (!Trim(FTableOptions->SqlFileName).empty()) {
        if (!FSqlWriter) CreateWriters();
        auto* sql = TRttiUtil::Cast<TSqlWriter>(FSqlWriter.get());
        sql->FileNameTemplate = FTableOptions->SqlFileName;
        // The encoding is set only when one is given; otherwise the writer keeps its own.
        if (!Trim(FTableOptions->SqlFileEncoding).empty()) sql->Encoding = FTableOptions->SqlFileEncoding;
        sql->SetTable(&FWriteTable);
        FWriter = sql;
        return;
    }
    if (!FDBWriter) CreateWriters();
    TRttiUtil::Cast<TDBWriter>(FDBWriter.get())->SetTable(&FWriteTable);
    // FWriter points into an object that FDBWriter or FSqlWriter owns, and it does not own that
    // object.
    FWriter = FDBWriter.get();
}

namespace {

bool WritesSqlFile(const TDestTableOptions& table) {
    return !Trim(table.SqlFileName).empty();
}

} // namespace

std::string TTableDestOptions::FailureContext() const {
    std::string table = "\"" + GetTableName() + "\"";
    // SQL-file output is reported first, because the destination table's existence is not what
    // failed in that case.
    if (WritesSqlFile(*FTableOptions))
        return "Writing the SQL file \"" + Trim(FTableOptions->SqlFileName) +
               "\" for the destination table " + table + " failed:";
    // FTableExists reflects the last Refresh, and it is false if no Refresh has run.
    if (!FTableExists)
        return "The destination table " + table + " does not exist in " + DatabasePlaceOf(TSide::Dest) + ".";
    return "Writing to the destination table " + table + " in " + DatabasePlaceOf(TSide::Dest) + " failed:";
}

std::string TTableDestOptions::ColumnCountContext(int readCount, int writeCount) const {
    // A missing table is the cause whatever the field list says.
    if (!WritesSqlFile(*FTableOptions) && !FTableExists) return FailureContext();
    // The database place is named only when writing to a database. Example: readCount 5 and
    // writeCount 3 give "The source gives 5 columns, but only 3 destination fields of the table
    // ... are mapped.".
    std::string where = WritesSqlFile(*FTableOptions) ? std::string() : " in " + DatabasePlaceOf(TSide::Dest);
    if (writeCount == 0)
        return "No destination fields are mapped to the table \"" + GetTableName() + "\"" + where + ".";
    return "The source gives " + std::to_string(readCount) + " columns, but only " +
           std::to_string(writeCount) + " destination fields of the table \"" + GetTableName() + "\"" +
           where + " are mapped.";
}

std::string TTableDestOptions::GetDestName() const {
    std::string name = GetTableName();
    // The schema prefix is added only when a schema is set, as in "DB: x, Table: S.T".
    if (!Schema().empty()) name = Schema() + "." + name;
    return "DB: " + DatabaseNameOf(TSide::Dest) + ", Table: " + name;
}

std::string TTableDestOptions::GetTableName() const {
    return Trim(FTableOptions->TableName);
}

std::string TTableDestOptions::Schema() const {
    return Trim(FSchemaOptions->Schema);
}

void TTableDestOptions::FillFieldsFromStructure() {
    // Fields come from the structure's full field list, each with the auto-detect date format.
    for (const std::string& name : FTableStruct->FieldNames)
        AddFieldChecked({name, AutoDetectFormat, "", false});
}

const TDateFormatMatcher& TTableDestOptions::Matcher() const {
    return *FMatcher;
}

} // namespace velmora
