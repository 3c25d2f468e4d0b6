#pragma once
// Row sources of a conversion item. A reader opens its source, reports column
// names and a row count, and hands out the current row one text value at a
// time; wrappers narrow the columns (TPartColumnDataReader) or the rows
// (TPartRowDataReader) of an inner reader they do not own.
//
//   reader.Open(); reader.GotoIndex(1);
//   while (reader.HasNext()) { for (i...) use(reader.FilteredValue(i)); reader.Next(); }
//   reader.Close();
#include "core/Object.h"
#include "engine/SourceNumber.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDataReader : public TObject {
public:
    virtual int GetRowIndex() const { return RowIndex; }
    // " Row " + row index (the leading blank is part of the log texts).
    virtual std::string GetPositionText() const { return " Row " + std::to_string(GetRowIndex()); }
    virtual bool GetHasFieldNameRow() const { return HasFieldNameRow; }
    virtual std::string GetDescription() const;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void OpenDefault() { Open(); }
    virtual void OpenFirst(int n) {
        (void)n;
        Open();
    }
    virtual void GotoIndex(int n) = 0;
    virtual bool HasNext() const = 0;
    virtual void Next() = 0;
    virtual std::string GetFieldName(int i) const = 0;
    virtual std::string GetValue(int i) const = 0;
    // The value handed to the writer; here GetValue.
    virtual std::string FilteredValue(int i) const { return GetValue(i); }
    // FilteredValue appended to `out`: a reader that can, spares the copy.
    virtual void AppendFilteredValue(int i, std::string& out) const { out += FilteredValue(i); }
    // AppendFilteredValue, and the number behind the text when the value is
    // a plain number (an integer or a double); snNone here.
    virtual void ReadValue(int i, std::string& out, TSourceNumber& number) const {
        number = {};
        AppendFilteredValue(i, out);
    }
    // Asks a read running on another thread to end soon (it then fails);
    // safe to call from any thread. Nothing here.
    virtual void Interrupt() {}
    // Total rows; -1 when unknown. A hint for progress only.
    virtual long long GetRecordCount() const = 0;
    virtual int GetFieldCount() const = 0;
    virtual std::string GetSourceText() const = 0;
    virtual std::string GetBadFileName() const = 0;

    bool HasFieldNameRow = false;
    int RowIndex = 0;
};

// Passes everything to an inner reader (not owned).
class TFilterDataReader : public TDataReader {
public:
    explicit TFilterDataReader(TDataReader* inner = nullptr) : FInner(inner) {}
    void SetInner(TDataReader* inner) { FInner = inner; }
    TDataReader* Inner() const { return FInner; }

    int GetRowIndex() const override { return FInner->GetRowIndex(); }
    std::string GetPositionText() const override { return " Row " + std::to_string(GetRowIndex()); }
    bool GetHasFieldNameRow() const override { return FInner->GetHasFieldNameRow(); }
    std::string GetDescription() const override;
    void Open() override { FInner->Open(); }
    void Close() override { FInner->Close(); }
    void GotoIndex(int n) override { FInner->GotoIndex(n); }
    bool HasNext() const override { return FInner->HasNext(); }
    void Next() override { FInner->Next(); }
    std::string GetFieldName(int i) const override { return FInner->GetFieldName(i); }
    std::string GetValue(int i) const override { return FInner->GetValue(i); }
    std::string FilteredValue(int i) const override { return FInner->FilteredValue(i); }
    void AppendFilteredValue(int i, std::string& out) const override { FInner->AppendFilteredValue(i, out); }
    void ReadValue(int i, std::string& out, TSourceNumber& number) const override {
        FInner->ReadValue(i, out, number);
    }
    void Interrupt() override { FInner->Interrupt(); }
    long long GetRecordCount() const override { return FInner->GetRecordCount(); }
    int GetFieldCount() const override { return FInner->GetFieldCount(); }
    std::string GetSourceText() const override { return FInner->GetSourceText(); }
    std::string GetBadFileName() const override { return FInner->GetBadFileName(); }

protected:
    TDataReader* FInner;
};

// Column i is column Columns[i] of the inner reader (0-based positions).
class TPartColumnDataReader : public TFilterDataReader {
public:
    TPartColumnDataReader(TDataReader* inner, std::vector<int> columns)
        : TFilterDataReader(inner), FColumns(std::move(columns)) {}
    // Positions given as texts holding integers, as the options keep them.
    static std::vector<int> ParseColumns(const std::vector<std::string>& texts);

    std::string GetFieldName(int i) const override { return FInner->GetFieldName(Map(i)); }
    std::string GetValue(int i) const override { return FInner->GetValue(Map(i)); }
    std::string FilteredValue(int i) const override { return FInner->FilteredValue(Map(i)); }
    void AppendFilteredValue(int i, std::string& out) const override {
        FInner->AppendFilteredValue(Map(i), out);
    }
    void ReadValue(int i, std::string& out, TSourceNumber& number) const override {
        FInner->ReadValue(Map(i), out, number);
    }
    int GetFieldCount() const override { return static_cast<int>(FColumns.size()); }
    const std::vector<int>& Columns() const { return FColumns; }

private:
    int Map(int i) const;
    std::vector<int> FColumns;
};

// Owns at most one column reader: asking for a new one frees the old one.
class TPartColumnDataReaderAdapter : public TObject {
public:
    TDataReader* GetReader(TDataReader* inner, const std::vector<int>& columns) {
        FReader = std::make_unique<TPartColumnDataReader>(inner, columns);
        return FReader.get();
    }

private:
    std::unique_ptr<TPartColumnDataReader> FReader;
};

// A row window: the inner rows StartRow (1-based) onwards, at most MaxRows of
// them. The window ends by counting the rows it delivered, so it works over a
// source whose count is unknown or wrong.
class TPartRowDataReader : public TFilterDataReader {
public:
    // The start row may lie past the last row the inner reader counts (an
    // int): the window then holds no row.
    TPartRowDataReader(TDataReader* inner, long long startRow, long long maxRows)
        : TFilterDataReader(inner), FStartRow(std::clamp<long long>(startRow, 1, INT_MAX + 1LL)),
          FMaxRows(maxRows) {}

    long long StartRow() const { return FStartRow; }
    long long MaxRows() const { return FMaxRows; }
    // Inner count + 1 - StartRow, capped at MaxRows, never below 0; -1 when
    // the inner count is unknown.
    long long GetRecordCount() const override;
    void GotoIndex(int n) override {
        FInner->GotoIndex(static_cast<int>(std::min<long long>(n + FStartRow - 1, INT_MAX)));
    }
    int GetRowIndex() const override {
        return static_cast<int>(std::max<long long>(FInner->GetRowIndex() - FStartRow + 1, INT_MIN));
    }
    bool HasNext() const override {
        return FInner->HasNext() && GetRowIndex() >= 1 && (FMaxRows < 0 || GetRowIndex() <= FMaxRows);
    }

private:
    long long FStartRow;
    long long FMaxRows; // below 0: no limit
};

} // namespace velmora
