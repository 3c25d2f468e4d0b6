// The scheduled tasks: crontab lines of ours round-trip through the window
// and a temporary crontab file; other lines stay untouched.
#include "UiTestSupport.h"

#include "ui/CronSchedule.h"
#include "ui/Crontab.h"
#include "ui/CrontabForm.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

TEST(Crontab, WindowAddsEditsAndRemovesOnlyItsLines) {
    EnsureQtApp();
    std::string dir = MakeTempDir();
    std::string file = dir + "/crontab";
    // The script name holds a space and an apostrophe, so writing and re-reading the crontab line
    // must quote it correctly.
    std::string script = dir + "/it's orders.sh";
    WriteFileBytes(script, "#!/bin/sh\n");
    // A variable line, a comment and another job that are not ours; all three must survive every
    // change.
    const std::string others = "MAILTO=me\n# my backup\n15 3 * * * /usr/bin/backup --all\n";
    WriteFileBytes(file, others);

    // The form works on the temporary file. Its task count starts at 0 because none of the
    // existing lines are ours.
    TCrontabForm form(file, nullptr);
    EXPECT_EQ(form.TaskCount(), 0);
    TCronTask task{"30", "2", "*", "*", "1-5", script};
    // Index -1 adds a new task; a non-negative index replaces that task in place.
    ASSERT_TRUE(form.StoreTask(-1, task));
    EXPECT_EQ(form.TaskCount(), 1);
    // A separate TCrontab reads the file back independently of the form, and Load is called again
    // after each change.
    TCrontab tab(file);
    tab.Load();
    ASSERT_EQ(tab.Tasks().size(), 1u);
    EXPECT_EQ(tab.Tasks()[0], task); // the quote in the name survives

    task.Minute = "*/10";
    ASSERT_TRUE(form.StoreTask(0, task));
    tab.Load();
    EXPECT_EQ(tab.Tasks()[0].Minute, "*/10");
    // Our line is written after the existing lines, which keep their bytes unchanged at the start
    // of the file.
    EXPECT_EQ(ReadFileBytes(file).substr(0, others.size()), others);

    ASSERT_TRUE(form.DeleteTask(0));
    EXPECT_EQ(form.TaskCount(), 0);
    // After the delete the file equals the original bytes exactly, with no blank line left behind.
    EXPECT_EQ(ReadFileBytes(file), others);
}

TEST(Crontab, TaskChecks) {
    struct Case {
        TCronTask task;
        std::string problem;
    } cases[] = {
        {{"0", "1", "*", "*", "*", "/x.sh"}, ""},
        {{"", "1", "*", "*", "*", "/x.sh"}, "Please input the Minute field."},
        {{"0", "1;rm", "*", "*", "*", "/x.sh"},
         "The Hour field \"1;rm\" is not valid: \"1;rm\" is not a number."},
        {{"75", "1", "*", "*", "*", "/x.sh"}, "The Minute field \"75\" is not valid: 75 is not in 0-59."},
        {{"abc", "1", "*", "*", "*", "/x.sh"},
         "The Minute field \"abc\" is not valid: \"abc\" is not a number."},
        {{"*/0", "1", "*", "*", "*", "/x.sh"},
         "The Minute field \"*/0\" is not valid: the step \"0\" is not in 1-59."},
        {{"0", "24", "*", "*", "*", "/x.sh"}, "The Hour field \"24\" is not valid: 24 is not in 0-23."},
        {{"0", "5-2", "*", "*", "*", "/x.sh"},
         "The Hour field \"5-2\" is not valid: the range 5-2 runs backwards."},
        {{"0", "1", "0", "*", "*", "/x.sh"}, "The Day field \"0\" is not valid: 0 is not in 1-31."},
        {{"0", "1", "1,,2", "*", "*", "/x.sh"},
         "The Day field \"1,,2\" is not valid: an item of the list is empty."},
        {{"0", "1", "*", "13", "*", "/x.sh"}, "The Month field \"13\" is not valid: 13 is not in 1-12."},
        {{"0", "1", "*", "*", "8", "/x.sh"}, "The Weekday field \"8\" is not valid: 8 is not in 0-7."},
        {{"*/15", "8-17", "1,15", "jan-Mar", "mon-fri", "/x.sh"}, ""},
        {{"5/20", "*", "*", "*", "7", "/x.sh"}, ""},
        {{"0", "1", "*", "*", "*", ""}, "Please choose the batch file."},
        {{"0", "1", "*", "*", "*", "/a%b.sh"}, "The batch file name can not hold a line break or \"%\"."},
    };
    // Check returns an empty string for a valid task and otherwise the first problem found. The
    // valid cases show month and weekday names in any letter case, a start/step like 5/20, and
    // weekday 7.
    for (const Case& c : cases)
        EXPECT_EQ(c.task.Check(), c.problem);
    TCronTask t;
    // Parse refuses a line that was not written as one of ours, even a valid cron line.
    EXPECT_FALSE(TCronTask::Parse("15 3 * * * /usr/bin/backup", t)); // not ours
}

