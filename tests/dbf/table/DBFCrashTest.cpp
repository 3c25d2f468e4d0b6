// A writer killed at any moment leaves a table that opens, counts only
// committed rows and reads every one of them, and whose index flag is set
// only while every tag holds every live record; a pack killed at any write
// leaves the old table or the packed one.
#include "../index/IndexTestUtil.h"

#include "dbf/io/DBFWriteLimit.h"
#include "dbf/table/DBFData.h"

#include <filesystem>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kCommitEvery = 1000;

// The child: appends rows numbered on from the table's count, committing
// every kCommitEvery rows, until it is killed (a writer that finishes first
// would leave nothing to test, however fast it has become); it exits only
// when a write fails.
[[noreturn]] void AppendForever(const std::string& dir) {
    try {
        auto t = OpenDBFTable(dir, "CRASH");
        int next = t->GetRecordCount();
        for (int i = 0;; ++i, ++next) {
            t->InsertRecord({Int(next), Text("row " + std::to_string(next)),
                             Text("memo of row " + std::to_string(next))});
            if ((i + 1) % kCommitEvery == 0) t->Commit();
        }
    } catch (...) {
        _exit(3);
    }
}

class DBFCrashTest : public DbfTest {};

TEST_F(DBFCrashTest, KilledWriterLeavesCommittedRows) {
    for (TDBFFormat format : {dfdBaseIII, dfdBaseIV, dfdBaseV, dfdBaseVII, dfFoxPro2, dfVisualFoxPro}) {
        SCOPED_TRACE(DBFFormatName(format));
        TTableMembers m;
        m.Add("ID", "NUMERIC", 9).Add("NAME", "CHAR", 16).Add("NOTE", "MEMO");
        // A tag on ID where the flavour has index files: the index must never
        // take its table down.
        const bool indexed = format != dfdBaseIII;
        if (indexed) m.Constraints.push_back({ctPrimaryKey, "pk", {{0, false}}});
        Create(format, "CRASH", m)->Close();
        std::mt19937 random(42);
        for (int round = 0; round < 6; ++round) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) AppendForever(Dir);
            usleep(std::uniform_int_distribution<int>(2000, 60000)(random));
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed";

            auto t = OpenDBFTable(Dir, "CRASH");
            int count = t->GetRecordCount();
            EXPECT_EQ(count % kCommitEvery, 0) << "round " << round;
            int n = 0;
            for (t->First(); !t->Eof(); t->Next(), ++n) {
                ASSERT_TRUE(t->ReadRecord()) << "record " << n;
                ASSERT_EQ(t->GetFieldValue(0).AsText(), std::to_string(n));
                ASSERT_EQ(t->GetFieldValue(1).AsText(), "row " + std::to_string(n));
                ASSERT_EQ(t->GetFieldValue(2).AsText(), "memo of row " + std::to_string(n));
            }
            EXPECT_EQ(n, count);
            if (indexed) {
                ASSERT_FALSE(t->IndexDamaged()) << "round " << round;
                if (t->HeaderBytes()[28] & 0x01) ExpectTagsHoldLiveRecords(*t);
                t->ReindexTable();
                t->Close();
                // Every row is found through the tag as by the scan.
                TDBFData data(Dir, format, "CRASH");
                data.Open({{0, coGreaterEqual, Int(0)}});
                int found = 0;
                for (; !data.Eof(); data.Next())
                    ++found;
                EXPECT_EQ(found, count) << "round " << round;
            }
        }
        // Record bytes the last writer left past the count are cut by the
        // next append, so readers that read to the end see no phantom rows.
        {
            auto t = OpenDBFTable(Dir, "CRASH");
            int count = t->GetRecordCount();
            EXPECT_GT(count, 0) << "no writer got as far as a commit";
            t->InsertRecord({Int(count), Text("row " + std::to_string(count)), Text("last")});
            int64_t end = t->DataOffset() + static_cast<int64_t>(count + 1) * t->RecordLength();
            t->Close();
            std::string bytes = File("CRASH.DBF");
            EXPECT_EQ(static_cast<int64_t>(bytes.size()), end + 1);
            EXPECT_EQ(bytes.back(), '\x1A');
        }
        DbfDeleteFile(Path("CRASH.DBF"));
        DbfDeleteFile(Path("CRASH.DBT"));
        DbfDeleteFile(Path("CRASH.FPT"));
        DbfDeleteFile(Path("CRASH.MDX"));
        DbfDeleteFile(Path("CRASH.CDX"));
    }
}

