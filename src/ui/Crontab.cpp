/*
 * Reads and writes the crontab as a list of text lines and treats the lines that end in the marker
 * comment as tasks. TCronTask::Line writes a task and TCronTask::Parse reads it back. TCrontab
 * keeps every line, but Tasks, ReplaceTask and RemoveTask count only the lines Parse accepts, so a
 * task index follows the order of Tasks(). Load and Save go through a plain file when a file name
 * was given, and through the crontab command otherwise.
 */
#include "ui/Crontab.h"

#include "platform/Exception.h"
#include "ui/CronSchedule.h"

#include <QProcess>

#include <fstream>
#include <sstream>

namespace velmora {

namespace {

// Single quotes for the shell; a quote inside becomes '\''.
std::string ShellQuote(const std::string& s) {
    // Example: a'b becomes 'a'\''b' — the quote is closed, an escaped quote follows, and the quote
    // is reopened.
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // getline drops each newline, and text that ends in "\n" gives no trailing empty line, so Load
    // followed by Save keeps the same line count.
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace

std::string TCronTask::Check() const {
    const std::pair<const char*, const std::string*> fields[] = {
        {"Minute", &Minute}, {"Hour", &Hour}, {"Day", &Day}, {"Month", &Month}, {"Weekday", &Weekday}};
    // Empty fields are reported before parsing, so the message names the missing field instead of
    // giving a parse reason.
    for (const auto& [name, value] : fields)
        if (value->empty()) return std::string("Please input the ") + name + " field.";
    TCronSchedule schedule;
    if (std::string why = schedule.Parse(Minute, Hour, Day, Month, Weekday); !why.empty()) return why;
    if (Script.empty()) return "Please choose the batch file.";
    // cron turns '%' in a command into a newline, and a line break would split the crontab line,
    // so neither may appear in the script name.
    if (Script.find('\n') != std::string::npos || Script.find('%') != std::string::npos)
        return "The batch file name can not hold a line break or \"%\".";
    return {};
}

std::string TCronTask::Line() const {
    // Example: 30 2 * * 1-5 /bin/sh '/home/me/orders.sh' # velmora-task
    return Minute + " " + Hour + " " + Day + " " + Month + " " + Weekday + " /bin/sh " + ShellQuote(Script) +
           " " + TCrontab::Marker;
}

bool TCronTask::Parse(const std::string& line, TCronTask& task) {
    const std::string marker = std::string(" ") + TCrontab::Marker;
    if (line.size() < marker.size() || line.compare(line.size() - marker.size(), marker.size(), marker) != 0)
        return false;
    std::string body = line.substr(0, line.size() - marker.size());
    std::istringstream in(body);
    TCronTask t;
    std::string sh;
    // Extraction splits at whitespace, so a field with an embedded space shifts every later field
    // and fails the "/bin/sh" test.
    if (!(in >> t.Minute >> t.Hour >> t.Day >> t.Month >> t.Weekday >> sh) || sh != "/bin/sh") return false;
    std::string rest;
    std::getline(in, rest);
    size_t start = rest.find('\'');
    if (start == std::string::npos) return false;
    // Undo ShellQuote.
    std::string script;
    bool quoted = false;
    // Undoes ShellQuote: a quote toggles the quoted state, a backslash outside quotes takes the
    // next character literally, quoted characters are kept, and an unquoted space ends the script.
    // Example: 'a'\''b' gives a'b.
    for (size_t i = start; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && c == '\\' && i + 1 < rest.size())
            script += rest[++i];
        else if (quoted)
            script += c;
        else if (c == ' ')
            break;
    }
    t.Script = script;
    task = t;
    return true;
}

TCrontab::TCrontab() = default;

TCrontab::TCrontab(std::string fileName) : FFileName(std::move(fileName)) {}

void TCrontab::Load() {
    FLines.clear();
    if (!FFileName.empty()) {
        std::ifstream in(FFileName, std::ios::binary);
        if (!in) return; // no file yet: an empty crontab
        std::stringstream ss;
        ss << in.rdbuf();
        FLines = SplitLines(ss.str());
        return;
    }
    QProcess p;
    p.start("crontab", {"-l"});
    // waitForFinished also returns false when the command cannot start; the wait is capped at
    // 10000 ms.
    if (!p.waitForFinished(10000)) throw Exception("Can not run crontab: " + p.errorString().toStdString());
    std::string out = p.readAllStandardOutput().toStdString();
    std::string err = p.readAllStandardError().toStdString();
    // "no crontab for <user>" is an empty crontab.
    if (p.exitCode() != 0 && err.find("no crontab") == std::string::npos)
        throw Exception("Can not read the crontab: " + err);
    FLines = SplitLines(out);
}

std::string TCrontab::Text() const {
    std::string text;
    for (const std::string& l : FLines)
        text += l + "\n";
    return text;
}

void TCrontab::Save() const {
    if (!FFileName.empty()) {
        std::ofstream out(FFileName, std::ios::binary | std::ios::trunc);
        out << Text();
        if (!out) throw Exception("Can not write \"" + FFileName + "\"");
        return;
    }
    QProcess p;
    // "crontab -" reads the new table from standard input and replaces the whole crontab, so
    // Text() must hold every line, not just the tasks.
    p.start("crontab", {"-"});
    p.write(QByteArray::fromStdString(Text()));
    p.closeWriteChannel();
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        throw Exception("Can not write the crontab: " + p.readAllStandardError().toStdString());
}

std::vector<TCronTask> TCrontab::Tasks() const {
    std::vector<TCronTask> tasks;
    for (const std::string& l : FLines) {
        TCronTask t;
        if (TCronTask::Parse(l, t)) tasks.push_back(t);
    }
    return tasks;
}

size_t TCrontab::LineOfTask(size_t index) const {
    size_t n = 0;
    for (size_t i = 0; i < FLines.size(); ++i) {
        TCronTask t;
        if (TCronTask::Parse(FLines[i], t) && n++ == index) return i;
    }
    throw Exception("Scheduled task " + std::to_string(index + 1) + " not found");
}

void TCrontab::AddTask(const TCronTask& task) {
    FLines.push_back(task.Line());
}

void TCrontab::ReplaceTask(size_t index, const TCronTask& task) {
    FLines[LineOfTask(index)] = task.Line();
}

void TCrontab::RemoveTask(size_t index) {
    FLines.erase(FLines.begin() + static_cast<long>(LineOfTask(index)));
}

} // namespace velmora
