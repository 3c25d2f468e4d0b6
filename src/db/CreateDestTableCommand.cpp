/*
 * Creates the destination table of a conversion with a creator picked by the destination type
 * name. CreateFromSource maps the source table's description and builds the table without its
 * indexes, so CreateIndexes runs them later. CreateFromFieldList builds default-typed columns with
 * their indexes. FieldNameMap reads the kept description to tell where each source column went.
 */
#include "db/CreateDestTableCommand.h"

#include "core/DBNames.h"
#include "core/RttiUtil.h"
#include "dac/DacConnection.h"
#include "db/DBDictionary.h"
#include "db/DBFTableCreator.h"
#include "db/DacSqlExecutor.h"
#include "db/DefaultFieldType.h"
#include "db/TableCreator.h"
#include "db/TableInfoMapper.h"

namespace velmora {

TCreateDestTableCommand::TCreateDestTableCommand(TDBDictionary* sourceDictionary, TSqlExecutor* destExecutor,
                                                 const std::string& destType)
    : FSourceDictionary(sourceDictionary), FDestExecutor(destExecutor),
      FCreator(TRttiUtil::CreateAs<TTableCreator>(DBClassName(destType, "TableCreator"))) {
    // The creator runs statements through the destination executor, which is not owned and so must
    // outlive this command.
    FCreator->SetSqlExecutor(destExecutor);
}

TCreateDestTableCommand::~TCreateDestTableCommand() = default;

std::string
TCreateDestTableCommand::CreateFromSource(const std::string& sourceType, const std::string& sourceSchema,
                                          const std::string& destTable, const std::string& destSchema,
                                          const std::string& destType, const std::string& sourceTable) {
    TTableInfoMapper mapper(FSourceDictionary);
    std::string format;
    // The DBF format is read only from a DAC executor that has a connection; otherwise the mapper
    // gets an empty format.
    if (auto* exec = dynamic_cast<TDacSqlExecutor*>(FDestExecutor); exec && exec->Connection())
        format = exec->Connection()->SpecificOptions().Values("DBFFormat");
    mapper.SetDestDBFFormat(format);
    // Both lists are cleared so FieldNameMap and NarrowedColumns describe only this table, not an
    // earlier build.
    FListNames.Clear();
    FNarrowed.Clear();
    // The source types, before mapping replaces them.
    TStringList sourceTypes = FSourceDictionary->GetDBFieldTypes(sourceSchema, sourceTable);
    FTableInfo = mapper.Map(sourceType, sourceSchema, sourceTable, destType, destSchema, destTable);
    FCreator->SetTableInfo(FTableInfo.get());
    FCreator->BuildAndCreate();
    if (DBFamilyOf(destType) == "dbf" && DBFamilyOf(sourceType) == "access" &&
        ConfiguredDefaultFieldType().empty()) {
        TDBFTypeMap dbf(ParseDBFFormat(format));
        TStringList names = FieldNameMap();
        for (size_t i = 0; i < names.Count(); ++i)
            FNarrowed.SetValue(names.ValueFromIndex(i), dbf.NarrowingOf(sourceTypes.Values(names.Names(i))));
    }
    return FTableInfo->TableName;
}

void TCreateDestTableCommand::CreateIndexes() {
    FCreator->RunIndexStatements();
}

std::string TCreateDestTableCommand::CreateFromFieldList(const std::string& schema, const std::string& table,
                                                         const TStringList& names) {
    FTableInfo = std::make_unique<TTableInfo>(schema, FCreator->CleanTableName(table));
    FListNames.Clear();
    for (const auto& entry : names) {
        // Only the part before "=" is kept; an entry without "=" is taken whole.
        std::string source = entry.substr(0, entry.find('='));
        std::string name = FCreator->CleanFieldName(source);
        FListNames.Add(source + "=" + name);
        FTableInfo->Fields.Add(name);
        FTableInfo->FieldTypes.SetValue(name, FCreator->DefaultType());
    }
    FCreator->SetTableInfo(FTableInfo.get());
    FCreator->BuildAndCreateAll();
    return FTableInfo->TableName;
}

TStringList TCreateDestTableCommand::FieldNameMap() const {
    TStringList created;
    if (auto* dbf = dynamic_cast<TDBFTableCreator*>(FCreator.get()))
        created = dbf->FieldNameMap();
    else if (FTableInfo)
        for (const auto& f : FTableInfo->Fields)
            created.Add(f + "=" + f);
    if (FListNames.Empty()) return created;
    // A field list was cleaned before the creator saw it: map its entries through.
    TStringList result;
    for (size_t i = 0; i < FListNames.Count(); ++i)
        result.Add(FListNames.Names(i) + "=" + created.Values(FListNames.ValueFromIndex(i)));
    return result;
}

} // namespace velmora
