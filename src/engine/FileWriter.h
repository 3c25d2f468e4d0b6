#pragma once
// Writers into flat files: the delimited text writer (bad-row files) and the
// SQL-script writer (statements instead of database writes).
//
//   TTxtWriter w; w.FileNameTemplate = "out_#yyyy#.csv"; w.FieldNames = {...};
//   w.BeforeWork(); w.BeginRecord(); w.SetValue(0, "a"); w.Write(); w.AfterWork();
//
// An existing file of the same name is kept as name + ".bak". Lines end in
// CR LF. Encodings: "ANSI" and "UTF-8" (no mark), "UTF-8 + BOM", "Unicode"
// (UTF-16LE with mark), "Unicode Big Endian" (UTF-16BE with mark); any other
// name writes UTF-16LE without mark.
#include "engine/DataWriter.h"
#include "engine/SqlCreator.h"
#include "engine/WriteTable.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// The template with "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" (any
// case) replaced by the parts of `when`.
std::string ExpandFileNameTemplate(const std::string& tmpl, const std::tm& when);

class TFileWriter : public TDataWriter {
public:
    std::vector<std::string> GetFieldNames() const override { return FieldNames; }
    // The file's name once it is worked out (BeforeWork), the template before.
    std::string GetDescText() const override {
        return "To File: " + (FileName.empty() ? FileNameTemplate : FileName);
    }
    void InitFromTable(const TWriteTable& table);

    std::string TableName;
    std::vector<std::string> FieldNames;
    std::vector<TFieldType> FieldTypes;
    std::string Encoding = "UTF-8 + BOM";
    std::string FileNameTemplate;
    std::string FileName;
};

class TFlatFileWriter : public TFileWriter {
public:
    ~TFlatFileWriter() override;
    void AfterWork() override;

protected:
    // Expands the template, keeps an existing file as ".bak", creates the
    // file and writes the encoding's mark.
    void OpenFile();
    // Writes UTF-8 text in the file's encoding; raises on a write failure
    // (a full disk included).
    void WriteText(const std::string& text);

private:
    std::FILE* FFile = nullptr;
};

class TTxtWriter : public TFlatFileWriter {
public:
    void BeforeWork() override;
    void BeginRecord() override { FLine.clear(); }
    void SetValue(int i, const std::string& text) override;
    void Write() override;

    std::string Delimiter = ",";
    char QuoteChar = '"';
    bool WriteHeader = false;
    bool QuoteAll = true;
    bool TrailingDelimiter = false;
    bool StripLineBreaks = true;

private:
    void AppendField(int i, const std::string& text, bool numeric);
    std::string FLine;
};

class TSqlWriter : public TFlatFileWriter {
public:
    TSqlWriter();
    ~TSqlWriter() override;
    // The destination table (not owned) the statements are written for.
    void SetTable(const TWriteTable* table);
    std::vector<std::string> GetFieldNames() const override;
    bool NeedInitBySourceTableStruct() const override { return false; }

    void BeforeWork() override;
    void BeginRecord() override { FCurrent = FTemplate; }
    void SetValue(int i, const std::string& text) override {
        FSqlCreator->SubstituteValue(FCurrent, i, text);
    }
    void Write() override { WriteText(FCurrent); }

private:
    const TWriteTable* FTable = nullptr;
    std::unique_ptr<TSqlCreator> FSqlCreator;
    std::string FTemplate, FCurrent;
};

} // namespace velmora
