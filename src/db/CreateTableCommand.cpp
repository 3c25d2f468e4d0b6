/*
 * Runs the create-table dialog. TCreateTableCommand needs its creator, dictionary and helper set
 * before ShowForTableInfo or ShowForFields fills the dialog; Show keeps the table name only when
 * the dialog reports creation. TDestTableCreator fills it from a mapped source table, query fields
 * or column names; TNewTableCreator opens it for the side's own type.
 */
#include "db/CreateTableCommand.h"

#include "core/DBNames.h"
#include "core/DBSide.h"
#include "core/RttiUtil.h"
#include "dac/DacConnection.h"
#include "db/CreateTableDialog.h"
#include "db/DBDictionary.h"
#include "db/SqlExecutor.h"
#include "db/TableCreator.h"
#include "db/TableInfoMapper.h"

namespace velmora {

namespace {

std::string DBFFormatOf(IDBSide* factory) {
    // A null side, or a side without a connection, gives an empty DBF format.
    TDacConnection* c = factory ? factory->GetConnection() : nullptr;
    return c ? c->SpecificOptions().Values("DBFFormat") : std::string();
}

std::unique_ptr<TTableCreator> CreatorFor(IDBSide* factory, const std::string& dbType) {
    auto creator = TRttiUtil::CreateAs<TTableCreator>(DBClassName(dbType, "TableCreator"));
    // The creator runs its statements through the side's executor.
    creator->SetSqlExecutor(factory->SqlExecutorAs<TSqlExecutor>());
    return creator;
}

} // namespace

// ---------------------------------------------------------------- TCreateTableCommand

TCreateTableCommand::TCreateTableCommand()
    : FDialog(TRttiUtil::CreateAs<TCreateTableDialog>(CreateTableDialogClass)) {}

TCreateTableCommand::~TCreateTableCommand() = default;

bool TCreateTableCommand::Show() {
    // The name is cleared first so a cancelled dialog leaves it empty instead of holding the
    // previous table's name.
    FCreatedTableName.clear();
    bool created = FDialog->ShowModal();
    if (created) FCreatedTableName = FDialog->GetTableName();
    return created;
}

bool TCreateTableCommand::ShowForTableInfo(const TTableInfo& info) {
    FDialog->SetCreator(FCreator);
    FDialog->SetDictionary(FDictionary);
    FDialog->SelectSchema(info.Schema);
    FDialog->SetTableName(info.TableName);
    FDialog->LoadTableInfo(info);
    return Show();
}

bool TCreateTableCommand::ShowForFields() {
    FDialog->SetCreator(FCreator);
    FDialog->SetDictionary(FDictionary);
    // Without a helper, the dialog starts with an empty schema, table name and field list.
    FDialog->SelectSchema(FHelper ? FHelper->Schema : std::string());
    FDialog->SetTableName(FHelper ? FHelper->TableName : std::string());
    FFieldList = FHelper ? FHelper->FieldList(FCreator->DefaultType()) : TStringList();
    FDialog->SetFieldList(FFieldList);
    return Show();
}

// ---------------------------------------------------------------- TDestTableCreator

TDestTableCreator::TDestTableCreator(IDBSide* destFactory, std::string destType, std::string destSchema)
    : FDestFactory(destFactory), FDestType(std::move(destType)), FDestSchema(std::move(destSchema)) {}

TDestTableCreator::~TDestTableCreator() = default;

bool TDestTableCreator::Execute() {
    // This object owns a new creator on each run; the command below only borrows it through a
    // pointer.
    FCreator = CreatorFor(FDestFactory, FDestType);
    TCreateTableCommand command;
    command.SetCreator(FCreator.get());
    command.SetDictionary(FDestFactory->DictionaryAs<TDBDictionary>());
    // FHelper is filled below, after SetHelper, because the command keeps the pointer and reads it
    // only when ShowForFields runs.
    command.SetHelper(&FHelper);
    bool created = false;
    // With no destination name set, the source name is used, so source "Orders" proposes table
    // "Orders".
    const std::string& table = FDestTableName.empty() ? FSource.Name : FDestTableName;
    if (FSource.Kind == TDestTableSource::skTable) {
        TTableInfoMapper mapper(FSource.Dictionary);
        mapper.SetDestDBFFormat(DBFFormatOf(FDestFactory));
        auto info = mapper.Map(FSource.DBType, FSource.Schema, FSource.Name, FDestType, FDestSchema, table);
        created = command.ShowForTableInfo(*info);
    } else {
        FHelper.Schema = FDestSchema;
        FHelper.TableName = table;
        // A query source maps each field's kind to a destination type using the destination's DBF
        // format; other non-table sources supply only column names.
        if (FSource.Kind == TDestTableSource::skQuery)
            FHelper.MapQueryFields(FSource.FieldKindNames, FDestType, DBFFormatOf(FDestFactory));
        else
            FHelper.FieldNames = FSource.ColumnNames;
        created = command.ShowForFields();
    }
    FCreatedTableName = command.GetCreatedTableName();
    return created;
}

// ---------------------------------------------------------------- TNewTableCreator

bool TNewTableCreator::Execute() {
    auto creator = CreatorFor(FFactory, FFactory->GetDBType());
    TTableCreateHelper helper;
    TCreateTableCommand command;
    command.SetCreator(creator.get());
    command.SetDictionary(FFactory->DictionaryAs<TDBDictionary>());
    command.SetHelper(&helper);
    bool created = command.ShowForFields();
    FCreatedTableName = command.GetCreatedTableName();
    return created;
}

} // namespace velmora
