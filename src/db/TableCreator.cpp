/*
 * Builds the CREATE TABLE text and the CREATE INDEX statements for a TTableInfo, leaving each
 * database's own pieces to the virtual slots a concrete creator fills. Initialize fills the type
 * lists, the character lists and the helper, so it has to run before any name cleaning, Build or
 * QualifiedTableName. Build needs SetTableInfo first, and the run methods also need
 * SetSqlExecutor. Build lets AdaptTableInfo change the description, rewrites its not-null list,
 * writes one line per column plus a primary key constraint, and then derives the index statements
 * that GetScript and RunIndexStatements use.
 */
#include "db/TableCreator.h"

#include "core/TextUtils.h"
#include "db/DBHelper.h"
#include "db/DefaultFieldType.h"
#include "db/SqlExecutor.h"
#include "platform/Exception.h"

#include <random>

namespace velmora {

namespace {

const std::string CRLF = "\r\n";

// A uniform number from 0 to 99 for index-name suffixes.
int RandomSuffix() {
    // One engine for the whole process, seeded once on first use and shared by every creator and
    // call.
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(engine);
}

} // namespace

TTableCreator::TTableCreator() = default;
TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
    FillDataTypes();
    FillLobTypes();
    FQuoteChars = {"\"", "[", "]"};
    FRemovedChars = {"(", ")", "'", "#", "$"};
    FReplacedChars = {" ", "\t", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
    FWideReplacedChars = {"\xEF\xBC\x88", "\xEF\xBC\x89"}; // full-width "(" and ")"
    // A non-empty configured type overrides whatever FillDataTypes chose as the default; an empty
    // one leaves it alone.
    std::string configured = ConfiguredDefaultFieldType();
    if (!configured.empty()) FDefaultType = configured;
    FDBHelper = CreateDBHelper();
}

// Quote and removed characters are deleted, and the rest become "_". For example, " Order
// (Date)/Total " becomes "Order Date/Total" and then "Order_Date_Total". The length limit is
// applied after replacing, and FormatName is applied last.
std::string TTableCreator::CleanName(const std::string& name, int maxLength) const {
    std::string s = Trim(name);
    for (const auto& c : FQuoteChars)
        s = ReplaceAll(s, c, "");
    for (const auto& c : FRemovedChars)
        s = ReplaceAll(s, c, "");
    // These run before FReplacedChars because that list replaces "/" before its own "<br/>" entry,
    // which would otherwise turn "<br/>" into "<br_>" and leave it unmatched.
    s = ReplaceAll(s, "<br/>", "_");
    s = ReplaceAll(s, "<br>", "_");
    for (const auto& c : FReplacedChars)
        s = ReplaceAll(s, c, "_");
    for (const auto& c : FWideReplacedChars)
        s = ReplaceAll(s, c, "_");
    if (static_cast<int>(s.size()) > maxLength) s.resize(static_cast<size_t>(maxLength));
    return FormatName(s);
}

std::string TTableCreator::CleanTableName(const std::string& name) const {
    return CleanName(name, MaxTableNameLength());
}

std::string TTableCreator::CleanFieldName(const std::string& name) const {
    return CleanName(name, MaxFieldNameLength());
}

// The length is checked first, and a name over the limit gets only that message. Only
// FRemovedChars and FReplacedChars are reported, each found one followed by a space; quote and
// full-width characters pass.
std::string TTableCreator::CheckName(const std::string& name, const char* what, int maxLength) const {
    if (static_cast<int>(name.size()) > maxLength)
        return std::string(what) + " length can not > " + std::to_string(maxLength) + ".";
    std::string found;
    for (const auto* list : {&FRemovedChars, &FReplacedChars})
        for (const auto& c : *list)
            if (name.find(c) != std::string::npos) found += c + " ";
    if (found.empty()) return {};
    return std::string(what) + " can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(const std::string& name) const {
    return CheckName(name, "Table Name", MaxTableNameLength());
}

std::string TTableCreator::CheckFieldName(const std::string& name) const {
    return CheckName(name, "Field Name", MaxFieldNameLength());
}

std::string TTableCreator::CheckIndexName(const std::string& name) const {
    return CheckName(name, "Index Name", MaxFieldNameLength());
}

std::string TTableCreator::QualifiedTableName() const {
    return FDBHelper->QualifiedName(FTableInfo->Schema, FTableInfo->TableName);
}

// A type is matched against the lob list whole, after trimming and ignoring case, so "text(10)"
// does not match a "text" entry.
bool TTableCreator::CanBeKey(const std::string& type) const {
    for (const std::string& lob : FLobTypes)
        if (SameText(lob, Trim(type))) return false;
    return true;
}

void TTableCreator::Build() {
    if (!FTableInfo) throw Exception("TTableCreator.Build: no table description was given");
    TTableInfo& info = *FTableInfo;
    AdaptTableInfo(info);

    // A column is not null exactly when it is a key column or alone in a
    // unique index; the source's own not-null flags are not used.
    info.NotNullFields.Clear();
    // Only entries whose value reads as true count as key columns.
    for (size_t i = 0; i < info.PrimaryKeyFields.Count(); ++i)
        if (TextToBool(info.PrimaryKeyFields.ValueFromIndex(i)))
            info.NotNullFields.SetBool(info.PrimaryKeyFields.Names(i), true);
    for (size_t i = 0; i < info.IndexKinds.Count(); ++i) {
        if (info.IndexKinds.ValueFromIndex(i) != "UNIQUE") continue;
        // A unique index whose column text is empty, or which spans several columns such as "a,b",
        // marks nothing.
        std::string columns = info.IndexColumns.Values(info.IndexKinds.Names(i));
        if (!columns.empty() && columns.find(',') == std::string::npos)
            info.NotNullFields.SetBool(columns, true);
    }

    FCreateSql = "create table " + QualifiedTableName() + " (" + CRLF;
    std::string keyNames;
    for (const auto& name : info.Fields) {
        // The current column is reset for each field because GetDefaultClause and
        // GetAutoIncrementClause read it through CurrentField().
        FCurrentField = TFieldInfo();
        FCurrentField.Name = name;
        FCurrentField.DataType = info.FieldTypes.Values(name);
        if (FCurrentField.DataType.empty()) FCurrentField.DataType = FDefaultType;
        FCurrentField.NotNull = info.NotNullFields.BoolValue(name);
        FCurrentField.PrimaryKey = info.PrimaryKeyFields.BoolValue(name);
        FCurrentField.AutoIncrement = info.AutoIncrementFields.BoolValue(name);
        FCurrentField.DefaultValue = Trim(info.DefaultValues.Values(name));

        std::string quoted = FDBHelper->QuoteName(name);
        FCreateSql += quoted + " " + FormatType(FCurrentField.DataType);
        // The clauses follow the type in a fixed order: default, not null, auto-increment. Each
        // line ends with "," and CR LF.
        if (!FCurrentField.DefaultValue.empty()) FCreateSql += GetDefaultClause();
        if (FCurrentField.NotNull) FCreateSql += " not null ";
        if (FCurrentField.AutoIncrement) FCreateSql += GetAutoIncrementClause();
        FCreateSql += "," + CRLF;
        if (FCurrentField.PrimaryKey) keyNames += quoted + ",";
    }
    // The constraint is added only when there are key columns and no slot has already written
    // "PRIMARY KEY". The last column's trailing comma is then kept before it. For example, the
    // table "Order Items-1" gives "pk_OrderItems_1", cut to the field-name limit.
    if (!keyNames.empty() && UpperCase(FCreateSql).find("PRIMARY KEY") == std::string::npos) {
        keyNames.pop_back();
        std::string keyName = ReplaceAll(ReplaceAll(info.TableName, " ", ""), "-", "_");
        keyName = "pk_" + keyName;
        if (static_cast<int>(keyName.size()) > MaxFieldNameLength())
            keyName.resize(static_cast<size_t>(MaxFieldNameLength()));
        FCreateSql += "CONSTRAINT " + keyName + " PRIMARY KEY(" + keyNames + ")";
    } else {
        // Trimming drops the trailing CR LF so the comma is the last character and can be removed.
        FCreateSql = Trim(FCreateSql);
        if (!FCreateSql.empty() && FCreateSql.back() == ',') FCreateSql.pop_back();
    }
    FCreateSql += CRLF + ")" + GetTableSuffix();
    BuildIndexStatements();
}

// Each index is in IndexColumns order. Any index that touches a primary key column is skipped.
void TTableCreator::BuildIndexStatements() {
    TTableInfo& info = *FTableInfo;
    FIndexStatements.clear();
    std::vector<std::string> used;
    auto isUsed = [&](const std::string& n) {
        for (const auto& u : used)
            if (SameText(u, n)) return true;
        return false;
    };
    for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
        std::string index = info.IndexColumns.Names(i);
        std::vector<std::string> columns;
        SplitText(info.IndexColumns.ValueFromIndex(i), ',', columns);
        bool onKey = false;
        for (const auto& c : columns)
            onKey |= info.PrimaryKeyFields.BoolValue(c);
        if (onKey) continue;

        std::string name = index;
        // When index names are per table, the table name is appended once, unless the name already
        // ends with "_" plus the table name.
        if (!IndexNamesAreGlobal() && !EndsText("_" + info.TableName, name)) name += "_" + info.TableName;
        name = ReplaceAll(name, " ", "");
        if (static_cast<int>(name.size()) > MaxIndexNameLength())
            name.resize(static_cast<size_t>(MaxIndexNameLength()));
        name = ReplaceAll(name, ".", "_");
        // A name already used (ignoring case) loses its last three characters for "_" plus 0–99,
        // tried again until free. For example, "idx_name_Orders" can become "idx_name_Ord_42",
        // which never grows longer. A name of three characters or fewer keeps its clash.
        while (name.size() > 3 && isUsed(name))
            name = DropRight(name, 3) + "_" + std::to_string(RandomSuffix());
        std::string statement = IndexStatement(name, info.IndexKinds.Values(index) == "UNIQUE", columns);
        // An empty statement from the slot drops the index, and its name stays free for later
        // indexes.
        if (statement.empty()) continue;
        used.push_back(name);
        FIndexStatements.push_back(statement);
    }
}

std::string TTableCreator::IndexStatement(const std::string& name, bool unique,
                                          const std::vector<std::string>& columns) const {
    return std::string("create ") + (unique ? "unique " : "") + "index " + name + " on " +
           QualifiedTableName() + " (" + FDBHelper->QuotedNameList(columns) + ")";
}

// The executor's result is ignored here, and no index statement is run.
void TTableCreator::BuildAndCreate() {
    Build();
    FSqlExecutor->Execute(FCreateSql);
}

void TTableCreator::RunIndexStatements() {
    for (const auto& s : FIndexStatements)
        FSqlExecutor->Execute(s);
}

bool TTableCreator::BuildAndCreateAll() {
    Build();
    // The index statements run only after the table was created, and their own results are not
    // checked.
    if (!FSqlExecutor->Execute(FCreateSql)) return false;
    RunIndexStatements();
    return true;
}

std::string TTableCreator::GetScript() const {
    std::string s = FCreateSql;
    for (const auto& i : FIndexStatements)
        s += CRLF + i;
    return s;
}

} // namespace velmora
