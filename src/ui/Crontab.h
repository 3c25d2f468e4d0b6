// The user's crontab as the scheduled tasks of this program: the lines that
// run one of its batch scripts carry the marker comment "# velmora-task" and
// are listed, added, edited and removed here; every other line of the
// crontab is kept exactly as it was.
//
//   TCrontab tab;                 // the user's crontab ("crontab -l" / "crontab -")
//   TCrontab tab("/tmp/cron.txt"); // a plain file instead (tests)
//   auto tasks = tab.Tasks();
//   tab.AddTask({"30", "2", "*", "*", "1-5", "/home/me/orders.sh"});
//   tab.Save();
#pragma once
#include <string>
#include <vector>

namespace velmora {

struct TCronTask {
    std::string Minute = "0", Hour = "0", Day = "*", Month = "*", Weekday = "*";
    std::string Script;
    bool operator==(const TCronTask&) const = default;

    // "" when valid, else the first problem ("Please input the Minute field.", ...).
    std::string Check() const;
    // The crontab line: five fields, the quoted script, the marker.
    std::string Line() const;
    // Parses a line of ours; false for any other line.
    static bool Parse(const std::string& line, TCronTask& task);
};

class TCrontab {
public:
    static constexpr const char* Marker = "# velmora-task";

    // The user's crontab through the crontab command.
    TCrontab();
    // A plain file standing for the crontab.
    explicit TCrontab(std::string fileName);

    // Reads the crontab; raises with the command's message on failure (an
    // empty crontab is no failure).
    void Load();
    // Writes it back; raises on failure.
    void Save() const;

    std::vector<TCronTask> Tasks() const;
    void AddTask(const TCronTask& task);
    // `index` counts the tasks only.
    void ReplaceTask(size_t index, const TCronTask& task);
    void RemoveTask(size_t index);
    const std::vector<std::string>& Lines() const { return FLines; }
    std::string Text() const;

private:
    // Line number of task `index`; raises when out of range.
    size_t LineOfTask(size_t index) const;
    std::string FFileName; // empty: the crontab command
    std::vector<std::string> FLines;
};

} // namespace velmora
