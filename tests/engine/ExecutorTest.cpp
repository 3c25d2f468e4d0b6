// The session executor over a session of in-memory items: summary lines,
// failed and stopped items, the shared writer of a set, the exit result.
#include "EngineTestSupport.h"

#include "core/DebugHelper.h"
#include "engine/ConvertItem.h"
#include "engine/DataWriter.h"
#include "engine/Outputer.h"
#include "engine/SessionExecutor.h"
#include "platform/Incomplete.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace velmora::test {

class TMemoryWriter;
TRows Numbered(int n, int failAt1, int failAt2, int failAt3, const char* failure);

namespace {

// Writes nothing; it counts each call. OnWrite receives the running write count, already raised
// for this call, so a test can stop the run or throw at row n. KeptRows reports whatever the test
// put in Kept.
class TCountingWriter : public TDataWriter {
public:
    std::vector<std::string> GetFieldNames() const override { return {"ID", "V"}; }
    void BeforeWork() override { ++Before; }
    void AfterWork() override {
        ++After;
        if (OnAfterWork) OnAfterWork();
    }
    std::string GetDescText() const override { return "To Table: MEM"; }
    long long KeptRows() const override { return Kept; }
    void Write() override {
        ++Written;
        if (OnWrite) OnWrite(Written);
    }
    int Before = 0, After = 0, Written = 0;
    long long Kept = -1;
    std::function<void(int)> OnWrite;
    std::function<void()> OnAfterWork;
};

// The status each item's row of a batch grid was given, in order.
class TStatusRows : public TBatchOutputer {
public:
    void SetItemName(const std::string& name) override { Name = name; }
    void SetStatus(const std::string& text) override { Statuses.push_back(Name + ": " + text); }
    void SetRows(long long) override {}
    void SetDestName(const std::string&) override {}
    void Start() override {}
    void SetItemCount(int) override {}
    void End(long long) override {}
    void ShowMessage(const std::string&) override {}
    std::string Name;
    std::vector<std::string> Statuses;
};

class TFailingReader : public TMemoryReader {
public:
    TFailingReader() : TMemoryReader({"ID", "V"}, {}) {}
    // Fails at Open, so its item fails before any row is read.
    void Open() override { throw Exception("no such table: Gone"); }
};

class TItem : public TConvertItem {
public:
    void Use(TDataReader* r, TDataWriter* w) {
        SetReader(r);
        SetWriter(w);
    }
};

// One item per reader, all sharing the single Writer and Item. ConfigOne records Current before it
// may throw, so the names below stay those of the failing index. LastItem is true only for the
// final index.
class TFakeSession : public TExecutableSession {
public:
    int GetItemCount() override { return static_cast<int>(Readers.size()); }
    void ConfigOne(int i) override {
        Current = i;
        if (i == FailConfigAt) throw Exception("List index out of bounds (" + std::to_string(i) + ")");
        Item.SharedDest = Shared;
        Item.LastItem = i + 1 == GetItemCount();
        Item.Use(Readers[static_cast<size_t>(i)].get(), &Writer);
    }
    // "T" + (index + 1): item 0 is T1, and these names appear in the failed-items list.
    std::string GetItemDisplayName() override { return "DB: test, Table: T" + std::to_string(Current + 1); }
    std::string GetSourceName() override { return "T" + std::to_string(Current + 1); }
    std::string GetDestName() override { return "D"; }
    TConvertItem& ConvertItem() override { return Item; }
    void DumpRecent() override { ++Dumps; }

    int Dumps = 0;
    std::vector<std::unique_ptr<TDataReader>> Readers;
    TCountingWriter Writer;
    TItem Item;
    bool Shared = false;
    int Current = -1;
    int FailConfigAt = -1;
};

struct TRun {
    // Each run logs to a file in a fresh temp directory; there is no progress monitor.
    explicit TRun(TFakeSession& s) : Log(MakeTempDir() + "/run.log") {
        Out.SetProgressMonitor(nullptr);
        Out.LogFile = Log;
        Ex.SetSession(&s);
        Ex.SetOutputer(&Out);
    }
    // The log lines without their time stamps.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        std::string text = ReadFileBytes(Log);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n[", at);
            std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            line = line.substr(line.find("] ") + 2);
            if (end == std::string::npos && line.size() >= 2) line.resize(line.size() - 2);
            out.push_back(line);
            if (end == std::string::npos) break;
            at = end + 2;
        }
        return out;
    }
    std::string Log;
    TLogConvertOutputer Out;
    TConvertSessionExecutor Ex;
};

// Returns the last n entries, or all of them when there are fewer.
std::vector<std::string> Tail(const std::vector<std::string>& v, size_t n) {
    return std::vector<std::string>(v.end() - static_cast<long>(std::min(n, v.size())), v.end());
}

