// The row converter with in-memory readers and writers: stop conditions,
// row windows, error handling and the bad-row file.
#include "EngineTestSupport.h"

#include "engine/ConvertItem.h"
#include "engine/DataWriter.h"
#include "engine/IterativeConverter.h"
#include "engine/Outputer.h"

#include <climits>
#include <filesystem>

namespace velmora::test {

// Keeps the rows written; "<set error>" fails SetValue, "<write error>" fails Write.
class TMemoryWriter : public TDataWriter {
public:
    explicit TMemoryWriter(int columns) : FColumns(columns) {}
    std::vector<std::string> GetFieldNames() const override {
        std::vector<std::string> n;
        for (int i = 0; i < FColumns; ++i)
            n.push_back("F" + std::to_string(i));
        return n;
    }
    void BeforeWork() override { ++BeforeCount; }
    void AfterWork() override {
        ++AfterCount;
        if (FailAfterWork) throw Exception("disk full");
    }
    void BeginRecord() override { FRow.clear(); }
    void SetValue(int, const std::string& v) override {
        if (v == "<set error>") throw Exception("bad value");
        FRow.push_back(v);
    }
    void Write() override {
        for (const auto& v : FRow)
            if (v == "<write error>") throw Exception("write failed");
        Rows.push_back(FRow);
    }
    std::string GetDescText() const override { return "To Table: MEM"; }
    bool ReplacesRows() const override { return Replace; }
    void Compact() override { ++CompactCount; }

