#pragma once
// What the program prints for --help and --version, and the check that a
// run's log file can be written and is none of the run's input files.
//
//   if (AnswerInfoArguments(args, std::cout)) return 0;
//   std::string why = LogFileProblem(args); // "" when the log file is fine
#include <ostream>
#include <string>
#include <vector>

namespace velmora {

// The arguments of the command line with an example.
std::string CommandLineUsage();
// Prints the usage for --help (-h, -?, /?) or the version for --version (-v)
// when the first argument asks for it; false otherwise.
bool AnswerInfoArguments(const std::vector<std::string>& args, std::ostream& out);
// Why the "logfile" of these arguments cannot serve: it names one of the
// run's input files (the database, the session, a workspace or a session it
// lists, an SQL file), a table, memo or index file of the DBF folder (one
// there or one that a name in the folder would become), or it cannot be
// written. Empty when it can (or when
// no log file is given). The file is created empty when it did not exist.
std::string LogFileProblem(const std::vector<std::string>& args);

} // namespace velmora
