/*
 * Describes a source table or view and configures the database reader that reads it. Loading and
 * saving run the base options first, then the schema and table options, then the selected field
 * names. ConfigReader sets SQL that lists the selected columns and marks the reader as already
 * selecting them, so GetDataReader returns that reader directly. ConfigReaderForAllColumns reads
 * every column and clears the mark, which hands GetDataReader back to the base class.
 */
#include "session/TableSourceOptions.h"

#include "app/DBConvertObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/TextUtils.h"
#include "db/DBHelper.h"
#include "platform/Exception.h"
#include "session/SessionSides.h"
#include "session/SessionText.h"
#include "session/StartupSettings.h"

namespace velmora {

TTableSourceOptions::TTableSourceOptions()
    : FSchemaOptions(std::make_unique<TSourceSchemaOptions>()),
      FTableOptions(std::make_unique<TSourceTableOptions>()) {}

TTableSourceOptions::~TTableSourceOptions() = default;

void TTableSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::SaveToFile(fileName, section);
    FSchemaOptions->SaveToFile(fileName, section);
    FTableOptions->SaveToFile(fileName, section);
    TSessionKeys(fileName, section).WriteList("SelectedFields", NamesToStore());
}

void TTableSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::LoadFromFile(fileName, section);
    FSchemaOptions->LoadFromFile(fileName, section);
    FTableOptions->LoadFromFile(fileName, section);
    // The loaded schema and view setting live in the schema options and are copied into the table
    // options.
    FTableOptions->Schema = FSchemaOptions->Schema;
    FTableOptions->ShowViews = FSchemaOptions->ShowViews;
    TSessionKeys keys(fileName, section);
    FStoredNames = keys.ReadList("SelectedFields");
    // The legacy "UnloadFields" is read only when "SelectedFields" is empty and the section is
    // "unload" in any letter case.
    if (FStoredNames.empty() && LowerCase(keys.Section()) == "unload")
        FStoredNames = keys.ReadList("UnloadFields");
}

bool TTableSourceOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    return FSchemaOptions->SameAs(*o.FSchemaOptions) && FTableOptions->SameAs(*o.FTableOptions) &&
           TSourceOptions::SameAs(other);
}

TDataReader* TTableSourceOptions::GetDataReader() {
    if (FReaderSelectsColumns) return Reader();
    return TSourceOptions::GetDataReader();
}

std::unique_ptr<TDBReader> TTableSourceOptions::CreateReader() {
    // New readers take the start-up read buffer as their fetch size, so TStartupSettings::Load
    // should have run first.
    return RequireConvertFactory(TSide::Source).NewReader<TDBReader>(TStartupSettings::ReadBuffer());
}

void TTableSourceOptions::ConfigReader() {
    TDBReader* r = Reader();
    r->SourceType = "Table";
    r->SchemaName = Schema();
    r->TableName = TableName();
    r->Sql = GetSelectSql();
    FReaderSelectsColumns = true;
}

void TTableSourceOptions::ConfigReaderForAllColumns() {
    TDBReader* r = Reader();
    r->SourceType = "Table";
    r->SchemaName = Schema();
    r->TableName = TableName();
    // The selection is ignored here; the table name is qualified by the source database's helper.
    r->Sql = "select * from " + QualifiedName();
    FReaderSelectsColumns = false;
}

void TTableSourceOptions::BuildTableStructure() {
    TDBObjectFactory* factory = DBFactoryOf(TSide::Source);
    if (!factory) throw Exception("There is no source database.");
    // The structure is cleared before the refill, so nothing from a previously read table remains.
    FTableStruct->Clear();
    FTableStruct->SetFactory(factory);
    FTableStruct->Schema = Schema();
    FTableStruct->TableName = TableName();
    FTableStruct->FillStruct();
    RestrictStructureToSelection();
}

std::string TTableSourceOptions::GetDescription() const {
    std::string dbTypes;
    for (size_t i = 0; i < FTableStruct->FieldDBTypes.Count(); ++i)
        dbTypes += (i ? ", " : "") + FTableStruct->FieldDBTypes[i];
    return TSourceOptions::GetDescription() + FieldKindsText() + "\r\nSource Field DB Type:\r\n" + dbTypes;
}

std::string TTableSourceOptions::GetSelectSql() {
    std::vector<std::string> names = SelectedColumnNames();
    // No selected columns means "select *". Otherwise the source helper quotes the names, for
    // example "select <quoted A, B> from <qualified table>".
    std::string list = names.empty() ? std::string("*") : Helper().QuotedNameList(names);
    return "select " + list + " from " + QualifiedName();
}

std::string TTableSourceOptions::GetSourceName() const {
    std::string name = TableName();
    if (!Schema().empty()) name = Schema() + "." + name;
    return "DB: " + DatabaseNameOf(TSide::Source) + ", Table: " + name;
}

std::string TTableSourceOptions::GetItemName() const {
    return TableName();
}

void TTableSourceOptions::SetItemName(const std::string& name) {
    FTableOptions->TableName = name;
}

void TTableSourceOptions::RequireSource() const {
    if (TableName().empty())
        throw Exception("The session selects no source table: \"SourceTable\" is empty.");
}

std::string TTableSourceOptions::FailureContext() const {
    // Uses the same schema-dot-table form as GetSourceName, without quoting.
    std::string name = Schema().empty() ? TableName() : Schema() + "." + TableName();
    return "Reading the source table \"" + name + "\" of " + DatabasePlaceOf(TSide::Source) + " failed:";
}

std::string TTableSourceOptions::Schema() const {
    return Trim(FSchemaOptions->Schema);
}

std::string TTableSourceOptions::TableName() const {
    return Trim(FTableOptions->TableName);
}

TDBHelper& TTableSourceOptions::Helper() {
    // The helper is created on first use and kept for later calls.
    if (!FHelper) FHelper = NewHelperOf(TSide::Source);
    return *FHelper;
}

std::string TTableSourceOptions::QualifiedName() {
    return Helper().QualifiedName(Schema(), TableName());
}

} // namespace velmora
