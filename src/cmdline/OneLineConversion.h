#pragma once
// A conversion asked for in one command line, without a session file:
// "tables=" (every named source table into the table of the same cleaned
// name, created when missing) or "query=" with "dest_table=". The arguments
// become an ordinary session (.ula or .ulq) that the command line then runs.
//
//   if (OneLineConversionAsked(params)) {
//       TOneLineSession s = BuildOneLineSession(params, sourceDict, destDict);
//       WriteTextFileUtf8(dir + "/run" + s.Extension, s.Text);
//   }
#include "db/LogonOption.h"

#include <string>
#include <vector>

namespace velmora {

class TDBDictionary;

struct TOneLineSession {
    std::string Text;      // the session file's lines, CR LF
    std::string Extension; // ".ula" or ".ulq"
};

// True when "tables" or "query" has a value.
bool OneLineConversionAsked(const TParamList& params);
// The session of the arguments; raises with a message for the user when an
// argument is wrong or names nothing the source holds.
TOneLineSession BuildOneLineSession(const TParamList& params, TDBDictionary& source, TDBDictionary& dest);
// The source tables that a "tables" value selects, in the source's order:
// names (of tables or views) and shell-style patterns ("*", "Order*", of
// tables only) split at commas, case ignored. Raises naming a table that is
// not there, or a pattern that matches none.
std::vector<std::string> SelectSourceTables(const std::string& value, const std::vector<std::string>& tables,
                                            const std::vector<std::string>& views);

} // namespace velmora
