#pragma once
// The run report of "report=FILE.json": one JSON document a script reads
// after any command-line run, with the overall status and exit code and,
// per converted item, its source, destination, kind, load type, status,
// row counts, warnings with their counts, elapsed time and bad-row file.
// Written atomically (a temporary file renamed over the name).
//
//   TRunReport report;
//   TRunReport::SetActive(&report);               // session runs add their items
//   report.AddError("Can not logon Source DB, ...");
//   report.Write("run.json", 1);
#include "engine/SessionExecutor.h"

#include <string>
#include <vector>

namespace velmora {

class TRunReport {
public:
    TRunReport();
    // The report that session runs add their items to; none by default.
    static TRunReport* Active();
    static void SetActive(TRunReport* report);

    // The items of one session run; kind and load type come from its file.
    void AddSession(const std::string& sessionFile, const std::vector<TItemResult>& items);
    void AddError(const std::string& line);
    // Raises when the file cannot be written; the previous file stays then.
    void Write(const std::string& fileName, int exitCode) const;
    // The document as text (what Write puts in the file).
    std::string Text(int exitCode) const;

private:
    struct TItem {
        TItemResult Result;
        std::string Session, Kind, LoadType;
    };
    std::vector<TItem> FItems;
    std::vector<std::string> FErrors;
    double FStartTick;
    std::string FStarted;
};

} // namespace velmora
