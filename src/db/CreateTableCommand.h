#pragma once
// The dialog roads of table creation: the create-table dialog shown for a
// mapped source table or for a list of fields, for a conversion's missing
// destination (TDestTableCreator) or for the object browser's "Create Table"
// (TNewTableCreator).
//
//   TDestTableSource source{...};          // what the conversion reads
//   TDestTableCreator creator(&destFactory, "DBF", "");
//   creator.SetSource(source);
//   if (creator.Execute()) use(creator.GetCreatedTableName());
#include "core/DBSide.h"
#include "core/StringList.h"
#include "db/TableCreateHelper.h"

#include <memory>
#include <string>

namespace velmora {

class TCreateTableDialog;
class TDBDictionary;
class TTableCreator;
class TTableInfo;

// Shows the create-table dialog for one table.
class TCreateTableCommand {
public:
    TCreateTableCommand();
    ~TCreateTableCommand();

    void SetDictionary(TDBDictionary* dictionary) { FDictionary = dictionary; }
    void SetHelper(TTableCreateHelper* helper) { FHelper = helper; }
    void SetCreator(TTableCreator* creator) { FCreator = creator; }
    // The dialog filled from a description; true when the table was created.
    bool ShowForTableInfo(const TTableInfo& info);
    // The dialog filled from the helper's mapped fields or field names.
    bool ShowForFields();
    const std::string& GetCreatedTableName() const { return FCreatedTableName; }

private:
    bool Show();

    std::unique_ptr<TCreateTableDialog> FDialog;
    TStringList FFieldList;
    TTableCreateHelper* FHelper = nullptr; // not owned
    TTableCreator* FCreator = nullptr;     // not owned
    TDBDictionary* FDictionary = nullptr;  // not owned
    std::string FCreatedTableName;
};

// What a conversion's source is, as far as creating its destination goes.
struct TDestTableSource {
    enum TKind { skTable, skQuery, skOther };
    TKind Kind = skTable;
    std::string DBType; // "Access"
    std::string Schema;
    std::string Name;                    // the table, or the item name of a query
    TDBDictionary* Dictionary = nullptr; // the source side's, not owned
    TStringList FieldKindNames;          // query columns: name=ftKind
    TStringList ColumnNames;             // other sources: their column names
};

// Creates a conversion's missing destination table through the dialog.
class TDestTableCreator {
public:
    // The destination side (not owned), its type and schema.
    TDestTableCreator(IDBSide* destFactory, std::string destType, std::string destSchema);
    ~TDestTableCreator();

    void SetSource(const TDestTableSource& source) { FSource = source; }
    // The name the dialog proposes; the source's name when none is set.
    void SetDestTableName(const std::string& name) { FDestTableName = name; }
    // True when the dialog created the table.
    bool Execute();
    const std::string& GetCreatedTableName() const { return FCreatedTableName; }

private:
    IDBSide* FDestFactory;
    std::string FDestType, FDestSchema;
    TDestTableSource FSource;
    std::string FDestTableName;
    TTableCreateHelper FHelper;
    std::unique_ptr<TTableCreator> FCreator;
    std::string FCreatedTableName;
};

// The object browser's "Create Table": an empty dialog for one side.
class TNewTableCreator {
public:
    explicit TNewTableCreator(IDBSide* factory) : FFactory(factory) {}
    bool Execute();
    const std::string& GetCreatedTableName() const { return FCreatedTableName; }

private:
    IDBSide* FFactory; // not owned
    std::string FCreatedTableName;
};

} // namespace velmora