// A pack killed in the middle of any of its writes (the new table, the new
// memo file, the index built again) leaves the old table with its deleted
// records or the new one without them, every memo the one of its record,
// and a set index flag only over tags holding every live record. The next
// pack finishes the job. (A kill between the renames of the new files is
// PackKilledAtEachStepLeavesTheOldOrTheNewFiles of the operation tests.)
TEST_F(DBFCrashTest, PackKilledAtAnyWriteLeavesTheOldOrTheNewTable) {
    namespace fs = std::filesystem;
    constexpr int kRows = 1500, kDeleted = 1000;
    std::mt19937 random(7);
    int kills = 0, old = 0, packed = 0;
    for (TDBFFormat format : {dfdBaseIV, dfFoxPro2, dfVisualFoxPro}) {
        SCOPED_TRACE(DBFFormatName(format));
        const std::string memoExt = format == dfdBaseIV ? ".DBT" : ".FPT";
        const std::string indexExt = format == dfdBaseIV ? ".MDX" : ".CDX";
        TTableMembers m;
        m.Add("ID", "NUMERIC", 9).Add("NAME", "CHAR", 16).Add("NOTE", "MEMO");
        m.Constraints.push_back({ctPrimaryKey, "pk", {{0, false}}});
        {
            auto t = Create(format, "P", m);
            for (int i = 0; i < kRows; ++i)
                t->InsertRecord({Int(i), Text("row " + std::to_string(i)),
                                 Text("memo of row " + std::to_string(i) + std::string(i % 700, 'x'))});
            t->Commit();
            for (int r = 0; r < kDeleted; ++r) {
                t->SetRecno(r);
                t->SetRecordDeleted(true);
            }
            t->Close();
        }
        const std::string saved = MakeTempDir("dbf-pack-saved");
        for (const std::string& ext : {std::string(".DBF"), memoExt, indexExt})
            fs::copy_file(Path("P" + ext), saved + "/P" + ext);
        auto restore = [&] {
            for (const auto& e : fs::directory_iterator(Dir))
                fs::remove(e.path());
            for (const auto& e : fs::directory_iterator(saved))
                fs::copy_file(e.path(), Dir + "/" + e.path().filename().string());
        };
        auto pack = [&] {
            auto t = OpenDBFTable(Dir, "P");
            t->PackTable(true, true);
            t->Close();
        };
        // The bytes a whole pack writes.
        SetDBFWriteLimit(int64_t(1) << 40, {}, TDBFLimitAction::Kill);
        pack();
        const int64_t whole = (int64_t(1) << 40) - DBFWriteLimitLeft();
        SetDBFWriteLimit(-1);
        for (int round = 0; round < 12; ++round) {
            restore();
            const int64_t at = std::uniform_int_distribution<int64_t>(1, whole)(random);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                SetDBFWriteLimit(at, {}, TDBFLimitAction::Kill);
                try {
                    pack();
                } catch (...) {
                    _exit(3);
                }
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << "the pack failed at byte " << at;
            kills += WIFSIGNALED(status) ? 1 : 0;
            const std::string moment =
                "killed at byte " + std::to_string(at) + " of " + std::to_string(whole);
            for (int pass = 0; pass < 2; ++pass) {
                auto t = OpenDBFTable(Dir, "P");
                const bool isOld = t->GetRecordCount() == kRows;
                if (pass == 0) (isOld ? old : packed) += 1;
                ASSERT_EQ(t->GetRecordCount(), isOld ? kRows : kRows - kDeleted) << moment;
                for (int r = 0; r < t->GetRecordCount(); ++r) {
                    t->SetRecno(r);
                    ASSERT_TRUE(t->ReadRecord()) << moment;
                    const int id = static_cast<int>(t->GetFieldValue(0).AsFloat());
                    ASSERT_EQ(id, isOld ? r : r + kDeleted) << moment;
                    ASSERT_EQ(t->GetRecordDeleted(), isOld && r < kDeleted) << moment;
                    ASSERT_EQ(t->GetFieldValue(2).AsText(),
                              "memo of row " + std::to_string(id) + std::string(id % 700, 'x'))
                        << moment;
                }
                // After the finishing pack the index is whole again.
                if (pass == 1) {
                    EXPECT_TRUE(t->HeaderBytes()[28] & 0x01) << moment;
                }
                if (t->HeaderBytes()[28] & 0x01) ExpectTagsHoldLiveRecords(*t);
                if (HasFailure()) return;
                // Then a pack that runs to its end.
                if (pass == 0) t->PackTable(true, true);
            }
            for (const char* temp : {".PACK.TMP", ".PACK.NEW", ".PKM"})
                EXPECT_FALSE(fs::exists(Path(std::string("P") + temp))) << moment << " " << temp;
        }
    }
    std::printf("%d kills: %d left the old table, %d the packed one\n", kills, old, packed);
    EXPECT_GT(kills, 25);
    EXPECT_GT(old, 0);
}

} // namespace
