#include "dbf/sql/DBFDirectCommand.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dbf/io/DBFError.h"
#include "dbf/io/DBFFile.h"
#include "dbf/sql/DBFDirectConnector.h"
#include "dbf/table/DBFEngine.h"

#include <filesystem>

namespace velmora {

bool TDBFDirectCommand::Parse(const std::string& sql) {
    TDBFStatement s;
    if (!ParseDBFStatement(sql, s)) return false;
    FTableName = s.TableName;
    FTableAction = s.Action;
    FMembers = std::move(s.Members);
    FPackMemo = s.PackMemo;
    FPackDbf = s.PackDbf;
    FAlterOperation = s.AlterOperation;
    FIfExists = s.IfExists;
    FIfNotExists = s.IfNotExists;
    return true;
}

void TDBFDirectCommand::Execute() {
    if (FTableAction == taNone) return;
    if (FTableAction == taCreate)
        CreateTable();
    else
        ActOnTable();
}

namespace {

// A table name names one file inside the connection's folder: nothing that
// could lead out of it or make an empty file name.
void CheckTableName(const std::string& name) {
    if (Trim(name).empty()) DbfRaise("Table name cannot be empty");
    if (name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        DbfRaise("Table name \"%s\" is not allowed: a table name cannot hold a path", name.c_str());
}

} // namespace

void TDBFDirectCommand::CreateTable() {
    CheckTableName(FTableName);
    // "y.dbf" is the file y.dbf and the table y; any other name gets ".DBF"
    // (the file of "x.txt" is x.txt.DBF), as the folder scan names tables
    // by their file without the extension.
    std::string tableName = FTableName, fileName = FTableName + ".DBF";
    if (FTableName.size() > 4 && EndsText(".dbf", FTableName)) {
        tableName = FTableName.substr(0, FTableName.size() - 4);
        fileName = FTableName;
    }
    CheckTableName(tableName);
    TVirtualConnection& vc = FConnector.InternalConnection();
    if (vc.FindTable(tableName)) {
        if (FIfNotExists) return;
        DbfRaise("Table \"%s\" already exists", tableName.c_str());
    }
    const std::string& folder = vc.Database();
    // A file of that name that is not registered (made after connecting, or
    // left out as unreadable) is not overwritten either, unless it is too
    // short to hold a table header: what a creation killed before its one
    // write of the table file leaves, holding nothing.
    std::vector<std::string> files;
    TDBFDatabase(folder).GetTableNames(files);
    for (const auto& f : files)
        if (SameText(f.substr(0, f.size() - 4), tableName)) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(folder + "/" + f, ec);
            if (!ec && size < 32) { // not even the fixed part of a header
                DbfDeleteFile(folder + "/" + f);
                continue;
            }
            if (FIfNotExists) return;
            DbfRaise("Table \"%s\" already exists", tableName.c_str());
        }
    {
        auto table = NewDBFTable(vc.DBFFormat(), folder, fileName);
        table->SetCodePage(vc.CodePage());
        table->CreateTable(folder, fileName, FMembers);
        table->Close();
    }
    TRegisteredTable& t = vc.RegisterTable(tableName, fileName);
    vc.DeclareTable(t);
}

void TDBFDirectCommand::ActOnTable() {
    TVirtualConnection& vc = FConnector.InternalConnection();
    TRegisteredTable* reg = vc.FindTable(FTableName);
    if (!reg) {
        if (FTableAction == taCreateIndex) DbfRaise("Table %s not found", FTableName.c_str());
        if (FTableAction == taDrop && FIfExists) return;
        DbfRaise("Table \"%s\" not found", FTableName.c_str());
    }
    if (FTableAction == taCreateIndex && FMembers.Constraints.empty())
        DbfAssertFailed("FMembers.Constraints are empty", __FILE__, __LINE__);
    const std::string name = reg->Name, fileName = reg->FileName, folder = vc.Database();
    // The registered object holds the files locked: it goes before a fresh
    // table object does the work.
    vc.UnregisterTable(name);
    auto reRegister = [&] {
        if (!DbfFileExists(DBFTablePath(folder, fileName))) return;
        TRegisteredTable& t = vc.RegisterTable(name, fileName);
        vc.DeclareTable(t);
    };
    try {
        std::string path = DBFTablePath(folder, fileName);
        TDBFFormat format = vc.DBFFormat();
        try {
            format = DetectDBFFormat(path, vc.DBFFormat());
        } catch (const EDBFError&) {
            if (FTableAction != taDrop) throw; // a file too damaged to read is still dropped
        }
        auto table = NewDBFTable(format, folder, fileName);
        table->SetCodePage(vc.CodePage());
        // Dropping deletes the files without reading them: a table whose
        // memo is missing or whose index is damaged goes too.
        if (FTableAction != taDrop && !table->Open()) DbfRaise("Cannot open %s", path.c_str());
        switch (FTableAction) {
        case taDrop:
            table->DropTable();
            break;
        case taPack:
            // A plain PACK packs both the table and its memo file.
            if (!FPackMemo && !FPackDbf)
                table->PackTable(true, true);
            else
                table->PackTable(FPackMemo, FPackDbf);
            break;
        case taZap:
            table->ZapTable();
            break;
        case taReindex:
            table->ReindexTable();
            break;
        case taAlter:
            switch (FAlterOperation) {
            case aoAddField:
                table->AlterTableAddField(FMembers);
                break;
            case aoDropField:
                table->AlterTableDropField(FMembers);
                break;
            case aoAlterField:
                table->AlterTableAlterField(FMembers);
                break;
            default:
                break;
            }
            break;
        case taCreateIndex:
            table->AlterTableCreateIndex(FMembers);
            break;
        case taDropIndex: {
            std::vector<std::string> names;
            for (auto& c : FMembers.Constraints)
                names.push_back(c.ConstraintName);
            table->AlterTableDropIndex(names);
            break;
        }
        default:
            break;
        }
        table->Close();
    } catch (...) {
        // The table stays queryable after a failed operation.
        try {
            reRegister();
        } catch (const std::exception& e) {
            TLog::Global().Error("Table " + name + " could not be registered again: " + e.what());
        }
        throw;
    }
    if (FTableAction != taDrop) reRegister();
}

} // namespace velmora
