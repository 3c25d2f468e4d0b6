/*
 * Builds the help and version answers of the command line. Before a run starts, it checks that the
 * "logfile" argument names a writable file that is none of the run's inputs and none of the DBF
 * folder's table files. The usage text lists the DBF formats from kDBFFlavours joined by '|', with
 * the flavour reader hint indented under them. LogFileProblem gathers the named input files, plus
 * each line of a workspace file, and compares each with the log through SameFile. It then checks
 * the DBF folders from DBFFolders with IsTableFileOf, and last opens the log for appending as a
 * write test.
 */
#include "cmdline/CmdLineUsage.h"

#include "core/TextUtils.h"
#include "db/LogonOption.h"
#include "dbf/table/DBFFlavourCatalogue.h"
#include "platform/SystemInfo.h"
#include "platform/TextFile.h"
#include "session/MyIniFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Puts the indent before the first line and after every newline: "a\nb" with two spaces gives "
// a\n  b"; a trailing newline leaves a trailing indent.
std::string IndentLines(const std::string& text, const std::string& indent) {
    std::string out = indent;
    for (char c : text) {
        out += c;
        if (c == '\n') out += indent;
    }
    return out;
}

} // namespace

std::string CommandLineUsage() {
    std::string formats;
    for (const TDBFFlavourInfo& f : kDBFFlavours)
        formats += (formats.empty() ? "" : "|") + std::string(f.ShortName);
    return "Usage: velmora [name=value ...]\n"
           "Without arguments the main window opens. With arguments the program runs without a window,\n"
           "logs on to the Access source and the DBF destination, runs what is asked and ends with\n"
           "exit status 0 when all of it succeeded, 1 otherwise, 130 or 143 when SIGINT or SIGTERM\n"
           "stopped it (the rows written so far stay; a second signal ends at once).\n"
           "\n"
           "What to run (the first one given counts):\n"
           "  workspace=FILE        a text file listing session files, one per line\n"
           "  session=FILE          a saved session; its [SourceDB] and [TargetDB] sections log on\n"
           "  source_sql=FILE       an SQL file run on the Access source\n"
           "  dest_sql=FILE         an SQL file run on the DBF destination\n"
           "  sql=FILE              an SQL file run on the source\n"
           "  tables=LIST           convert these source tables or views (names split at commas;\n"
           "                        * and ? patterns match tables, * is every table), each into\n"
           "                        the DBF table of the same cleaned name, created when missing\n"
           "  query=SQL             convert the rows of this query into dest_table=TABLE\n"
           "  list=source|dest      print that side's tables and views: name, kind, rows,\n"
           "                        columns, separated by tabs\n"
           "One-line conversions (with tables= or query=):\n"
           "  dest_table=TABLE      the existing DBF table that query= fills\n"
           "  load=append|replace|update|upsert   how rows reach the tables (default append)\n"
           "  key=FIELD             the field that update and upsert find each row by\n"
           "  skip=N  take=N        skip N rows, then convert at most N rows (either one)\n"
           "  errors=N              rows that may fail before an item stops (0: no limit)\n"
           "  save_session=FILE     also save the session (.ula for tables=, .ulq for query=)\n"
           "Logon (instead of the session's sections):\n"
           "  access_database=FILE  the .mdb or .accdb file (also database=)\n"
           "  access_username=NAME  access_password=TEXT  access_unicode=True|False\n"
           "  dbf_database=FOLDER   the folder of the DBF tables\n"
           "  dbf_format=" +
           formats + "\n" + IndentLines(std::string(kDBFFlavourReaderHint), "                        ") +
           "\n"
           "  dbf_username=NAME  dbf_password=TEXT  dbf_unicode=True|False\n"
           "  dbf_codepage=CP       code page of DBF text: 1252, 1251, cp866, UTF-8, ...; it\n"
           "                        wins over [TargetDB] CodePage of a session (default:\n"
           "                        VELMORA_DBF_CODEPAGE, then config.ini [DBF] CodePage, 1252)\n"
           "Log and report:\n"
           "  logfile=FILE          where the run writes what it did and why it failed;\n"
           "                        without it, failures are written to standard error\n"
           "  report=FILE.json      at the end of any run, a JSON document for scripts: status,\n"
           "                        exit code, and per item its rows, warnings and bad-row file\n"
           "  verify=1              after each item, read the rows it wrote back from the DBF\n"
           "                        table and compare them with the source rows as converted;\n"
           "                        the log and report say \"Verified: n rows\" or list the first\n"
           "                        differences, and a difference makes the exit status 1\n"
           "\n"
           "Examples:\n"
           "  velmora access_database=nwind.mdb dbf_database=out dbf_format=VisualFoxPro \\\n"
           "          dest_sql=create.sql logfile=run.log\n"
           "  velmora access_database=nwind.mdb dbf_database=out dbf_format=dBaseIV \\\n"
           "          \"tables=Orders,Order Details\" load=replace logfile=run.log\n"
           "\n"
           "  --help     this text\n"
           "  --version  the program's version\n";
}

