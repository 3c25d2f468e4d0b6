// A full disk, and a process killed at any write. The file layer's write
// limit stands in for both (a budget after which writes fail with ENOSPC as
// a full device's do, or after which the process dies in the middle of a
// write), and a real small file system where one can be mounted. Whatever
// the moment, the table on disk counts only records it holds whole, their
// memo values are there, its index flag is set only over tags that hold
// every live record, and it takes rows again once there is room.
#include "../index/IndexTestUtil.h"

#include "dbf/io/DBFWriteLimit.h"
#include "platform/ByteOrder.h"
#include "platform/ConsoleCommand.h"

#include <filesystem>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

struct TFlavour {
    TDBFFormat Format;
    const char* Memo;
    const char* Index; // "" when the flavour has none
};

const TFlavour kFlavours[] = {
    {dfdBaseIII, ".DBT", ""},     {dfdBaseIV, ".DBT", ".MDX"}, {dfdBaseV, ".DBT", ".MDX"},
    {dfdBaseVII, ".DBT", ".MDX"}, {dfFoxPro2, ".FPT", ".CDX"}, {dfVisualFoxPro, ".FPT", ".CDX"},
    {dfHiPerSix, ".SMT", ""},
};

// Every third note spans several memo blocks.
std::string Note(int id) {
    std::string n = "memo of row " + std::to_string(id);
    if (id % 3 == 0) n += std::string(700, static_cast<char>('a' + id % 26));
    return n;
}

// Appends rows numbered by their place in the table, committing every
// commitEvery rows; a row lost to a failure is numbered again.
void Append(TDBFDBase& t, int rows, int commitEvery) {
    for (int i = 0; i < rows; ++i) {
        int id = t.GetRecordCount();
        t.InsertRecord({Int(id), Text("row " + std::to_string(id)), Text(Note(id))});
        if ((i + 1) % commitEvery == 0) t.Commit();
    }
    t.Commit();
}

class DBFDiskFullTest : public DbfTest {
protected:
    void TearDown() override {
        SetDBFWriteLimit(-1);
        DbfTest::TearDown();
    }

    void MakeTable(const TFlavour& f, int rows) {
        TTableMembers m;
        m.Add("ID", "NUMERIC", 9).Add("NAME", "CHAR", 16).Add("NOTE", "MEMO");
        if (*f.Index) m.Constraints.push_back({ctPrimaryKey, "PK_T", {{0, false}}});
        for (const char* ext : {".DBF", ".DBT", ".FPT", ".SMT", ".MDX", ".CDX"})
            DbfDeleteFile(Path(std::string("T") + ext));
        auto t = Create(f.Format, "T", m);
        Append(*t, rows, 100);
        t->Close();
    }

    // The bytes on disk: the header counts records the file holds whole, and
    // nothing past them but the end-of-file byte (a killed writer may leave
    // records it had not counted yet: tail).
    void ExpectWholeRecords(bool tail = false) {
        std::string b = File("T.DBF");
        ASSERT_GE(b.size(), 12u);
        auto u = [&](size_t at) { return reinterpret_cast<const uint8_t*>(b.data()) + at; };
        int64_t end = GetLE16(u(8)) + static_cast<int64_t>(GetLE32(u(4))) * GetLE16(u(10));
        ASSERT_GE(static_cast<int64_t>(b.size()), end) << "the header counts records that are not on disk";
        if (!tail) {
            EXPECT_LE(static_cast<int64_t>(b.size()), end + 1) << "record bytes past the count";
        }
    }

    // The table reopened: every record is the row its number says, with its
    // memo; a set index flag has whole tags; REINDEX makes any index whole.
    // Returns the record count.
    int ExpectSound(const TFlavour& f, size_t* agreements = nullptr) {
        auto t = OpenDBFTable(Dir, "T");
        EXPECT_EQ(t->WriteRefusal(), "");
        int n = 0;
        for (t->First(); !t->Eof(); t->Next(), ++n) {
            EXPECT_TRUE(t->ReadRecord());
            EXPECT_EQ(t->GetFieldValue(0).AsText(), std::to_string(n));
            EXPECT_EQ(t->GetFieldValue(1).AsText(), "row " + std::to_string(n));
            EXPECT_EQ(t->GetFieldValue(2).AsText(), Note(n));
            if (::testing::Test::HasFailure()) return n;
        }
        EXPECT_EQ(n, t->GetRecordCount());
        if (!*f.Index) return n;
        if (t->HeaderBytes()[28] & 0x01) {
            EXPECT_TRUE(t->IndexFile() != nullptr);
            size_t checked = ExpectTagsHoldLiveRecords(*t);
            if (agreements) *agreements += checked;
        }
        if (t->IndexNeedsRebuild() || !t->IndexFile()) t->ReindexTable();
        EXPECT_EQ(t->HeaderBytes()[28] & 0x01, 0x01);
        EXPECT_EQ(ExpectTagsHoldLiveRecords(*t), static_cast<size_t>(n));
        return n;
    }
};

