#include "dbf/sql/DBFConnection.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacSqlText.h"
#include "dbf/io/DBFError.h"
#include "dbf/sql/DBFDirectCommand.h"
#include "dbf/sql/DBFDirectInsert.h"
#include "dbf/sql/DBFDirectSelect.h"
#include "dbf/sql/DBFDirectTransaction.h"
#include "dbf/sql/DBFMetaData.h"
#include "dbf/sql/DBFVirtualTable.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Incomplete.h"

#include <algorithm>

namespace velmora {

namespace {

// The option "CodePage": empty for the process setting, else a code page
// this system converts ("1251", "cp866", "windows-1250", "UTF-8").
int ParseCodePageOption(const std::string& option) {
    const std::string text = Trim(option);
    if (text.empty()) return 0;
    const int codePage = ParseCodePage(text);
    try {
        if (codePage == 0) throw EPlatformError("not a code page name or number");
        TCodePageConverter check(codePage);
    } catch (const EPlatformError& e) {
        throw EDacError("Unknown code page \"" + text + "\" in option CodePage: " + e.what());
    }
    return codePage;
}

// SELECT, INSERT, UPDATE, DELETE and the catalogue PRAGMAs go to SQLite
// without a look from the DBF-only parser.
bool IsSqliteStatement(const std::string& sql) {
    std::vector<TDBFToken> tokens = TokenizeDBFSql(sql, 5);
    if (tokens.empty()) return true;
    const TDBFToken& first = tokens[0];
    if (first.Is("SELECT") || first.Is("INSERT") || first.Is("UPDATE") || first.Is("DELETE")) return true;
    if (first.Is("PRAGMA"))
        for (size_t i = 1; i < tokens.size() && i < 5; ++i)
            for (const char* p :
                 {"table_info", "index_list", "index_info", "foreign_key_list", "database_list"})
                if (tokens[i].Is(p)) return true;
    return false;
}

} // namespace

TDBFConnection::TDBFConnection() = default;

TDBFConnection::~TDBFConnection() {
    try {
        Disconnect();
    } catch (...) {
        // nothing left to report to
    }
}

TVirtualConnection& TDBFConnection::Internal() const {
    if (!FConnector) throw EDacError("Connection is not active");
    return FConnector->InternalConnection();
}

void TDBFConnection::Connect(const TDacConnectParams& params) {
    FDatabase = params.Database;
    // A trailing separator would end up in every path built from the folder.
    while (FDatabase.size() > 1 && FDatabase.back() == '/')
        FDatabase.pop_back();
    FCollatingSequence = params.SpecificOptions.Values("CollatingSequence");
    FDirect = params.SpecificOptions.AsBoolean("Direct", false);
    FDBFFormat = ParseDBFFormat(params.SpecificOptions.Values("DBFFormat"));
    FCodePage = ParseCodePageOption(params.SpecificOptions.Values("CodePage"));
    if (!FConnector) FConnector = std::make_unique<TDBFDirectConnector>(this);
    try {
        FConnector->Connect(FDatabase, FDBFFormat, FSqlite, FCodePage);
    } catch (...) {
        FConnector->Disconnect();
        if (FSqlite.IsOpen()) FSqlite.Close();
        throw;
    }
    TLog::Global().Debug("DBF provider: opened " + FDatabase + " (" +
                         std::to_string(FConnector->InternalConnection().Tables().size()) + " tables)");
}

void TDBFConnection::Disconnect() {
    if (FConnector) FConnector->Disconnect();
    if (FSqlite.IsOpen()) FSqlite.Close();
}

int TDBFConnection::TableCodePage(const std::string& table) {
    TRegisteredTable* reg = Internal().FindTable(table);
    if (!reg) return 0;
    TDBFDBase* file = reg->Data->File();
    if (!file->Active() && !file->Open()) DbfRaise("Cannot open %s", file->FileName().c_str());
    return file->CodePage();
}

bool TDBFConnection::IsOwnStatement(const std::string& sql) {
    if (IsSqliteStatement(sql)) return false;
    TDBFStatement s;
    try {
        return ParseDBFStatement(sql, s);
    } catch (const EDBFError&) {
        return true; // a malformed DBF-only statement: running it reports why
    }
}

void TDBFConnection::ExecuteOwnStatement(const std::string& sql, std::int64_t& rowsAffected) {
    rowsAffected = 0;
    if (!FConnector) throw EDacError("Connection is not active");
    TDBFDirectCommand cmd(*FConnector);
    if (!cmd.Parse(sql)) DbfRaise("Unexpected token %s", sql.c_str());
    cmd.Execute();
}

void TDBFConnection::BeforePrepare() {
    Internal().DeclareTables();
}

std::unique_ptr<TDacDirectStatement> TDBFConnection::PrepareDirect(const std::string& sql,
                                                                   const TDacParams& params) {
    // A table that cannot be opened is reported as the SQLite path reports it.
    std::string text = TranslateSql(sql);
    if (text != sql) return nullptr;
    return TDBFDirectInsert::Prepare(Internal(), sql, params);
}

std::unique_ptr<TDacDirectCursor> TDBFConnection::OpenDirect(const std::string& sql) {
    // A table that cannot be opened is reported as the SQLite path reports it.
    if (TranslateSql(sql) != sql) return nullptr;
    return TDBFDirectSelect::Open(Internal(), *this, sql);
}

// A statement naming a table whose file could not be opened says why, where
// SQLite would only report that there is no such table.
std::string TDBFConnection::TranslateSql(const std::string& sql) {
    TVirtualConnection& vc = Internal();
    vc.DeclareTables(); // finds the tables that cannot be declared
    if (!vc.HasOpenErrors()) return sql;
    for (const TDBFToken& t : TokenizeDBFSql(sql)) {
        if (t.Kind != tkIdent) continue;
        std::string error = vc.OpenError(t.Text);
        if (!error.empty()) DbfRaise("Table %s cannot be opened: %s", t.Text.c_str(), error.c_str());
    }
    return sql;
}

// The tables' undo data is the transaction. SQLite keeps running each
// statement in a transaction of its own, so that a failed statement is
// rolled back at the tables (see TSQLiteVirtualTable::Rollback).
void TDBFConnection::StartTransaction() {
    TDBFDirectTransaction(Internal()).StartTransaction();
}

void TDBFConnection::Commit() {
    TDBFDirectTransaction(Internal()).Commit();
    if (FSqlite.InTransaction()) FSqlite.Exec("COMMIT");
}

std::vector<std::string> TDBFConnection::FinishWrites() {
    std::vector<std::string> notes;
    for (const auto& table : Internal().Tables()) {
        TDBFData* data = table->Data.get();
        TDBFDBase* file = data ? data->File() : nullptr;
        if (!file || !file->Active()) continue;
        const bool written = file->TakeWritten();
        const std::string name = file->FileName();
        try {
            if (file->TakeIndexRebuilt()) {
                // Taken up before the item's first row (a killed run had left it).
                notes.push_back("The index of " + name + " did not hold every record; it was rebuilt");
                TLog::Global().Info(notes.back());
            }
            if (file->BulkIndexPending()) {
                // The tags put off while the rows came are built now.
                data->Close();
            } else if (written && file->IndexNeedsRebuild()) {
                // A build that failed, stopped or was killed earlier, or a
                // damaged file: the tags are made whole again.
                file->ReindexTable();
                notes.push_back("The index of " + name + " did not hold every record; it was rebuilt");
                TLog::Global().Info(notes.back());
            }
        } catch (const EStopped& e) {
            // Stopped by the user: not a failure of the table, which is whole.
            throw EStopped(name + ": " + e.what() + "; the table keeps its rows, REINDEX builds its index");
        } catch (const std::exception& e) {
            throw EIncomplete(name + ": " + e.what() +
                              "; the table keeps its rows, REINDEX builds its index");
        }
    }
    return notes;
}

void TDBFConnection::Rollback() {
    TDBFDirectTransaction(Internal()).Rollback();
    if (!FSqlite.InTransaction()) return;
    FSqlite.Exec("ROLLBACK");
    // Declarations made or dropped inside the transaction went back with it:
    // bring the schema in line with the registrations again.
    TVirtualConnection& vc = Internal();
    std::vector<std::string> declared;
    {
        TSqliteStatement st = FSqlite.Prepare("select name from sqlite_master where type = 'table'");
        while (st.Step())
            declared.emplace_back(st.ColumnText(0));
    }
    for (auto& t : vc.Tables())
        t->Declared = std::any_of(declared.begin(), declared.end(),
                                  [&](const std::string& n) { return SameText(n, t->Name); });
    for (auto& n : declared)
        if (!vc.FindTable(n)) FSqlite.Exec("DROP TABLE IF EXISTS " + DacSql::QuoteIdentifier(n));
}

TDacMetaTable TDBFConnection::GetMetaData(const std::string& kind, const TDacOptions& restrictions) {
    return TDBFMetaData(Internal()).GetMetaData(kind, restrictions);
}

void TDBFConnection::DescribeColumn(const TSqliteStatement& stmt, int col, TDacColumnDesc& desc) {
    TDacProviderConnection::DescribeColumn(stmt, col, desc);
    // Autoincrement columns are declared INTEGER; the data sets want to know.
    if (desc.TableName.empty() || desc.OriginName.empty() || !FConnector) return;
    TRegisteredTable* t = FConnector->InternalConnection().FindTable(desc.TableName);
    if (!t || !t->Data->Active()) return;
    TDBFDBase* file = t->Data->File();
    int fieldNo = file->GetFieldNo(desc.OriginName);
    if (fieldNo >= 0 && file->GetFieldDbfType(fieldNo) == dbfAutoincrement) desc.DataType = ftAutoInc;
}

} // namespace velmora