bool AnswerInfoArguments(const std::vector<std::string>& args, std::ostream& out) {
    if (args.empty()) return false;
    // Only the first argument is looked at; "session=x --help" runs the session instead of
    // printing the usage.
    const std::string& a = args[0];
    if (a == "--help" || a == "-h" || a == "-?" || a == "/?" || a == "help") {
        out << CommandLineUsage();
        return true;
    }
    if (a == "--version" || a == "-v" || a == "-V") {
        out << "velmora " << ProgramVersionString() << "\n";
        return true;
    }
    return false;
}

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // An empty name, such as an argument that was not given, never matches.
    if (a.empty() || b.empty()) return false;
    // Files that exist are compared by identity, so a link or another path to the same file counts
    // as the same.
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    // When one of them does not exist yet, the names are compared after making them absolute and
    // resolving what exists of them: "out/../run.log" and "run.log" match.
    return fs::weakly_canonical(fs::absolute(a, ec), ec) == fs::weakly_canonical(fs::absolute(b, ec), ec);
}

// The folder the run writes its DBF tables into: "dbf_database", or the
// "Database" of the session's [TargetDB] section (the logon takes one of
// them; both are looked at, so neither can be missed).
std::vector<std::string> DBFFolders(const std::vector<std::string>& args) {
    std::vector<std::string> folders;
    std::string given = ParamValue(args, "dbf_database");
    if (!given.empty()) folders.push_back(given);
    const std::string session = ParamValue(args, "session");
    std::error_code ec;
    // Only a session that is a regular file is read; a missing one adds no folder.
    if (!session.empty() && fs::is_regular_file(session, ec)) {
        try {
            std::string target = Trim(TMyIniFile(session).ReadString("TargetDB", "Database", ""));
            if (!target.empty()) folders.push_back(target);
        } catch (const std::exception&) {
            // An unreadable session is reported when the run gets to it.
        }
    }
    return folders;
}

// The files a DBF folder's tables are made of: tables, memo files, index
// files and the code-page files read with them.
bool IsTableFileName(const fs::path& file) {
    // Extensions compare case-insensitively, so "orders.dbf" counts like "ORDERS.DBF".
    const std::string ext = UpperCase(file.extension().string());
    for (const char* e : {".DBF", ".DBT", ".FPT", ".SMT", ".MDX", ".CDX", ".CPG"})
        if (ext == e) return true;
    return false;
}

// Whether the log file is (or would become) one of the folder's table files.
bool IsTableFileOf(const std::string& log, const std::string& folder) {
    std::error_code ec;
    // A missing folder or a plain file has no table files to collide with.
    if (!fs::is_directory(folder, ec)) return false;
    fs::path path = fs::absolute(log, ec);
    // Catches a log that does not exist yet: a table-file name whose parent is the DBF folder,
    // e.g. "out/run.dbf" when the folder is "out".
    if (IsTableFileName(path) && fs::equivalent(path.parent_path(), folder, ec)) return true;
    // A link or another name for one of them.
    if (!fs::exists(log, ec)) return false;
    // Every table file of the folder is compared by identity, so a hard or symbolic link elsewhere
    // to one of them is found.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (IsTableFileName(entry.path()) && SameFile(log, entry.path().string())) return true;
    return false;
}

} // namespace

std::string LogFileProblem(const std::vector<std::string>& args) {
    const std::string log = ParamValue(args, "logfile");
    // Without a log file there is nothing to check.
    if (log.empty()) return {};
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const char* name :
         {"access_database", "database", "session", "workspace", "source_sql", "dest_sql", "sql"})
        inputs.emplace_back(name, ParamValue(args, name));
    std::error_code ec;
    const std::string workspace = ParamValue(args, "workspace");
    if (!workspace.empty() && fs::is_regular_file(workspace, ec)) {
        try {
            std::string text = ReadTextFileUtf8(workspace);
            std::vector<std::string> lines;
            SplitText(text, '\n', lines);
            for (auto& line : lines) {
                // Lines lose a trailing carriage return, so workspaces saved with CRLF endings
                // still compare by name.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                inputs.emplace_back("a session of the workspace", line);
            }
        } catch (const std::exception&) {
            // An unreadable workspace is reported when the run gets to it.
        }
    }
    // Inputs are checked before the DBF folders, so a log that is both is reported as an input.
    for (const auto& [name, file] : inputs)
        if (SameFile(log, file))
            return "The log file \"" + log + "\" is an input of this run (" + name +
                   "); nothing was run: choose another log file.";
    // Each candidate folder, from the argument and from the session's target, is checked,
    // whichever one the logon ends up using.
    for (const std::string& folder : DBFFolders(args))
        if (IsTableFileOf(log, folder))
            return "The log file \"" + log + "\" is a table, memo or index file of the DBF folder \"" +
                   folder + "\"; nothing was run: choose another log file.";
    // A directory gets its own message rather than the open's error text.
    if (fs::is_directory(log, ec))
        return "Cannot write the log file \"" + log + "\": it is a directory; nothing was run.";
    // O_CREAT leaves a new empty file behind when the log did not exist; without O_TRUNC an
    // existing log keeps its lines.
    int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // Writing nothing still fails on files that take no writes (/proc, /sys).
    if (fd < 0 || ::write(fd, "", 0) < 0) {
        // errno is saved before close, which may change it.
        int err = errno;
        if (fd >= 0) ::close(fd);
        return "Cannot write the log file \"" + log + "\": " + std::strerror(err) + "; nothing was run.";
    }
    ::close(fd);
    // Empty: the log can be written and collides with nothing.
    return {};
}

} // namespace velmora