TEST(Executor, OneItemPrintsNoSummary) {
    TFakeSession s;
    s.Readers.push_back(
        std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"}, TRows{{"1", "a"}, {"2", "b"}}));
    TRun run(s);
    EXPECT_TRUE(run.Ex.Execute());
    auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 6u) << ReadFileBytes(run.Log);
    EXPECT_EQ(lines[0], "Start Convert");
    EXPECT_EQ(lines[1], "From Table: memory");
    EXPECT_EQ(lines[2], "To Table: MEM");
    // Only the prefix is compared, because the elapsed time varies.
    EXPECT_EQ(lines[3].rfind("2 records    Elapsed: 00:00:0", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "Total Convert Records: 2");
    EXPECT_EQ(lines[5], "End Convert");
}

// Only runs started from a window dump the session first and open the
// problem report when the run logged errors.
TEST(Executor, GraphicalRunsDumpTheSessionAndReportErrors) {
    std::vector<std::string> reports;
    // The reporter is replaced with a collector; the end of the test clears it and uninstalls so
    // later tests run without it.
    TExceptionStat::Install();
    TExceptionStat::SetReporter(
        [&](const std::string& message, const std::string&) { reports.push_back(message); });
    for (bool gui : {false, true}) {
        SCOPED_TRACE(gui);
        reports.clear();
        TExceptionStat::ClearErrors();
        TFakeSession s;
        s.Readers.push_back(std::make_unique<TFailingReader>());
        TRun run(s);
        run.Ex.SetGuiRun(gui);
        EXPECT_FALSE(run.Ex.Execute());
        // In the non-graphical run the session is not dumped and nothing is reported.
        EXPECT_EQ(s.Dumps, gui ? 1 : 0);
        EXPECT_EQ(reports,
                  gui ? std::vector<std::string>{"Convert Has Exception."} : std::vector<std::string>{});
    }
    TExceptionStat::SetReporter(nullptr);
    TExceptionStat::Uninstall();
}

TEST(Executor, ThreeItemsWithTheSecondFailingToOpen) {
    TFakeSession s;
    s.Readers.push_back(
        std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"}, TRows{{"1", "a"}}));
    s.Readers.push_back(std::make_unique<TFailingReader>());
    s.Readers.push_back(
        std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"}, TRows{{"1", "a"}, {"2", "b"}}));
    TRun run(s);
    EXPECT_FALSE(run.Ex.Execute());
    auto lines = run.Lines();
    // Records 1 + 2 = 3. The item that failed to open still counts among the converted.
    EXPECT_EQ(Tail(lines, 8), (std::vector<std::string>{"Total Convert Records: 3", "End Convert",
                                                        "Total 3 tables", "Converted 3 tables",
                                                        "Succeeded 2 tables", "Failed (partly) 1 tables",
                                                        "Failed (partly) tables:", "DB: test, Table: T2"}));
    std::string log = ReadFileBytes(run.Log);
    EXPECT_NE(log.find("Convert Failed\r\n"), std::string::npos);
    EXPECT_NE(log.find("ConvertSessionExecutor.Convert GridDataConverter.Execute Exception"),
              std::string::npos);
    EXPECT_NE(log.find("no such table: Gone"), std::string::npos);
}

TEST(Executor, StopDuringTheSecondOfThreeItems) {
    TFakeSession s;
    for (int i = 0; i < 3; ++i)
        s.Readers.push_back(std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"},
                                                            Numbered(10, -1, -1, -1, "")));
    TRun run(s);
    // Each reader has 10 rows, so write 13 is the third row of item 2. The third item never
    // starts: 2 converted, 1 succeeded.
    s.Writer.OnWrite = [&](int written) {
        if (written == 13) run.Ex.Stop();
    };
    EXPECT_FALSE(run.Ex.Execute());
    auto lines = run.Lines();
    std::string log = ReadFileBytes(run.Log);
    EXPECT_NE(log.find("] Stopped\r\n"), std::string::npos);
    EXPECT_EQ(Tail(lines, 8), (std::vector<std::string>{"Total Convert Records: 13", "End Convert",
                                                        "Total 3 tables", "Converted 2 tables",
                                                        "Succeeded 1 tables", "Failed (partly) 1 tables",
                                                        "Failed (partly) tables:", "DB: test, Table: T2"}));
}

TEST(Executor, RowErrorsMakeAnItemPartly) {
    TFakeSession s;
    s.Readers.push_back(
        std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"}, TRows{{"1", "a"}}));
    TRun run(s);
    // Every write throws, so the only row is not converted and the total stays 0.
    s.Writer.OnWrite = [](int) { throw Exception("full"); };
    EXPECT_FALSE(run.Ex.Execute());
    EXPECT_EQ(run.Ex.TotalRecords(), 0);
    EXPECT_NE(ReadFileBytes(run.Log).find("0 records    Elapsed: 00:00:00.  1 rows can not convert."),
              std::string::npos);
}

TEST(Executor, SharedWriterStartsWithTheFirstItemThatGetsThereAndEndsOnce) {
    // First and last items fail to open: the writer starts with item 2 and
    // is still finished.
    TFakeSession s;
    s.Shared = true;
    s.Readers.push_back(std::make_unique<TFailingReader>());
    s.Readers.push_back(
        std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"}, TRows{{"1", "a"}}));
    s.Readers.push_back(
        std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"}, TRows{{"1", "a"}}));
    s.Readers.push_back(std::make_unique<TFailingReader>());
    TRun run(s);
    EXPECT_FALSE(run.Ex.Execute());
    // One BeforeWork and one AfterWork, although the first and last items never open; the total is
    // 2, one row from each middle item.
    EXPECT_EQ(s.Writer.Before, 1);
    EXPECT_EQ(s.Writer.After, 1);
    EXPECT_EQ(run.Ex.TotalRecords(), 2);

    // All items succeed: started once, finished once, by the last item.
    TFakeSession ok;
    ok.Shared = true;
    for (int i = 0; i < 3; ++i)
        ok.Readers.push_back(
            std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"}, TRows{{"1", "a"}}));
    TRun run2(ok);
    EXPECT_TRUE(run2.Ex.Execute());
    EXPECT_EQ(ok.Writer.Before, 1);
    EXPECT_EQ(ok.Writer.After, 1);
}

TEST(Executor, StoppedOrFailedIndexBuildMakesTheItemPartly) {
    // The writer's AfterWork (where a destination builds the indexes it put
    // off, or rebuilds one that missed records) is stopped or cannot build
    // it: the rows are kept, the item ends "Partly", not failed, whether each
    // item has its own writer or the items share one.
    for (bool shared : {false, true})
        for (bool stopped : {true, false}) {
            SCOPED_TRACE(std::string(shared ? "shared writer" : "own writer") +
                         (stopped ? ", stopped" : ", failed"));
            TFakeSession s;
            s.Shared = shared;
            for (int i = 0; i < 2; ++i)
                s.Readers.push_back(std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"},
                                                                    Numbered(2, -1, -1, -1, "")));
            TRun run(s);
            TStatusRows grid;
            run.Ex.SetBatchOutputer(&grid);
            const std::string why = stopped ? "T.DBF: Index build stopped; the table keeps its rows"
                                            : "T.DBF: Write FPageSize exception: \"T.CDX\": No space left on "
                                              "device; the table keeps its rows, REINDEX builds its index";
            s.Writer.OnAfterWork = [&] {
                // Only the second item's finish throws. With a shared writer the single AfterWork
                // runs during that last item too.
                if (s.Current != 1) return;
                if (stopped) throw EStopped(why);
                throw EIncomplete(why);
            };
            EXPECT_FALSE(run.Ex.Execute());
            EXPECT_EQ(grid.Statuses, (std::vector<std::string>{"T1: Success", "T2: Partly"}));
            // 2 items with 2 rows each: all 4 rows count, since the rows are kept.
            EXPECT_EQ(run.Ex.TotalRecords(), 4);
            std::string log = ReadFileBytes(run.Log);
            EXPECT_NE(log.find(why), std::string::npos);
            EXPECT_EQ(log.find("Convert Failed"), std::string::npos);
            auto lines = run.Lines();
            EXPECT_EQ(Tail(lines, 4),
                      (std::vector<std::string>{"Succeeded 1 tables", "Failed (partly) 1 tables",
                                                "Failed (partly) tables:", "DB: test, Table: T2"}));
        }
}

TEST(Executor, AFullDestinationCountsTheRowsItKept) {
    // The destination fills up at row 5; the 3 rows of its last commit stay:
    // they are the item's rows and the run's total.
    TFakeSession s;
    s.Readers.push_back(
        std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"}, Numbered(10, -1, -1, -1, "")));
    TRun run(s);
    s.Writer.Kept = 0;
    s.Writer.OnWrite = [&](int n) {
        // After 4 writes Kept is 3; write 5 throws. The total of 3 comes from KeptRows, not from
        // the 5 write calls.
        if (n == 4) s.Writer.Kept = 3;
        if (n == 5)
            throw EDestinationFailed(
                "No space is left for the destination /d; the 3 rows committed before stay.");
    };
    EXPECT_FALSE(run.Ex.Execute());
    EXPECT_EQ(run.Ex.TotalRecords(), 3);
    auto lines = run.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Total Convert Records: 3"), lines.end());
}

// The reader reads ahead on a thread of its own. A failure of the reader
// (a damaged page after 700 rows) ends the item once the rows before it are
// written; a full destination at row 700 ends the reader while it waits
// for room to read further. Either way nothing hangs, the item fails, the
// reader is closed and the rows written before stay.
TEST(Executor, AFailureOnEitherSideOfTheReadAheadEndsTheItem) {
    // Next throws once RowIndex reaches FFailAt. RowIndex starts at 1, so the -1 of the writer
    // case never matches.
    class TDamagedReader : public TMemoryReader {
    public:
        TDamagedReader(int rows, int failAt)
            : TMemoryReader({"ID", "V"}, Numbered(rows, -1, -1, -1, "")), FFailAt(failAt) {}
        void Next() override {
            if (RowIndex == FFailAt) throw Exception("page 4711 of Sales is damaged");
            TMemoryReader::Next();
        }

    private:
        int FFailAt;
    };
    struct TCase {
        const char* Name;
        int ReaderFailsAt, WriterFailsAt;
        int Written;
        const char* Message;
    } cases[] = {
        {"reader", 700, -1, 700, "page 4711 of Sales is damaged"},
        {"writer", -1, 700, 700,
         "No space is left for the destination /d; the 0 rows committed before stay."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeSession s;
        // A raw pointer is kept after s.Readers takes ownership, so CloseCount can be read after
        // the run; s outlives that read.
        auto* reader = new TDamagedReader(100000, c.ReaderFailsAt);
        s.Readers.emplace_back(reader);
        TRun run(s);
        s.Writer.OnWrite = [&](int n) {
            if (n == c.WriterFailsAt) throw EDestinationFailed(c.Message);
        };
        EXPECT_FALSE(run.Ex.Execute());
        EXPECT_EQ(s.Writer.Written, c.Written);
        EXPECT_EQ(s.Writer.After, 1);
        EXPECT_EQ(reader->CloseCount, 1);
        ASSERT_EQ(run.Ex.Results().size(), 1u);
        EXPECT_EQ(run.Ex.Results()[0].Status, "Failed");
        EXPECT_NE(ReadFileBytes(run.Log).find(c.Message), std::string::npos);
    }
}

// Each item is listed once, however many of its steps failed: an item that
// failed before it had a name is listed by its index and its tables, and a
// shared writer that fails to finish after a last item that failed already
// adds nothing ("Succeeded" never too low).
TEST(Executor, FailedItemsAreListedOnceWithTheirTables) {
    // FailConfigAt picks the item whose configuration throws; LastFailsToOpen gives item 3 a
    // failing reader; FinishFails makes the shared writer's AfterWork throw "disk full".
    struct TCase {
        const char* Name;
        int FailConfigAt;
        bool LastFailsToOpen, FinishFails;
        std::vector<std::string> Summary; // from "Succeeded"
    } cases[] = {
        {"configuration fails",
         1,
         false,
         false,
         {"Succeeded 2 tables", "Failed (partly) 1 tables",
          "Failed (partly) tables:", "Item on index: 1 (source: T2, destination: D)"}},
        {"last fails, then the finish",
         -1,
         true,
         true,
         {"Succeeded 2 tables", "Failed (partly) 1 tables",
          "Failed (partly) tables:", "DB: test, Table: T3"}},
        {"last configuration fails, then the finish",
         2,
         false,
         true,
         {"Succeeded 2 tables", "Failed (partly) 1 tables",
          "Failed (partly) tables:", "Item on index: 2 (source: T3, destination: D)"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeSession s;
        s.Shared = true;
        s.FailConfigAt = c.FailConfigAt;
        for (int i = 0; i < 3; ++i) {
            if (i == 2 && c.LastFailsToOpen)
                s.Readers.push_back(std::make_unique<TFailingReader>());
            else
                s.Readers.push_back(
                    std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "V"}, TRows{{"1", "a"}}));
        }
        if (c.FinishFails) s.Writer.OnAfterWork = [] { throw Exception("disk full"); };
        TRun run(s);
        EXPECT_FALSE(run.Ex.Execute());
        // Only the summary from "Succeeded" on is compared; the whole log is printed on a
        // mismatch.
        EXPECT_EQ(Tail(run.Lines(), c.Summary.size()), c.Summary) << ReadFileBytes(run.Log);
        // Exactly one failed item, even when the finish fails after the last item has already
        // failed.
        EXPECT_EQ(run.Ex.FailedItems().size(), 1u);
        if (c.FinishFails) {
            EXPECT_EQ(s.Writer.After, 1);
            EXPECT_NE(
                ReadFileBytes(run.Log).find("ConvertSessionExecutor.Convert DataWriter.AfterWork Exception"),
                std::string::npos);
        }
    }
}

} // namespace
} // namespace velmora::test
