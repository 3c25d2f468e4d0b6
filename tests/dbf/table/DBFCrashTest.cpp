// A writer killed at any moment leaves a table that opens, counts only
// committed rows and reads every one of them, and whose index flag is set
// only while every tag holds every live record.
#include "../index/IndexTestUtil.h"

#include "dbf/table/DBFData.h"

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

} // namespace
