/*
 * Turns the five crontab time fields into bit sets and searches forward minute by minute for the
 * next time that matches them. Parse runs ParseField on each field, which splits the field at
 * commas, reads each item's range and step through Value, and sets one bit per allowed value. Copy
 * then moves those bits into the schedule's fixed-size bitsets. NextRun reads only those bitsets
 * and the two star flags, so NextRun gives meaningful times only after a successful Parse.
 */
#include "ui/CronSchedule.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace velmora {

namespace {

// Bounds and optional names of one field; Value reads a name as an offset from Low, so "mar" in
// Month (Low 1) becomes 3.
struct TFieldSpec {
    const char* Name;
    int Low, High;
    const char* const* Names; // 3-letter names from Low on, or null
};

const char* const MonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
const char* const DayNames[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

// A number or a name of the field; -1 when the text is neither.
int Value(const std::string& text, const TFieldSpec& spec) {
    if (text.empty()) return -1;
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return text.size() > 4 ? 100000 : std::stoi(text);
    if (spec.Names && text.size() == 3) {
        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int count = spec.High - spec.Low + 1;
        // Weekday spans 0-7, eight values, but DayNames has only seven entries, so the i < 7 test
        // keeps the lookup inside that array.
        for (int i = 0; i < count && i < 12; ++i)
            if (spec.Names == DayNames ? (i < 7 && lower == spec.Names[i]) : lower == spec.Names[i])
                return spec.Low + i;
    }
    return -1;
}

// Sets the bits of one field; "" or the reason it is not valid.
std::string ParseField(const std::string& field, const TFieldSpec& spec, std::vector<bool>& bits) {
    // There is one slot per value from 0 to High, so each index is the value itself; slots below
    // Low stay false.
    bits.assign(static_cast<size_t>(spec.High) + 1, false);
    if (field.empty()) return "it is empty";
    const std::string range = std::to_string(spec.Low) + "-" + std::to_string(spec.High);
    size_t start = 0;
    // The loop runs while start <= size, so a trailing comma yields a final empty item; after the
    // last item, start is set past the end. Example: "1,2," gives "1", "2" and "", and "" is
    // reported as empty.
    while (start <= field.size()) {
        size_t comma = field.find(',', start);
        std::string item =
            field.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? field.size() + 1 : comma + 1;
        if (item.empty()) return "an item of the list is empty";
        int step = 1;
        if (size_t slash = item.find('/'); slash != std::string::npos) {
            std::string s = item.substr(slash + 1);
            step = Value(s, TFieldSpec{spec.Name, 1, 1, nullptr});
            if (s.empty() || step < 1 || step > spec.High)
                return "the step \"" + s + "\" is not in 1-" + std::to_string(spec.High);
            item = item.substr(0, slash);
        }
        int low, high;
        if (item == "*") {
            low = spec.Low;
            high = spec.High;
        } else {
            size_t dash = item.find('-');
            // Without a dash both ends are the same text, so "7" is the range 7-7.
            std::string a = item.substr(0, dash), b = dash == std::string::npos ? a : item.substr(dash + 1);
            low = Value(a, spec);
            high = Value(b, spec);
            if (low < 0) return "\"" + a + "\" is not a number";
            if (high < 0) return "\"" + b + "\" is not a number";
            if (low < spec.Low || low > spec.High) return a + " is not in " + range;
            if (high < spec.Low || high > spec.High) return b + " is not in " + range;
            if (low > high) return "the range " + item + " runs backwards";
            // "5/15" means from 5 to the end, every 15.
            if (dash == std::string::npos && step > 1) high = spec.High;
        }
        for (int v = low; v <= high; v += step)
            bits[static_cast<size_t>(v)] = true;
    }
    return {};
}

template <size_t N> void Copy(const std::vector<bool>& bits, std::bitset<N>& out, int offset = 0) {
    out.reset();
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) out.set((i + static_cast<size_t>(offset)) % N);
}

} // namespace

// Returns at the first invalid field and leaves the stored bitsets untouched in that case; success
// overwrites all five.
std::string TCronSchedule::Parse(const std::string& minute, const std::string& hour, const std::string& day,
                                 const std::string& month, const std::string& weekday) {
    const TFieldSpec specs[] = {{"Minute", 0, 59, nullptr},
                                {"Hour", 0, 23, nullptr},
                                {"Day", 1, 31, nullptr},
                                {"Month", 1, 12, MonthNames},
                                {"Weekday", 0, 7, DayNames}};
    const std::string* fields[] = {&minute, &hour, &day, &month, &weekday};
    std::vector<bool> bits[5];
    for (int i = 0; i < 5; ++i)
        if (std::string why = ParseField(*fields[i], specs[i], bits[i]); !why.empty())
            return std::string("The ") + specs[i].Name + " field \"" + *fields[i] +
                   "\" is not valid: " + why + ".";
    Copy(bits[0], FMinutes);
    Copy(bits[1], FHours);
    Copy(bits[2], FDays);
    Copy(bits[3], FMonths);
    // Copy takes each index modulo the bitset size, so bit 7 of the eight-slot weekday vector
    // lands on bit 0 of the 7-bit set.
    Copy(bits[4], FWeekdays); // 7 folds onto 0
    FDayStar = day.front() == '*';
    FWeekdayStar = weekday.front() == '*';
    return {};
}

// Running each change through mktime lets the fields overflow: minute 60 becomes the next hour,
// and day 32 becomes the next month.
std::optional<std::tm> TCronSchedule::NextRun(const std::tm& from) const {
    std::tm t = from;
    t.tm_sec = 0;
    t.tm_min += 1;
    // -1 makes mktime work out daylight saving for the new time instead of reusing the flag of the
    // old one.
    t.tm_isdst = -1;
    std::mktime(&t);
    // Eight years span the longest gap between two 29 February dates, so a line for that day still
    // finds it, while an impossible date ends the search.
    const int lastYear = t.tm_year + 8;
    while (t.tm_year <= lastYear) {
        bool dayMatches;
        bool byDay = FDays[static_cast<size_t>(t.tm_mday)],
             byWeekday = FWeekdays[static_cast<size_t>(t.tm_wday)];
        // Either field is enough only when both are restricted; otherwise both must match, and a
        // plain '*' field has all bits set, so the other field alone decides.
        if (!FDayStar && !FWeekdayStar)
            dayMatches = byDay || byWeekday;
        else
            dayMatches = byDay && byWeekday;
        // Skipping a whole day or hour on a mismatch keeps the search short: a rejected day costs
        // one step instead of 1440.
        if (!FMonths[static_cast<size_t>(t.tm_mon + 1)] || !dayMatches) {
            // The next day at midnight.
            t.tm_mday += 1;
            t.tm_hour = t.tm_min = 0;
        } else if (!FHours[static_cast<size_t>(t.tm_hour)]) {
            t.tm_hour += 1;
            t.tm_min = 0;
        } else if (!FMinutes[static_cast<size_t>(t.tm_min)]) {
            t.tm_min += 1;
        } else {
            return t;
        }
        t.tm_isdst = -1;
        std::mktime(&t);
    }
    return std::nullopt;
}

} // namespace velmora
