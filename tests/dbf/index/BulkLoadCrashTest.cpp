// A load into a new keyed table killed at any moment (while its keys are
// collected, while its tags are built, or after) leaves a table that opens
// with an index that agrees with its records, or without its index; REINDEX
// then gives it the index back, agreeing with the records.
#include "IndexTestUtil.h"

#include <algorithm>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kRows = 200000;

std::string RandomKey(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%09llu",
                  (static_cast<unsigned long long>(i) * 387420489ULL + 12345ULL) % 1000000000ULL);
    return buf;
}

[[noreturn]] void Load(TDBFFormat format, const std::string& dir) {
    try {
        auto t = NewDBFTable(format, dir, "LOAD");
        t->CreateTable(dir, "LOAD", KeyedTable("ID", "CHAR", 10, "pk"));
        for (int i = 0; i < kRows; ++i) {
            t->InsertRecord({Text(RandomKey(i))});
            if ((i + 1) % 10000 == 0) t->Commit();
        }
        t->Close();
        _exit(0);
    } catch (...) {
        _exit(3);
    }
}

// The index of an open table holds exactly the keys of its records.
void ExpectIndexAgrees(TDBFDBase& t) {
    std::vector<std::pair<std::string, uint32_t>> keys;
    std::string key;
    for (int r = 0; r < t.GetRecordCount(); ++r) {
        t.SetRecno(r);
        ASSERT_TRUE(t.ReadRecord());
        ASSERT_TRUE(t.GetIndexKeyData(t.GetFieldValue(0), 0, key, 0));
        keys.emplace_back(key, static_cast<uint32_t>(r + 1));
    }
    auto walked = Walk(Tree(t), 0);
    ASSERT_TRUE(std::is_sorted(walked.begin(), walked.end()));
    std::sort(keys.begin(), keys.end());
    ASSERT_EQ(walked.size(), keys.size());
    ASSERT_TRUE(walked == keys);
}

class BulkLoadCrashTest : public DbfTest {};

TEST_F(BulkLoadCrashTest, KilledLoadLeavesAConsistentTable) {
    for (TDBFFormat format : {dfVisualFoxPro, dfdBaseVII}) {
        SCOPED_TRACE(DBFFormatName(format));
        std::mt19937 random(11);
        int killed = 0, withoutIndex = 0;
        for (int round = 0; round < 6; ++round) {
            for (const char* ext : {".DBF", ".CDX", ".MDX"})
                DbfDeleteFile(Path(std::string("LOAD") + ext));
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) Load(format, Dir);
            usleep(std::uniform_int_distribution<int>(10000, 500000)(random));
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            if (WIFEXITED(status)) ASSERT_EQ(WEXITSTATUS(status), 0) << "the loader failed";
            killed += WIFSIGNALED(status) ? 1 : 0;
            if (!DbfFileExists(Path("LOAD.DBF"))) continue; // killed before the table existed

            auto t = OpenDBFTable(Dir, "LOAD");
            EXPECT_EQ(t->GetRecordCount() % 10000, 0);
            if (t->IndexFile())
                ExpectIndexAgrees(*t);
            else
                ++withoutIndex;
            t->ReindexTable();
            ASSERT_TRUE(t->IndexFile() != nullptr) << "round " << round;
            ExpectIndexAgrees(*t);
            t->Close();
            auto again = OpenDBFTable(Dir, "LOAD");
            ASSERT_TRUE(again->IndexFile() != nullptr);
            EXPECT_EQ(Walk(Tree(*again), 0).size(), static_cast<size_t>(again->GetRecordCount()));
        }
        EXPECT_GT(killed, 0) << "no load was caught in the middle";
        EXPECT_GT(withoutIndex, 0) << "no load was caught while its tags waited";
    }
}

} // namespace
