#pragma once
// What the verification of one item (verify=1) came to: the rows compared,
// the rows that differ and the first differences, for the log and the run
// report.
//
//   for (const std::string& line : result.Lines()) log(line);   // "Verified: 830 rows"
#include <string>
#include <vector>

namespace velmora {

struct TVerifyDifference {
    long long Row = 0;  // the source row, numbered as the run's row positions; 0: the table as a whole
    std::string Field;  // "" when the row as a whole is meant
    std::string Source; // the source value as read
    std::string Dest;   // the destination value as read back
    bool DestNull = false;
    std::string Note; // what is wrong when it is not a value ("not found in the destination")
};

struct TVerifyResult {
    enum TStatus { vsVerified, vsDifferences, vsFailed, vsSkipped };
    TStatus Status = vsVerified;
    long long Rows = 0;          // written rows compared
    long long DifferentRows = 0; // of them, rows that differ or are missing (and rows nobody wrote)
    std::vector<TVerifyDifference> Differences; // the first ones
    std::vector<std::string> Notes;             // rows left out of the comparison, and why
    std::string Message;                        // why the verification failed or was skipped

    // The verification found nothing wrong (or was skipped with the item).
    bool Passed() const { return Status == vsVerified || Status == vsSkipped; }
    // "Verified", "Differences", "Failed", "Skipped".
    std::string StatusText() const;
    // "Row 17, field NAME: source "Smith", destination "Smyth"".
    static std::string DifferenceLine(const TVerifyDifference& d);
    // The log lines: "Verified: n rows", or how many rows differ and the
    // first differences, or why there was no verification.
    std::vector<std::string> Lines() const;
};

} // namespace velmora
