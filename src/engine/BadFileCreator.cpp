/*
 * Collects rows that failed into a quoted CSV file through a TTxtWriter, creating the file only
 * when the first bad row arrives. Configure takes the file name and column names from the reader,
 * and StartCreate resets the state. WriteRow opens the file on first use and appends, and
 * EndCreate closes the file and removes it when no row was written. Errors while opening, writing
 * or closing are logged, not thrown, and a failed open stops further attempts until StartCreate.
 */
#include "engine/BadFileCreator.h"

#include "core/Environment.h"
#include "core/Log.h"
#include "engine/DataReader.h"
#include "engine/FileWriter.h"
#include "engine/RowPipeline.h"

#include <cstdio>
#include <filesystem>

namespace velmora {

namespace {

// Whether the file can be written without changing an existing one: opening
// for append changes nothing.
bool CanWrite(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Writability is tested by opening for append, which creates a missing file; a file created
    // only by this test is removed again.
    bool existed = fs::exists(file, ec);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) return false;
    std::fclose(f);
    if (!existed) fs::remove(file, ec);
    return true;
}

} // namespace

TBadFileCreator::TBadFileCreator() : FWriter(std::make_unique<TTxtWriter>()) {}
TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::Configure(TDataReader* reader) {
    FReader = reader;
    FFileName = reader->GetBadFileName();
    // A fresh writer on each Configure drops settings left by an earlier run.
    FWriter = std::make_unique<TTxtWriter>();
    FWriter->Encoding = "UTF-8 + BOM";
    FWriter->Delimiter = ",";
    FWriter->QuoteChar = '"';
    FWriter->WriteHeader = reader->GetHasFieldNameRow();
    FColumnCount = reader->GetFieldCount();
    FWriter->FieldNames.clear();
    for (int i = 0; i < FColumnCount; ++i)
        FWriter->FieldNames.push_back(reader->GetFieldName(i));
}

std::string TBadFileCreator::ColumnsText(const std::vector<std::string>& destFields) const {
    auto join = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    std::string text = "The bad-row file \"" + FFileName + "\" holds the columns " +
                       join(FWriter->FieldNames) + ", in this order" +
                       (FWriter->WriteHeader ? " (under a header line)" : " (no header line)");
    if (!destFields.empty()) text += ", for the destination fields " + join(destFields);
    return text + ".";
}

void TBadFileCreator::StartCreate() {
    FHasBadRows = false;
    FOpened = false;
    FOpenFailed = false;
}

void TBadFileCreator::OpenFile() {
    FHasBadRows = false;
    // An unwritable target keeps its file name but moves under a Velmora folder in the user's
    // documents folder.
    if (!CanWrite(FFileName)) {
        std::string folder = GetMyDocumentsFolder();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        folder += "Velmora/";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        FFileName = folder + std::filesystem::path(FFileName).filename().string();
    }
    FWriter->FileNameTemplate.clear();
    FWriter->FileName = FFileName;
    FWriter->BeforeWork();
    // The name is read back after BeforeWork so that EndCreate's removal and ColumnsText use the
    // name the writer settled on.
    FFileName = FWriter->FileName;
    FOpened = true;
}

void TBadFileCreator::WriteRow(const TRowView& row) {
    if (!FReader || FOpenFailed) return;
    if (!FOpened) {
        try {
            OpenFile();
        } catch (const std::exception& e) {
            // Setting this flag makes later rows skip opening instead of retrying and logging once
            // per row.
            FOpenFailed = true;
            TLog::Global().Error("Create bad file error: " + std::string(e.what()));
            return;
        }
    }
    try {
        FWriter->BeginRecord();
        for (int i = 0; i < FColumnCount; ++i)
            FWriter->SetValue(i, std::string(i < row.Count() ? row.Value(i) : std::string_view()));
        FWriter->Write();
        FHasBadRows = true;
    } catch (const std::exception& e) {
        TLog::Global().Error("Write bad file error: " + std::string(e.what()));
    }
}

void TBadFileCreator::EndCreate() {
    if (!FOpened) return;
    FOpened = false;
    try {
        FWriter->AfterWork();
    } catch (const std::exception& e) {
        TLog::Global().Error("Close bad file error: " + std::string(e.what()));
    }
    // A file that was opened but never got a written row is removed, for example when every write
    // failed.
    if (!FHasBadRows) {
        std::error_code ec;
        std::filesystem::remove(FFileName, ec);
    }
}

} // namespace velmora
