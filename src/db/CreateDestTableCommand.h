#pragma once
// Creates a missing destination table for a conversion: from the mapped
// description of the source table, or from a list of column names.
//
//   TCreateDestTableCommand cmd(&sourceDictionary, &destExecutor, "DBF");
//   std::string created = cmd.CreateFromSource("Access", "", "Orders", "", "DBF", "Orders");
//   cmd.FieldNameMap().Values("CustomerID");   // the column the rows go to
//   ... convert the rows ...
//   cmd.CreateIndexes();                       // indexes on the filled table
#include "core/StringList.h"
#include "db/TableInfo.h"

#include <memory>
#include <string>

namespace velmora {

class TDBDictionary;
class TSqlExecutor;
class TTableCreator;

class TCreateDestTableCommand {
public:
    // The source dictionary and the destination executor are not owned; the
    // creator for `destType` ("UDBFTableCreator.TDBFTableCreator", ...) is.
    TCreateDestTableCommand(TDBDictionary* sourceDictionary, TSqlExecutor* destExecutor,
                            const std::string& destType);
    ~TCreateDestTableCommand();

    // Maps the source table, creates the table (not its indexes) and returns
    // the name it was created under.
    std::string CreateFromSource(const std::string& sourceType, const std::string& sourceSchema,
                                 const std::string& destTable, const std::string& destSchema,
                                 const std::string& destType, const std::string& sourceTable);
    // Runs the index statements of the last build.
    void CreateIndexes();
    // A table of the default type's columns, with its indexes; returns its name.
    std::string CreateFromFieldList(const std::string& schema, const std::string& table,
                                    const TStringList& names);

    TTableCreator& Creator() { return *FCreator; }
    // The description of the table last created (names as created).
    const TTableInfo* CreatedTableInfo() const { return FTableInfo.get(); }
    // Source column = created column, for the table last created.
    TStringList FieldNameMap() const;
    // Created column = what its values may lose on the way ("the time of day
    // is dropped", ...), for a DBF table created from an Access table; the
    // conversion counts the values concerned in its warning lines.
    const TStringList& NarrowedColumns() const { return FNarrowed; }

private:
    TDBDictionary* FSourceDictionary; // not owned
    TSqlExecutor* FDestExecutor;      // not owned
    std::unique_ptr<TTableCreator> FCreator;
    std::unique_ptr<TTableInfo> FTableInfo;
    TStringList FListNames; // list entry = its cleaned name, for CreateFromFieldList
    TStringList FNarrowed;
};

} // namespace velmora