// Budgets that run out while records, memo values or index nodes are
// written (in a load into an empty table, whose tags wait for its end, and
// into a table with rows, whose tags take every key): the failure names the
// file and the full device, the header never counts what is not there, and
// once there is room the next rows follow the kept ones.
TEST_F(DBFDiskFullTest, FullDeviceLeavesWholeRecordsInEveryFlavour) {
    for (const TFlavour& f : kFlavours) {
        struct Target {
            std::string Suffix;
            std::vector<int64_t> Budgets;
        };
        std::vector<Target> targets = {
            {"", {6000, 45000, 160000}}, {".DBF", {3000, 30000}}, {f.Memo, {5000, 90000}}};
        if (*f.Index) targets.push_back({f.Index, {1000, 12000}});
        int round = 0;
        for (const Target& target : targets)
            for (int64_t budget : target.Budgets) {
                SCOPED_TRACE(DBFFormatName(f.Format) + " budget " + std::to_string(budget) + " for \"" +
                             target.Suffix + "\"");
                const bool empty = ++round % 2 == 0;
                MakeTable(f, empty ? 0 : 40);
                auto t = OpenDBFTable(Dir, "T");
                SetDBFWriteLimit(budget, target.Suffix);
                std::string failure;
                try {
                    Append(*t, 3000, 250);
                    t->Close(); // the tags of a load into an empty table are built here
                } catch (const EDBFError& e) {
                    failure = e.what();
                }
                ASSERT_NE(failure, "") << "the budget did not run out";
                EXPECT_NE(failure.find("No space left on device"), std::string::npos) << failure;
                EXPECT_NE(failure.find(Dir + "/T."), std::string::npos) << failure;
                ExpectWholeRecords();
                SetDBFWriteLimit(-1);
                if (!t->Active()) t = OpenDBFTable(Dir, "T");
                int kept = t->GetRecordCount();
                Append(*t, 60, 25);
                t->Close();
                ExpectWholeRecords();
                EXPECT_EQ(ExpectSound(f), kept + 60);
                if (HasFailure()) return;
            }
    }
}

// The writer dies (SIGKILL) in the middle of a write, at moments spread
// over a whole append of 600 rows: into a table with rows (every key goes
// into the tags as its row comes) and into an empty one (the tags are built
// at the end).
TEST_F(DBFDiskFullTest, KilledAtAnyWriteLeavesASoundTable) {
    std::mt19937 random(23);
    size_t agreements = 0;
    int kills = 0;
    for (const TFlavour& f : kFlavours) {
        SCOPED_TRACE(DBFFormatName(f.Format));
        auto load = [&] {
            auto t = OpenDBFTable(Dir, "T");
            Append(*t, 600, 100);
            t->Close();
        };
        // The bytes a whole append writes.
        MakeTable(f, 30);
        SetDBFWriteLimit(int64_t(1) << 40, {}, TDBFLimitAction::Kill);
        load();
        int64_t whole = (int64_t(1) << 40) - DBFWriteLimitLeft();
        SetDBFWriteLimit(-1);
        for (int round = 0; round < 14; ++round) {
            if (round % 4 == 0) MakeTable(f, round % 8 == 0 ? 0 : 30);
            int64_t at = std::uniform_int_distribution<int64_t>(1, whole)(random);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                SetDBFWriteLimit(at, {}, TDBFLimitAction::Kill);
                try {
                    load();
                } catch (...) {
                    _exit(3);
                }
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << "the writer failed at byte " << at;
            kills += WIFSIGNALED(status) ? 1 : 0;
            ExpectWholeRecords(true);
            ExpectSound(f, &agreements);
            if (HasFailure()) {
                ADD_FAILURE() << "killed at byte " << at << " of " << whole;
                return;
            }
        }
    }
    EXPECT_GT(kills, 60);
    EXPECT_GT(agreements, 0u);
    std::printf("%d kills, %zu index/record agreements with the flag set\n", kills, agreements);
}

// A real file system of 512 KB (mounting one needs root; skipped elsewhere).
TEST_F(DBFDiskFullTest, RealSmallFileSystem) {
    std::string mount = Path("mnt");
    std::filesystem::create_directories(mount);
    int status = -1;
    RunShellCommand("mount -t tmpfs -o size=512k tmpfs '" + mount + "' 2>/dev/null", Dir, &status);
    if (status != 0) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    // Unmounted, and the test's folder back, however the test ends (a failed
    // assertion returns early).
    struct TUnmount {
        std::string Point, Outer;
        std::string& Dir;
        ~TUnmount() {
            RunShellCommand("umount '" + Point + "'", "/");
            Dir = Outer;
        }
    } unmount{mount, Dir, Dir};
    for (TDBFFormat format : {dfdBaseIV, dfVisualFoxPro}) {
        SCOPED_TRACE(DBFFormatName(format));
        Dir = mount;
        const TFlavour& f = kFlavours[format];
        MakeTable(f, 20);
        auto t = OpenDBFTable(Dir, "T");
        std::string failure;
        try {
            Append(*t, 100000, 250);
        } catch (const EDBFError& e) {
            failure = e.what();
        }
        EXPECT_NE(failure.find("No space left on device"), std::string::npos) << failure;
        ExpectWholeRecords();
        int kept = t->GetRecordCount();
        t.reset();
        // With no room left the index may not be rebuilt: check what is there.
        auto again = OpenDBFTable(Dir, "T");
        EXPECT_EQ(again->GetRecordCount(), kept);
        int n = 0;
        for (again->First(); !again->Eof(); again->Next(), ++n) {
            ASSERT_TRUE(again->ReadRecord());
            ASSERT_EQ(again->GetFieldValue(2).AsText(), Note(n));
        }
        if (again->HeaderBytes()[28] & 0x01) ExpectTagsHoldLiveRecords(*again);
        EXPECT_GT(kept, 100);
        again.reset();
        for (const char* ext : {".DBF", ".DBT", ".FPT", ".MDX", ".CDX"})
            DbfDeleteFile(Path(std::string("T") + ext));
    }
}

} // namespace
