// The scheduled tasks: crontab lines of ours round-trip through the window
// and a temporary crontab file; other lines stay untouched.
#include "UiTestSupport.h"

#include "ui/Crontab.h"
#include "ui/CrontabForm.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

TEST(Crontab, WindowAddsEditsAndRemovesOnlyItsLines) {
    EnsureQtApp();
    std::string dir = MakeTempDir();
    std::string file = dir + "/crontab";
    std::string script = dir + "/it's orders.sh";
    WriteFileBytes(script, "#!/bin/sh\n");
    const std::string others = "MAILTO=me\n# my backup\n15 3 * * * /usr/bin/backup --all\n";
    WriteFileBytes(file, others);

    TCrontabForm form(file, nullptr);
    EXPECT_EQ(form.TaskCount(), 0);
    TCronTask task{"30", "2", "*", "*", "1-5", script};
    ASSERT_TRUE(form.StoreTask(-1, task));
    EXPECT_EQ(form.TaskCount(), 1);
    TCrontab tab(file);
    tab.Load();
    ASSERT_EQ(tab.Tasks().size(), 1u);
    EXPECT_EQ(tab.Tasks()[0], task); // the quote in the name survives

    task.Minute = "*/10";
    ASSERT_TRUE(form.StoreTask(0, task));
    tab.Load();
    EXPECT_EQ(tab.Tasks()[0].Minute, "*/10");
    EXPECT_EQ(ReadFileBytes(file).substr(0, others.size()), others);

    ASSERT_TRUE(form.DeleteTask(0));
    EXPECT_EQ(form.TaskCount(), 0);
    EXPECT_EQ(ReadFileBytes(file), others);
}

TEST(Crontab, TaskChecks) {
    struct Case {
        TCronTask task;
        std::string problem;
    } cases[] = {
        {{"0", "1", "*", "*", "*", "/x.sh"}, ""},
        {{"", "1", "*", "*", "*", "/x.sh"}, "Please input the Minute field."},
        {{"0", "1;rm", "*", "*", "*", "/x.sh"}, "The Hour field \"1;rm\" is not valid."},
        {{"0", "1", "*", "*", "*", ""}, "Please choose the batch file."},
        {{"0", "1", "*", "*", "*", "/a%b.sh"}, "The batch file name can not hold a line break or \"%\"."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.task.Check(), c.problem);
    TCronTask t;
    EXPECT_FALSE(TCronTask::Parse("15 3 * * * /usr/bin/backup", t)); // not ours
}
