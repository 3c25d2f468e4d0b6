#pragma once
// The bad-row file of an item: rows that failed to be set or written, as
// quoted CSV (UTF-8 with mark, CR LF). The file is created on the first bad
// row and deleted at the end when no row went into it.
#include "core/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDataReader;
class TRowView;
class TTxtWriter;

class TBadFileCreator : public TObject {
public:
    TBadFileCreator();
    ~TBadFileCreator() override;

    void Configure(TDataReader* reader);
    void StartCreate();
    // Copies a row as the reader gave it; failures are logged, never raised.
    void WriteRow(const TRowView& row);
    void EndCreate();

    const std::string& FileName() const { return FFileName; }
    // The line that tells which columns the file holds, in order, and the
    // destination fields they were to go into (when given).
    std::string ColumnsText(const std::vector<std::string>& destFields = {}) const;
    bool HasBadRows() const { return FHasBadRows; }
    bool Opened() const { return FOpened; }

private:
    void OpenFile();
    std::string FFileName;
    std::unique_ptr<TTxtWriter> FWriter;
    TDataReader* FReader = nullptr;
    int FColumnCount = 0;
    bool FOpened = false;
    bool FOpenFailed = false;
    bool FHasBadRows = false;
};

} // namespace velmora
