#pragma once
// TTableDestOptions: a table of the destination database. Keys, in order:
// "DestSchema", "DestTable", "LoadType", "UpdateKey" (Update and Upsert
// only), "SaveToSqlFile", "SqlToSqlEncoding", "DestFields".
//
// "DestFields" holds one entry per field, separated by "|", each
// "name;database type;date format;NULLIF text"; an entry of three parts has
// no date format. Entries of fewer than three parts fail the load with
// "TTableDestOptions.LoadFromFile, Parse Fields Error.".
//
//   dest->TableOptions().TableName = "CUSTOMERS";
//   dest->Refresh();              // the table's structure, restricted to the mapped fields
#include "db/TableStruct.h"
#include "engine/WriteTable.h"
#include "session/DestOptions.h"
#include "session/DestSchemaOptions.h"

namespace velmora {

class TTableDestOptions : public TDestOptions {
public:
    TTableDestOptions();
    explicit TTableDestOptions(const TClassArgs&) : TTableDestOptions() {}
    ~TTableDestOptions() override;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    // Schema, table settings and the field lists.
    bool SameAs(const TDataConvertModel& other) const override;
    // The table structure from the destination database; a table that does
    // not exist yet gives an empty structure.
    void Refresh() override;
    std::string GetDescription() const override;

    // The database writer and, on demand, the SQL-script writer.
    void CreateWriters() override;
    void FreeWriters() override;
    // The SQL-script writer when an SQL file is named, else the database writer.
    void ConfigWriter() override;
    std::string GetDestName() const override;
    std::string GetTableName() const override;
    void FillFieldsFromStructure() override;
    // That the table does not exist (as the last refresh found), or which
    // table of which folder (or which SQL file) failed.
    std::string FailureContext() const override;
    std::string ColumnCountContext(int readCount, int writeCount) const override;

    TDestSchemaOptions& SchemaOptions() { return *FSchemaOptions; }
    TDestTableOptions& TableOptions() { return *FTableOptions; }
    const TDestSchemaOptions& SchemaOptions() const { return *FSchemaOptions; }
    const TDestTableOptions& TableOptions() const { return *FTableOptions; }
    TDBTableStruct& TableStruct() { return *FTableStruct; }
    const TDBTableStruct& TableStruct() const { return *FTableStruct; }
    std::string Schema() const;

    // What the writers are bound to: the mapped fields with their kinds, date
    // formats and NULLIF texts, the load type and the update key.
    const TWriteTable& WriteTable() const { return FWriteTable; }
    // Replaces "Auto Detect" date formats by the format found in the source
    // sample; field k reads origin column sourceColumns[k].
    void ResolveAutoDetect(const TDataWriter::TSampleRows& rows, const std::vector<int>& sourceColumns);

    // The "DestFields" text of the current fields, and its parser.
    std::string FormatDestFields() const;
    void ParseDestFields(const std::string& value);

protected:
    const TDateFormatMatcher& Matcher() const override;

private:
    void FillWriteTable();

    std::unique_ptr<TDestSchemaOptions> FSchemaOptions;
    std::unique_ptr<TDestTableOptions> FTableOptions;
    std::unique_ptr<TDBTableStruct> FTableStruct;
    std::unique_ptr<TDateFormatMatcher> FMatcher;
    std::unique_ptr<TDataWriter> FDBWriter;
    std::unique_ptr<TDataWriter> FSqlWriter;
    TWriteTable FWriteTable;
    // Database types read with "DestFields", for fields the structure does not know.
    TStringList FLoadedDBTypes;
    // Whether the last refresh found the table in the destination database.
    bool FTableExists = false;
};

} // namespace velmora
