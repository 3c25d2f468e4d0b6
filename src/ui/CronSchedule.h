#pragma once
// The five time fields of a crontab line, checked the way cron reads them,
// and the next time such a line runs.
//
//   TCronSchedule s;
//   std::string why = s.Parse("*/15", "8-17", "*", "*", "mon-fri");  // "" when valid
//   std::optional<std::tm> next = s.NextRun(nowLocal);               // the next matching minute
//
// A field is a list of items; an item is "*", a number, a range "a-b", each
// optionally with a step "/n". Months and weekdays also take their
// three-letter English names; weekday 7 is Sunday like 0. When both the day
// and the weekday field are restricted, a day matching either one runs.
#include <bitset>
#include <ctime>
#include <optional>
#include <string>

namespace velmora {

class TCronSchedule {
public:
    // "" when every field is valid, else the first problem, naming the
    // field: "The Minute field \"75\" is not valid: 75 is not in 0-59."
    std::string Parse(const std::string& minute, const std::string& hour, const std::string& day,
                      const std::string& month, const std::string& weekday);
    // The first minute after `from` (local broken-down time) that the line
    // runs; none when no date within eight years matches (31 February).
    std::optional<std::tm> NextRun(const std::tm& from) const;

private:
    std::bitset<60> FMinutes;
    std::bitset<24> FHours;
    std::bitset<32> FDays;    // 1..31
    std::bitset<13> FMonths;  // 1..12
    std::bitset<7> FWeekdays; // 0 = Sunday
    bool FDayStar = true, FWeekdayStar = true;
};

} // namespace velmora
