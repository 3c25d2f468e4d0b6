#pragma once
// Row sinks of a conversion item. The converter calls BeforeWork once, then
// per row BeginRecord, SetValue(i, text) for every column and Write, and
// AfterWork once at the end.
#include "core/Object.h"
#include "engine/SourceNumber.h"
#include "engine/WriteVerifier.h"
#include "platform/Exception.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TDacConnection;
class TTableStruct;
class TDBTableStruct;

// A failure after which no later row can be written either (the destination's
// file system is full): the row converter ends the item instead of counting
// the rows that follow as failed one by one.
class EDestinationFailed : public Exception {
public:
    using Exception::Exception;
};

class TDataWriter : public TObject {
public:
    using TSampleRows = std::vector<std::vector<std::string>>;

    virtual std::vector<std::string> GetFieldNames() const = 0;
    virtual void BeforeWork() {}
    virtual void AfterWork() {}
    virtual void BeginRecord() {}
    virtual void SetValue(int i, const std::string& text) {
        (void)i;
        (void)text;
    }
    // SetValue with the value as the reader handed it over: its text and,
    // when it is a plain number, that number. Here the text goes to SetValue.
    virtual void SetSourceValue(int i, std::string_view text, const TSourceNumber& number) {
        (void)number;
        SetValue(i, std::string(text));
    }
    virtual void Write() {}
    // Whether BeforeWork removes the rows the destination holds (load type
    // Replace).
    virtual bool ReplacesRows() const { return false; }
    // Called after AfterWork when the item read its source to the end (no
    // Stop, no error limit): a destination whose rows were replaced gives
    // up what the old rows left behind. Nothing here.
    virtual void Compact() {}
    virtual std::string GetDescText() const { return {}; }
    // Lines on values the destination altered during the last run (cut
    // texts, dropped times of day), one per column, counted; emptied by the call.
    virtual std::vector<std::string> TakeWarnings() { return {}; }
    // Rows the destination keeps since BeforeWork (committed), -1 when the
    // writer cannot tell.
    virtual long long KeptRows() const { return -1; }
    // Reads the rows of a run back and compares them (verify=1); null when
    // the destination cannot be read back.
    virtual std::unique_ptr<TWriteVerifier> NewVerifier() { return nullptr; }
    virtual bool NeedInitBySourceTableStruct() const { return true; }
    virtual void InitBySourceTableStruct(TTableStruct* tableStruct) { (void)tableStruct; }
    virtual bool NeedReadSourceSample() const { return false; }
    virtual void ReadSourceSample(const TSampleRows& sampleRows) { (void)sampleRows; }

    // Binding done by the factories and the destination options.
    virtual void SetConnection(TDacConnection* connection) { (void)connection; }
    virtual void SetTableStruct(TDBTableStruct* tableStruct) { (void)tableStruct; }
    virtual void SetOutputFile(const std::string& fileName, const std::string& encoding) {
        (void)fileName;
        (void)encoding;
    }

    std::string GetDescription() const {
        return "DataWriter class " + ClassName() + "\r\n Desc: " + GetDescText();
    }
    int GetFieldCount() const { return static_cast<int>(GetFieldNames().size()); }
};

} // namespace velmora
