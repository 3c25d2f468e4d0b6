#pragma once
// The database reader: runs the reader's SQL on a data-access connection and
// hands out the current row of the forward-only result as text.
//
//   TDacDBReader r; r.SetConnection(&conn); r.SetFetchRows(50);
//   r.SourceType = "Table"; r.TableName = "Orders"; r.Sql = "select * from Orders";
//   r.Open(); ...
//
// Value texts: numbers with "." as decimal point, no grouping and no exponent
// (the shortest digits that read back to the same value); dates as
// "yyyy-mm-dd hh:nn:ss" (dates without time of day "yyyy-mm-dd" for ftDate);
// binary values as upper-case hexadecimal digits; null as "".
#include "engine/DataReader.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDacConnection;
class TDacQuery;
class TDacScript;
class TDBHelper;

class TDBReader : public TDataReader {
public:
    long long GetRecordCount() const override { return RecordCount; }
    int GetFieldCount() const override { return static_cast<int>(FieldNames.size()); }
    std::string GetFieldName(int i) const override;
    std::string GetSourceText() const override;
    // "<documents>/Velmora/<table lower-cased>_bad.csv"; "/" and "\" in the
    // table name become "_".
    std::string GetBadFileName() const override;
    virtual void SetFetchRows(int n) = 0;
    virtual int GetFetchRows() const = 0;
    virtual void SetConnection(TDacConnection* connection) = 0;

    std::string SourceType = "Table"; // "Table" or "Query"
    TObject* LobOptions = nullptr;    // not owned; no option here changes reading
    std::string Sql;
    std::string SchemaName, TableName;
    long long RecordCount = 0;
    std::vector<std::string> FieldNames;
};

class TDacDBReader : public TDBReader {
public:
    TDacDBReader();
    ~TDacDBReader() override;

    void SetConnection(TDacConnection* connection) override;
    void SetFetchRows(int n) override;
    int GetFetchRows() const override;
    virtual void CalcRecordCount();

    void Open() override;
    void OpenFirst(int n) override;
    void Close() override;
    void GotoIndex(int n) override;
    bool HasNext() const override;
    void Next() override;
    std::string GetValue(int i) const override;
    std::string FilteredValue(int i) const override { return GetValue(i); }
    void AppendFilteredValue(int i, std::string& out) const override { AppendValue(out, i, nullptr); }
    void ReadValue(int i, std::string& out, TSourceNumber& number) const override {
        AppendValue(out, i, &number);
    }
    // Ends the statement running on the connection (a read on the reader thread).
    void Interrupt() override;

    TDacQuery& Query() const { return *FQuery; }

private:
    void NewQuery();
    // Runs Sql as a script whose last statement gives the rows.
    void RunScript();
    // Field names and kinds; the row count only when `count` (a count query
    // can take as long as the read itself).
    void AfterOpen(bool count = true);
    // The value's text; with `number`, also the number it is when it is one.
    void AppendValue(std::string& out, int i, TSourceNumber* number) const;

    TDacConnection* FConnection = nullptr;
    std::unique_ptr<TDacQuery> FQuery;
    std::unique_ptr<TDacScript> FScript;
    std::unique_ptr<TDBHelper> FDBHelper;
    std::vector<int> FFieldTypes; // TFieldType per column of the open result
};

// Number and date texts as the reader writes them; used wherever a value
// leaves a source as text.
void AppendFloatText(std::string& out, double v);

} // namespace velmora