    TRows Rows;
    int BeforeCount = 0, AfterCount = 0, CompactCount = 0;
    bool FailAfterWork = false;
    bool Replace = false;

private:
    int FColumns;
    std::vector<std::string> FRow;
};

class TTestItem : public TConvertItem {
public:
    TTestItem(TDataReader* r, TDataWriter* w) {
        SetReader(r);
        SetWriter(w);
    }
};

TRows Numbered(int n, int failAt1 = -1, int failAt2 = -1, int failAt3 = -1,
               const char* failure = "<write error>") {
    TRows rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({std::to_string(i), i == failAt1 || i == failAt2 || i == failAt3 ? failure : "v"});
    return rows;
}

namespace {

TEST(Converter, ErrorAllowanceStopsBeforeTheRowAfterTheLimit) {
    TMemoryReader r({"ID", "V"}, Numbered(20, 3, 5, 9));
    r.BadFileName = MakeTempDir() + "/memory_bad.csv";
    TMemoryWriter w(2);
    TTestItem item(&r, &w);
    item.ErrorsToAllow = 2;
    TGridDataConverter c;
    c.SetConvertItem(&item);
    c.Execute();
    EXPECT_EQ(c.Status().Message, "Maxinum error count (2) exceeded. ");
    EXPECT_EQ(c.LoopCount, 9); // stopped before row 10
    EXPECT_EQ(c.Status().ErrorCount, 3);
    EXPECT_EQ(c.Status().SucceededRows, 6);
    EXPECT_EQ(w.Rows.size(), 6u);
}

TEST(Converter, RowWindow) {
    struct TCase {
        int Rows;
        long long Skip, Take;
        long long ExpectFirst, ExpectCount;
        long long DeclaredCount; // -1: unknown
    } cases[] = {
        {100, 10, 5, 11, 5, 100},
        {12, 10, 5, 11, 2, 12},
        {8, 10, 5, 0, 0, 8},     // window beyond the rows: nothing, no error
        {100, 10, 5, 11, 5, -1}, // unknown count: the window still ends at 5 rows
        {30, 0, 5, 1, 5, 3},     // a count that is too small does not cut the window
        // Counts past what a row number holds: the first row lies past every row.
        {8, INT_MAX, 5, 0, 0, -1},
        {8, 4294967296LL, 5, 0, 0, -1},
        {8, LLONG_MAX, LLONG_MAX, 0, 0, -1},
        {8, 2, LLONG_MAX, 3, 6, 8},
    };
    for (const TCase& k : cases) {
        TMemoryReader r({"ID", "V"}, Numbered(k.Rows), k.DeclaredCount);
        TMemoryWriter w(2);
        TTestItem item(&r, &w);
        item.LoadRowsType = "Part";
        item.SkipRows = k.Skip;
        item.LoadRows = k.Take;
        TGridDataConverter c;
        c.SetConvertItem(&item);
        EXPECT_NO_THROW(c.Execute());
        ASSERT_EQ(static_cast<long long>(w.Rows.size()), k.ExpectCount) << k.Rows << "/" << k.DeclaredCount;
        if (k.ExpectCount) {
            EXPECT_EQ(w.Rows[0][0], std::to_string(k.ExpectFirst));
        }
        EXPECT_EQ(c.Status().SucceededRows, k.ExpectCount);
    }
}

// Replace with a row window that selects none of the rows its source has
// fails before the writer starts, whatever count the source declares; an
// empty source is replaced by nothing. Append converts what the window
// selects, nothing included.
TEST(Converter, ReplaceWithAWindowThatSelectsNoRowLeavesTheDestination) {
    const std::string noRow =
        "Error: Load rows (0) selects no row of the source; the rows of the destination are not replaced";
    const struct Case {
        int Rows, Skip, Take;
        long long Declared; // -1: unknown, 0: not counted yet
        std::string Error;
    } cases[] = {
        {20, 20, 5, -1, "Error: Skip rows (20) >= Total rows (20)"},
        {20, 25, 5, 0, "Error: Skip rows (25) >= Total rows (20)"},
        {20, 25, 5, 3, "Error: Skip rows (25) >= Total rows (20)"},
        {20, 3, 0, -1, noRow},
        {20, 25, 0, -1, "Error: Skip rows (25) >= Total rows (20)"},
        {0, 0, 0, -1, ""}, // an empty source empties the destination
        {0, 5, 5, -1, ""},
        {20, 19, 5, -1, ""}, // the last row
    };
    for (const Case& k : cases) {
        for (bool replace : {true, false}) {
            SCOPED_TRACE(std::to_string(k.Skip) + "/" + std::to_string(k.Take) + "/" +
                         std::to_string(k.Declared) + (replace ? " replace" : " append"));
            TMemoryReader r({"ID", "V"}, Numbered(k.Rows), k.Declared);
            TMemoryWriter w(2);
            w.Replace = replace;
            TTestItem item(&r, &w);
            item.LoadRowsType = "Part";
            item.SkipRows = k.Skip;
            item.LoadRows = k.Take;
            TGridDataConverter c;
            c.SetConvertItem(&item);
            const std::string error = replace ? k.Error : std::string();
            EXPECT_EQ(ErrorOf([&] { c.Execute(); }), error);
            EXPECT_EQ(w.BeforeCount, error.empty() ? 1 : 0);
            EXPECT_EQ(w.Rows.size(), k.Skip < k.Rows && error.empty() ? std::min<size_t>(1, k.Take) : 0u);
        }
    }
}

// Only a run that read its source to the end lets the writer compact the
// destination; one ended by the error limit keeps what the old rows left.
TEST(Converter, OnlyACompleteRunCompacts) {
    for (int errors : {0, 2}) {
        TMemoryReader r({"ID", "V"}, Numbered(10, errors ? 3 : -1, errors ? 4 : -1));
        r.BadFileName = MakeTempDir() + "/memory_bad.csv";
        TMemoryWriter w(2);
        w.Replace = true;
        TTestItem item(&r, &w);
        item.ErrorsToAllow = 1;
        TGridDataConverter c;
        c.SetConvertItem(&item);
        c.Execute();
        EXPECT_EQ(c.ReachedEnd, errors == 0);
        EXPECT_EQ(w.CompactCount, errors == 0 ? 1 : 0);
    }
}

TEST(Converter, EveryRowIsReadWhateverTheDeclaredCount) {
    // A table that declares 3 rows and holds 4, or whose count is unknown.
    for (long long declared : {3LL, -1LL, 0LL}) {
        TMemoryReader r({"ID", "V"}, Numbered(4), declared);
        TMemoryWriter w(2);
        TTestItem item(&r, &w);
        TGridDataConverter c;
        c.SetConvertItem(&item);
        c.Execute();
        EXPECT_EQ(w.Rows.size(), 4u) << declared;
        EXPECT_EQ(c.Status().TotalRows, 4) << declared; // corrected at the end
    }
}

TEST(Converter, SkipRowsBeyondAKnownCountFails) {
    TMemoryReader r({"ID", "V"}, Numbered(8));
    TMemoryWriter w(2);
    r.Open(); // the count of an earlier opening
    r.Close();
    TTestItem item(&r, &w);
    item.LoadRowsType = "part";
    item.SkipRows = 8;
    EXPECT_EQ(ErrorOf([&] { item.Prepare(); }), "Error: Skip rows (8) >= Total rows (8)");
}

TEST(Converter, BadRowFileOnlyForSetAndWriteErrors) {
    std::string folder = MakeTempDir();
    std::string bad = folder + "/t_bad.csv";
    // Runs five rows whose second carries `failure`; returns the run's log.
    auto run = [&](const char* failure) {
        TMemoryReader r({"ID", "V"}, Numbered(5, 2, -1, -1, failure));
        r.BadFileName = bad;
        TMemoryWriter w(2);
        TTestItem item(&r, &w);
        TGridDataConverter c;
        c.SetConvertItem(&item);
        TLogConvertOutputer out;
        out.SetProgressMonitor(nullptr);
        out.LogFile = folder + "/run.log";
        std::filesystem::remove(out.LogFile);
        out.Bind(c.Status());
        c.Execute();
        return ReadFileBytes(out.LogFile);
    };
    struct TCase {
        const char* Failure;
        bool ExpectFile;
    } cases[] = {{"<read error>", false}, {"<set error>", true}, {"<write error>", true}, {"v", false}};
    for (const TCase& k : cases) {
        std::filesystem::remove(bad);
        std::string log = run(k.Failure);
        EXPECT_EQ(std::filesystem::exists(bad), k.ExpectFile) << k.Failure;
        EXPECT_EQ(log.find("Please see the Bad File: " + bad + ".") != std::string::npos, k.ExpectFile)
            << log;
        // The line that says what the file's columns are, to fix and re-load its rows.
        EXPECT_EQ(log.find("] The bad-row file \"" + bad +
                           "\" holds the columns ID, V, in this order (no "
                           "header line), for the destination fields F0, F1.\r\n") != std::string::npos,
                  k.ExpectFile)
            << log;
        if (k.ExpectFile) {
            std::string bytes = ReadFileBytes(bad);
            EXPECT_EQ(bytes, "\xEF\xBB\xBF\"2\",\"" + std::string(k.Failure) + "\"\r\n");
        }
        if (std::string(k.Failure) == "<read error>") {
            EXPECT_NE(log.find("Read Data Error, at:  Row 2"), std::string::npos) << log;
        }
    }
    // The next run's file keeps the one before as its one ".bak".
    WriteFileBytes(bad, "earlier run");
    WriteFileBytes(bad + ".bak", "older");
    run("<set error>");
    EXPECT_EQ(ReadFileBytes(bad + ".bak"), "earlier run");
    EXPECT_FALSE(std::filesystem::exists(bad + ".bak.bak"));
}

TEST(Converter, WriteErrorLinesListEveryColumn) {
    TMemoryReader r({"ID", "V"}, Numbered(1, 1));
    r.BadFileName = MakeTempDir() + "/x_bad.csv";
    TMemoryWriter w(2);
    TTestItem item(&r, &w);
    TGridDataConverter c;
    c.SetConvertItem(&item);
    std::string first;
    c.Status().OnError = [&](TConvertStatus& s) {
        if (first.empty()) first = s.LastError;
    };
    c.Execute();
    EXPECT_EQ(first, "Write Data Error, at:  Row 1\r\nCol: 0  Value: 1  Length: 1\r\nCol: 1  Value: <write "
                     "error>  Length: "
                     "13\r\n\r\nwrite failed");
}

TEST(Converter, FailedFinalCommitFailsTheItem) {
    TMemoryReader r({"ID", "V"}, Numbered(3));
    TMemoryWriter w(2);
    w.FailAfterWork = true;
    TTestItem item(&r, &w);
    TGridDataConverter c;
    c.SetConvertItem(&item);
    EXPECT_EQ(ErrorOf([&] { c.Execute(); }), "disk full");
    EXPECT_EQ(w.AfterCount, 1);
    EXPECT_EQ(r.CloseCount, 1);
}

TEST(Converter, ReaderIsClosedAndWriterEndedWhenAStepFails) {
    TMemoryReader r({"ID", "V", "EXTRA"}, {{"1", "a", "b"}});
    TMemoryWriter w(2); // fewer columns than the reader
    TTestItem item(&r, &w);
    TGridDataConverter c;
    c.SetConvertItem(&item);
    EXPECT_EQ(ErrorOf([&] { c.Execute(); }),
              "ReadColumnCount: 3 > WriteColumnCount: 2, SourceOptions.SelectedColumnCount: 0, "
              "SourceOptions.OriginColumnCount: 0. ");
    EXPECT_EQ(w.BeforeCount, 0); // nothing was started, nothing changed
    EXPECT_EQ(r.CloseCount, 1);
}

TEST(Outputers, DurationAndLogLines) {
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    EXPECT_EQ(FormatDuration(59600), "00:01:00");
    EXPECT_EQ(FormatDuration(3599600), "01:00:00");
    EXPECT_EQ(FormatDuration(2500), "00:00:02"); // halves to even
    EXPECT_EQ(FormatDuration(3500), "00:00:04");

    TTextProgressMonitor m;
    m.SetMax(-1);
    EXPECT_EQ(m.ProgressText(40, m.StartTick),
              "40 records / > 40 records    Elapsed: 00:00:00    Remaining: 00:00:00");
    m.SetMax(250);
    EXPECT_EQ(m.PercentText(125), "50 %");
}

// Counts how often the bar moved and keeps the last texts.
class TRecordingMonitor : public TTextProgressMonitor {
public:
    int BarMoves = 0;
    std::string Status, Message;

protected:
    void ShowBar(long long position, long long) override { BarMoves += position > 0; }
    void ShowStatus(const std::string& text) override { Status = text; }
    void ShowMessage(const std::string& text) override { Message = text; }
};

TEST(Outputers, ProgressStepsAndTheEndOfAnItemWithFailedRows) {
    struct TCase {
        int Rows;
        int Moves; // progress updates before the final one
    } cases[] = {{50, 50}, {250, 83}, {50000, 499}};
    for (const TCase& k : cases) {
        TRows rows = Numbered(k.Rows, 2, 4, 6);
        TMemoryReader r({"ID", "V"}, rows);
        r.BadFileName = MakeTempDir() + "/p_bad.csv";
        TMemoryWriter w(2);
        TTestItem item(&r, &w);
        TGridDataConverter c;
        c.SetConvertItem(&item);
        auto monitor = std::make_unique<TRecordingMonitor>();
        TRecordingMonitor* m = monitor.get();
        TProgressConvertOutputer out(std::move(monitor));
        std::vector<std::string> lines;
        out.OnOutputLine = [&](const std::string& l) { lines.push_back(l); };
        out.Bind(c.Status());
        c.Execute();
        EXPECT_EQ(m->BarMoves, k.Moves + 1) << k.Rows; // + the final position
        EXPECT_NE(m->Status.find(std::to_string(k.Rows - 3) + " records,    Elapsed: "), std::string::npos)
            << m->Status;
        EXPECT_NE(m->Status.find(".    3 rows can not convert."), std::string::npos) << m->Status;
        EXPECT_EQ(m->Message.rfind("Error, please see log.    ", 0), 0u) << m->Message;
        EXPECT_EQ(lines.back(), m->Status);
    }
}

// Messages of an item (here the error allowance running out) go into the
// output and the log as they come, and the last one onto the message label.
TEST(Outputers, MessagesReachTheOutputAndTheLog) {
    TRows rows = Numbered(20, 2, 4, 6);
    TMemoryReader r({"ID", "V"}, rows);
    r.BadFileName = MakeTempDir() + "/m_bad.csv";
    TMemoryWriter w(2);
    TTestItem item(&r, &w);
    item.ErrorsToAllow = 1;
    TGridDataConverter c;
    c.SetConvertItem(&item);
    auto monitor = std::make_unique<TRecordingMonitor>();
    TRecordingMonitor* m = monitor.get();
    TProgressConvertOutputer out(std::move(monitor));
    out.LogFile = MakeTempDir() + "/run.log";
    std::vector<std::string> lines;
    out.OnOutputLine = [&](const std::string& l) { lines.push_back(l); };
    out.Bind(c.Status());
    c.Execute();
    const std::string message = "Maxinum error count (1) exceeded. ";
    EXPECT_NE(std::find(lines.begin(), lines.end(), message), lines.end());
    EXPECT_NE(ReadFileBytes(out.LogFile).find(message), std::string::npos);
    EXPECT_NE(m->Message.find(message), std::string::npos) << m->Message;
}

} // namespace
} // namespace velmora::test