// The next run of a line, from a fixed moment (Wednesday 2025-01-15 10:07).
TEST(Crontab, NextRun) {
    // tm_year counts from 1900 and tm_mon from 0. mktime normalises the fields and fills in the
    // weekday, and tm_isdst -1 lets the library choose daylight saving.
    std::tm from{};
    from.tm_year = 125;
    from.tm_mon = 0;
    from.tm_mday = 15;
    from.tm_hour = 10;
    from.tm_min = 7;
    from.tm_isdst = -1;
    std::mktime(&from);
    struct Case {
        const char *minute, *hour, *day, *month, *weekday, *next;
    } cases[] = {
        {"*", "*", "*", "*", "*", "2025-01-15 10:08"},
        {"*/15", "*", "*", "*", "*", "2025-01-15 10:15"},
        {"30", "2", "*", "*", "*", "2025-01-16 02:30"},
        {"0", "9", "*", "*", "sat", "2025-01-18 09:00"},
        {"0", "0", "1", "mar", "*", "2025-03-01 00:00"},
        {"0", "0", "29", "2", "*", "2028-02-29 00:00"},
        // Day and weekday both restricted: either one.
        {"0", "12", "20", "*", "4", "2025-01-16 12:00"},
        {"0", "0", "31", "2", "*", "never"},
    };
    for (const Case& c : cases) {
        TCronSchedule s;
        ASSERT_EQ(s.Parse(c.minute, c.hour, c.day, c.month, c.weekday), "");
        std::optional<std::tm> next = s.NextRun(from);
        // The text stays "never" when NextRun finds no moment at all, as with day 31 in month 2.
        char text[32] = "never";
        // The day-29-in-February case skips ahead to the next leap year. In the day-20-or-Thursday
        // case, the weekday is met the following day, before day 20.
        if (next) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &*next);
        EXPECT_EQ(std::string(text), c.next)
            << c.minute << " " << c.hour << " " << c.day << " " << c.month << " " << c.weekday;
    }
}

// The task dialog shows the next run as the fields are typed, and the
// problem instead while they are wrong; OK refuses minute 75.
TEST(Crontab, TaskDialogShowsNextRunAndRefusesRanges) {
    EnsureQtApp();
    TCrontabTaskDlg dlg;
    // SetTask refreshes the next-run text at once; a bad field replaces it with Check's message.
    dlg.SetTask({"0", "3", "*", "*", "*", "/bin/sh"});
    EXPECT_TRUE(dlg.NextRunText().startsWith("Next run: ")) << dlg.NextRunText().toStdString();
    EXPECT_TRUE(dlg.NextRunText().endsWith("03:00")) << dlg.NextRunText().toStdString();
    dlg.SetTask({"75", "3", "*", "*", "*", "/bin/sh"});
    EXPECT_EQ(dlg.NextRunText(), "The Minute field \"75\" is not valid: 75 is not in 0-59.");
    QString text;
    ClickOnNextBox("OK", &text);
    // OK shows the same message in a box and leaves the dialog not accepted.
    dlg.OkClicked();
    EXPECT_EQ(text, "The Minute field \"75\" is not valid: 75 is not in 0-59.");
    EXPECT_NE(dlg.result(), QDialog::Accepted);
}
