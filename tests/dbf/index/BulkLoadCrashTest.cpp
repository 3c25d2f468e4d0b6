// A load into a new keyed table killed at any moment (while its keys are
// collected, while its tags are built, or after) leaves a table that opens
// with an index that agrees with its records, or without its index; REINDEX
// then gives it the index back, agreeing with the records. The same holds
// for a build stopped through its progress hook.
#include "IndexTestUtil.h"

#include "dbf/index/IndexBuildProgress.h"
#include "platform/Exception.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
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
        // Kill moments are drawn from the time a whole load takes on this
        // machine: a fixed range finds a fast load already finished.
        auto removeLoad = [&] {
            for (const char* ext : {".DBF", ".CDX", ".MDX"})
                DbfDeleteFile(Path(std::string("LOAD") + ext));
        };
        removeLoad();
        auto started = std::chrono::steady_clock::now();
        pid_t whole = fork();
        ASSERT_GE(whole, 0);
        if (whole == 0) Load(format, Dir);
        int wholeStatus = 0;
        waitpid(whole, &wholeStatus, 0);
        ASSERT_TRUE(WIFEXITED(wholeStatus) && WEXITSTATUS(wholeStatus) == 0) << "the loader failed";
        int loadMicros = static_cast<int>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                .count());
        std::mt19937 random(11);
        int killed = 0, withoutIndex = 0;
        for (int round = 0; round < 6; ++round) {
            removeLoad();
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) Load(format, Dir);
            usleep(std::uniform_int_distribution<int>(loadMicros / 20, loadMicros)(random));
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            if (WIFEXITED(status)) {
                ASSERT_EQ(WEXITSTATUS(status), 0) << "the loader failed";
            }
            killed += WIFSIGNALED(status) ? 1 : 0;
            // Killed before the table existed, or while it was being created:
            // the table file is written last, after its memo and index files.
            if (!DbfFileExists(Path("LOAD.DBF")) || std::filesystem::file_size(Path("LOAD.DBF")) < 32)
                continue;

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

// The tags of a load are built as its table closes, and again by REINDEX:
// both call the progress hook every few thousand keys, and a hook that asks
// to stop ends the build with the table's rows kept, its index flag down, and
// REINDEX giving the index back.
TEST_F(BulkLoadCrashTest, StoppedIndexBuildLeavesTheRowsAndReindexRestores) {
    constexpr int rows = 50000;
    struct Case {
        TDBFFormat Format;
        bool StopInReindex; // else in the build as the loaded table closes
    };
    for (Case c : {Case{dfVisualFoxPro, false}, Case{dfVisualFoxPro, true}, Case{dfdBaseVII, false},
                   Case{dfdBaseVII, true}}) {
        SCOPED_TRACE(std::string(DBFFormatName(c.Format)) + (c.StopInReindex ? " REINDEX" : " load"));
        for (const char* ext : {".DBF", ".CDX", ".MDX"})
            DbfDeleteFile(Path(std::string("LOAD") + ext));
        int calls = 0;
        bool stop = false;
        TIndexBuildProgressScope scope([&] {
            ++calls;
            return !stop;
        });
        auto t = NewDBFTable(c.Format, Dir, "LOAD");
        t->CreateTable(Dir, "LOAD", KeyedTable("ID", "CHAR", 10, "pk"));
        for (int i = 0; i < rows; ++i)
            t->InsertRecord({Text(RandomKey(i))});
        ASSERT_TRUE(t->BulkIndexPending());
        stop = !c.StopInReindex;
        if (c.StopInReindex) {
            t->Close();
            EXPECT_GE(calls, rows / static_cast<int>(kIndexBuildTickKeys))
                << "hook while the tags were built";
            t = OpenDBFTable(Dir, "LOAD");
            ASSERT_TRUE(t->IndexFile() != nullptr);
            calls = 0;
            stop = true;
            EXPECT_THROW(t->ReindexTable(), EStopped);
        } else {
            EXPECT_THROW(t->Close(), EStopped);
        }
        EXPECT_EQ(calls, 1) << "the build ends at the first stop";
        t.reset();

        stop = false;
        t = OpenDBFTable(Dir, "LOAD");
        EXPECT_EQ(t->GetRecordCount(), rows);
        EXPECT_EQ(t->HeaderBytes()[28] & 0x01, 0) << "index flag after a stopped build";
        EXPECT_TRUE(t->IndexFile() == nullptr);
        t->ReindexTable();
        ASSERT_TRUE(t->IndexFile() != nullptr);
        ExpectIndexAgrees(*t);
        t->Close();
        auto again = OpenDBFTable(Dir, "LOAD");
        EXPECT_EQ(again->HeaderBytes()[28] & 0x01, 0x01);
        EXPECT_EQ(Walk(Tree(*again), 0).size(), static_cast<size_t>(rows));
    }
}

} // namespace
