/*
 * Turns a verification result into log text. StatusText names the status, DifferenceLine writes
 * one difference, and Lines gives the status line, then one line per listed difference, then one
 * line per note.
 */
#include "engine/VerifyResult.h"

#include <cctype>

namespace velmora {

namespace {

// Adds no escaping, so a value that holds a double quote shows it as it is.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

std::string TVerifyResult::StatusText() const {
    switch (Status) {
    case vsVerified:
        return "Verified";
    case vsDifferences:
        return "Differences";
    case vsFailed:
        return "Failed";
    case vsSkipped:
        return "Skipped";
    }
    // Reached only for a Status outside the four named ones, and then gives the empty text.
    return {};
}

std::string TVerifyResult::DifferenceLine(const TVerifyDifference& d) {
    // Row 0 means the table as a whole, so only the note is shown, with its first letter raised:
    // "The destination holds 2 rows more than the run wrote".
    if (d.Row == 0) {
        std::string line = d.Note;
        if (!line.empty()) line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        return line;
    }
    std::string line = "Row " + std::to_string(d.Row);
    // A note takes the place of the value pair, and the field, when set, follows with its source
    // value: Row 5: not found in the destination (ID "42").
    if (!d.Note.empty()) {
        line += ": " + d.Note;
        if (!d.Field.empty()) line += " (" + d.Field + " " + Quoted(d.Source) + ")";
        return line;
    }
    return line + ", field " + d.Field + ": source " + Quoted(d.Source) + ", destination " +
           (d.DestNull ? std::string("null") : Quoted(d.Dest));
}

std::vector<std::string> TVerifyResult::Lines() const {
    std::vector<std::string> lines;
    switch (Status) {
    case vsVerified:
        lines.push_back("Verified: " + std::to_string(Rows) + (Rows == 1 ? " row" : " rows"));
        break;
    case vsSkipped:
        lines.push_back("Not verified: " + Message);
        break;
    case vsFailed:
        lines.push_back("Verification failed: " + Message);
        break;
    case vsDifferences:
        lines.push_back("Verification: " + std::to_string(DifferentRows) + " of " + std::to_string(Rows) +
                        (Rows == 1 ? " row differs" : " rows differ") +
                        (Differences.empty() ? "" : "; the first differences:"));
        for (const TVerifyDifference& d : Differences)
            lines.push_back(DifferenceLine(d));
        break;
    }
    for (const std::string& note : Notes)
        lines.push_back("Verification: " + note);
    return lines;
}

} // namespace velmora
