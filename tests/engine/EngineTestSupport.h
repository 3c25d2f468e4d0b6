#pragma once
// Shared pieces of the engine tests: a DBF folder on the gateway, an
// in-memory reader, and a memory log.
#include "core/Log.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "engine/DataReader.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora::test {

using TRows = std::vector<std::vector<std::string>>;

// A DBF folder opened through the "DBF" provider.
struct TDbfFolder {
    // codePage: the connection's option "CodePage" ("" for the process setting).
    explicit TDbfFolder(const std::string& format = "dBaseVII", const std::string& codePage = "");
    std::int64_t Exec(const std::string& sql) { return Connection.ExecSQL(sql); }
    // Every value as text, null as "<null>".
    TRows Rows(const std::string& sql);
    std::string Folder;
    TDacConnection Connection;
};

// Rows held in memory; a cell "<read error>" raises when read.
class TMemoryReader : public TDataReader {
public:
    TMemoryReader(std::vector<std::string> names, TRows rows, long long declaredCount = -2)
        : FNames(std::move(names)), FRows(std::move(rows)),
          FCount(declaredCount == -2 ? static_cast<long long>(FRows.size()) : declaredCount) {}
    void Open() override {
        RowIndex = 1;
        ++OpenCount;
    }
    void Close() override { ++CloseCount; }
    void GotoIndex(int n) override {
        while (RowIndex < n && HasNext())
            Next();
    }
    bool HasNext() const override { return RowIndex >= 1 && static_cast<size_t>(RowIndex) <= FRows.size(); }
    void Next() override { ++RowIndex; }
    std::string GetFieldName(int i) const override { return FNames.at(static_cast<size_t>(i)); }
    std::string GetValue(int i) const override;
    // Known once the reader has been opened, as with a database reader.
    long long GetRecordCount() const override { return OpenCount ? FCount : 0; }
    int GetFieldCount() const override { return static_cast<int>(FNames.size()); }
    std::string GetSourceText() const override { return "From Table: " + TableName; }
    std::string GetBadFileName() const override { return BadFileName; }

    std::string TableName = "memory";
    std::string BadFileName;
    int OpenCount = 0, CloseCount = 0;

private:
    std::vector<std::string> FNames;
    TRows FRows;
    long long FCount;
};

// Collects the "Global" logger's lines while it lives.
class TLogCapture {
public:
    TLogCapture() { TLog::Global().AddAppender(&FAppender); }
    ~TLogCapture() { TLog::Global().RemoveAppender(&FAppender); }
    std::string Text() const { return FAppender.GetText(); }

private:
    TMemoryLogAppender FAppender;
};

template <class F> std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace velmora::test
