#pragma once
// The row source of a conversion item, as the option classes see it. The
// conversion engine provides the database reader (created by name through the
// source side's convert object factory); the column filter below lets the
// source options hand out only the selected columns.
//
//   reader->OpenFirst(10);
//   for (int i = 0; i < reader->GetFieldCount(); ++i) names.push_back(reader->GetFieldName(i));
//   while (reader->HasNext()) { use(reader->GetValue(0)); reader->Next(); }
//   reader->Close();
#include "app/core/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDacConnection;

class TDataReader : public TObject {
public:
    virtual int GetRowIndex() const { return RowIndex; }
    // " Row " + RowIndex.
    virtual std::string GetPositionText() const;
    virtual bool GetHasFieldNameRow() const { return HasFieldNameRow; }
    // "DataReader class " + class name + CR LF + " Desc: " + GetSourceText.
    virtual std::string GetDescription() const;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void OpenDefault() { Open(); }
    // Opens for a preview of at most n rows; here the full Open.
    virtual void OpenFirst(int n);
    // Moves forward until the row index is n.
    virtual void GotoIndex(int n);
    virtual bool HasNext() const = 0;
    virtual void Next() = 0;
    virtual std::string GetFieldName(int i) const = 0;
    virtual std::string GetValue(int i) const = 0;
    // The value handed to the writer; here GetValue.
    virtual std::string FilteredValue(int i) const { return GetValue(i); }
    virtual long long GetRecordCount() const = 0;
    virtual int GetFieldCount() const = 0;
    virtual std::string GetSourceText() const = 0;
    virtual std::string GetBadFileName() const = 0;

    bool HasFieldNameRow = false;
    int RowIndex = 0; // 1-based; 1 right after opening
};

// A reader over a database table or query.
class TDBReader : public TDataReader {
public:
    std::string SourceType; // "Table" or "Query"
    std::string Sql;
    std::string SchemaName;
    std::string TableName;
    long long RecordCount = 0; // -1 when unknown
    std::vector<std::string> FieldNames;

    long long GetRecordCount() const override { return RecordCount; }
    int GetFieldCount() const override { return static_cast<int>(FieldNames.size()); }
    std::string GetFieldName(int i) const override;
    // "From Query: " + Sql, or "From Table: " + [schema + "."] + table.
    std::string GetSourceText() const override;
    // "<documents>/Velmora/" + lower-cased table name + "_bad.csv".
    std::string GetBadFileName() const override;
    virtual void SetFetchRows(int n) = 0;
    virtual int GetFetchRows() const = 0;
    virtual void SetConnection(TDacConnection* connection) = 0;
};

// Passes every operation to an inner reader (not owned), except OpenDefault
// and OpenFirst, which open the inner reader fully.
class TFilterDataReader : public TDataReader {
public:
    explicit TFilterDataReader(TDataReader* inner) : FInner(inner) {}
    TDataReader* Inner() const { return FInner; }

    int GetRowIndex() const override { return FInner->GetRowIndex(); }
    std::string GetPositionText() const override { return FInner->GetPositionText(); }
    bool GetHasFieldNameRow() const override { return FInner->GetHasFieldNameRow(); }
    // "FilterDataReader class " + class name + CR LF + " " + inner description.
    std::string GetDescription() const override;
    void Open() override { FInner->Open(); }
    void Close() override { FInner->Close(); }
    void GotoIndex(int n) override { FInner->GotoIndex(n); }
    bool HasNext() const override { return FInner->HasNext(); }
    void Next() override { FInner->Next(); }
    std::string GetFieldName(int i) const override { return FInner->GetFieldName(i); }
    std::string GetValue(int i) const override { return FInner->GetValue(i); }
    std::string FilteredValue(int i) const override { return FInner->FilteredValue(i); }
    long long GetRecordCount() const override { return FInner->GetRecordCount(); }
    int GetFieldCount() const override { return FInner->GetFieldCount(); }
    std::string GetSourceText() const override { return FInner->GetSourceText(); }
    std::string GetBadFileName() const override { return FInner->GetBadFileName(); }

private:
    TDataReader* FInner;
};

// Column i is column Columns[i] of the inner reader.
class TPartColumnDataReader : public TFilterDataReader {
public:
    TPartColumnDataReader(TDataReader* inner, std::vector<int> columns)
        : TFilterDataReader(inner), FColumns(std::move(columns)) {}

    std::string GetFieldName(int i) const override { return Inner()->GetFieldName(Column(i)); }
    std::string GetValue(int i) const override { return Inner()->GetValue(Column(i)); }
    std::string FilteredValue(int i) const override { return Inner()->FilteredValue(Column(i)); }
    int GetFieldCount() const override { return static_cast<int>(FColumns.size()); }
    const std::vector<int>& Columns() const { return FColumns; }

private:
    int Column(int i) const;
    std::vector<int> FColumns;
};

// Keeps the one column reader of a source options object alive.
class TPartColumnDataReaderAdapter : public TObject {
public:
    // Frees the previous column reader and makes a new one.
    TDataReader* GetReader(TDataReader* inner, const std::vector<int>& columns);

private:
    std::unique_ptr<TPartColumnDataReader> FReader;
};

} // namespace velmora
