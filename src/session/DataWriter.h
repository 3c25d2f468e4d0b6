#pragma once
// The row sink of a conversion item, as the destination options see it. The
// conversion engine provides the database writer (created by name through the
// destination side's convert object factory) and the SQL-script writer
// ("USqlWriter.TSqlWriter"); the destination options bind both to the
// destination table structure.
//
//   writer->BeforeWork();
//   for each row: writer->BeginRecord(); writer->SetValue(i, text)...; writer->Write();
//   writer->AfterWork();
#include "app/core/Object.h"

#include <string>
#include <vector>

namespace velmora {

class TDacConnection;
class TTableStruct;
class TDBTableStruct;

class TDataWriter : public TObject {
public:
    using TSampleRows = std::vector<std::vector<std::string>>;

    virtual std::vector<std::string> GetFieldNames() const = 0;
    virtual void BeforeWork() {}
    virtual void AfterWork() {}
    virtual void BeginRecord() {}
    virtual void SetValue(int /*i*/, const std::string& /*text*/) {}
    virtual void Write() {}
    virtual std::string GetDescText() const { return {}; }
    virtual bool NeedInitBySourceTableStruct() const { return true; }
    virtual void InitBySourceTableStruct(TTableStruct* /*tableStruct*/) {}
    virtual bool NeedReadSourceSample() const { return false; }
    virtual void ReadSourceSample(const TSampleRows& /*sampleRows*/) {}

    // Binding done by the factories and the destination options; nothing here.
    virtual void SetConnection(TDacConnection* /*connection*/) {}
    virtual void SetTableStruct(TDBTableStruct* /*tableStruct*/) {}
    // The file and its encoding, for writers into a file.
    virtual void SetOutputFile(const std::string& /*fileName*/, const std::string& /*encoding*/) {}

    // "DataWriter class " + class name + CR LF + " Desc: " + GetDescText.
    std::string GetDescription() const {
        return "DataWriter class " + ClassName() + "\r\n Desc: " + GetDescText();
    }
    int GetFieldCount() const { return static_cast<int>(GetFieldNames().size()); }
};

} // namespace velmora
