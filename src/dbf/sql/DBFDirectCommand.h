#pragma once
// A statement the DBF gateway runs itself, on the table files.
#include "dbf/sql/DBFSqlParser.h"
#include "dbf/table/TableMembers.h"

#include <string>

namespace velmora {

class TDBFDirectConnector;

class TDBFDirectCommand {
public:
    explicit TDBFDirectCommand(TDBFDirectConnector& connector) : FConnector(connector) {}

    // True when `sql` is a DBF-only statement; raises the parser's message
    // for a malformed one.
    bool Parse(const std::string& sql);
    // Runs the parsed statement.
    void Execute();

    const std::string& TableName() const { return FTableName; }
    TDBFTableAction TableAction() const { return FTableAction; }
    const TTableMembers& Members() const { return FMembers; }
    bool PackMemo() const { return FPackMemo; }
    bool PackDbf() const { return FPackDbf; }
    TAlterOperation AlterOperation() const { return FAlterOperation; }

private:
    void CreateTable();
    void ActOnTable();

    TDBFDirectConnector& FConnector;
    std::string FTableName;
    TDBFTableAction FTableAction = taNone;
    TTableMembers FMembers;
    bool FPackMemo = false;
    bool FPackDbf = false;
    TAlterOperation FAlterOperation = aoNone;
    bool FIfExists = false;
    bool FIfNotExists = false;
};

} // namespace velmora
