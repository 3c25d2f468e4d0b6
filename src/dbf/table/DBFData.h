#pragma once
// The per-table object through which the SQL gateway reaches a DBF file,
// and the folder of tables.
#include "dbf/table/DBFDBase.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

// One search condition: column, comparison, value.
struct TDBFFilterCondition {
    int FieldNo = 0;
    TDBFCompareOp Op = coEqual;
    TVirtualValue Value;
};

struct TDBFIndexedSearchList {
    std::vector<int> RecNos; // 1-based
    bool Valid = false;
};

class TDBFData {
public:
    // The flavour comes from the file when it exists, else from DBFFormat;
    // codePage is the table's default code page (TDBFDBase::SetCodePage).
    TDBFData(const std::string& database, TDBFFormat dbfFormat, const std::string& tableName,
             int codePage = 0);
    ~TDBFData();

    bool Active() const { return FFile->Active(); }
    TDBFDBase* File() const { return FFile.get(); }
    const std::string& TableName() const { return FTableName; }
    // Opens the table if needed; null-flag bit numbers count from 1.
    std::vector<TVirtualFieldDesc> DescribeFields();
    // Cost estimate of a scan with conditions on these columns (-1 = the row
    // identifier): 1 per row-identifier condition, 5 per key or
    // autoincrement column, 10 per other column; 10 per column without any.
    double PrepareConstraints(const std::vector<int>& fieldNos);
    // Positions before the first record, forgets any indexed search, then
    // moves to the first record that passes the filter.
    void Open(const std::vector<TDBFFilterCondition>& filter);
    // Moves to the next record that passes the filter; false at the end.
    bool Next();
    bool Eof() const { return FEof; }
    void Close();
    int GetBookmark() const { return FFile->RecNo() + 1; }
    void GotoBookmark(int bookmark);
    int GetRecordCount();
    bool GetFieldNull(int fieldNo) { return FFile->GetFieldNull(fieldNo); }
    TVirtualValue GetFieldValue(int fieldNo) { return FFile->GetFieldValue(fieldNo); }
    void FreeFieldValue() {}
    void InsertRecord(const std::vector<TVirtualValue>& values);
    void EditRecord(const std::vector<TVirtualValue>& values);
    void DeleteRecord();
    bool InTransaction() const { return FFile->InTransaction(); }
    // The calls the SQL engine makes around each statement: nothing to do.
    void StartTransaction() {}
    void Commit() {}
    void Rollback() {}
    // The connection's transaction.
    void StartTransactionNoSQLite();
    void CommitNoSQLite();
    void RollbackNoSQLite();

    bool FUseIndexedSearch = true;

private:
    void EnsureOpen();
    bool Matches();
    bool TestCondition(const TDBFFilterCondition& c);
    void InitIndexedSearch();
    bool NextIndexed();
    bool NextSequential();

    std::string FDatabase;
    std::string FTableName;
    std::unique_ptr<TDBFDBase> FFile;
    std::vector<TDBFFilterCondition> FFilter;
    bool FEof = true;
    bool FIndexedSearchInitialized = false;
    std::vector<TDBFIndexedSearchList> FIndexedSearchRecNoLists;
    size_t FIndexedSearchIndex = 0;
    int FFirstValidKey = -1;
    int FValidKeysFound = 0;
};

// The tables of a folder.
class TDBFDatabase {
public:
    explicit TDBFDatabase(std::string path) : FPath(std::move(path)) {}
    const std::string& Path() const { return FPath; }
    // File names (with extension) of the entries matching "*.dbf", any case,
    // that are not folders, in the order the file system returns them.
    void GetTableNames(std::vector<std::string>& list) const;

private:
    std::string FPath;
};

} // namespace velmora
