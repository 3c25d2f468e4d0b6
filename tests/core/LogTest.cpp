/*
 * These tests check the logger with file and memory appenders. A named logger from TLog::GetLogger
 * passes each call to the appenders added to it. Each appender filters by its own level threshold
 * and formats the line with the time from the log clock. Loggers are shared by name and hold raw
 * appender pointers, so every test removes its appenders before they go out of scope. The tests
 * also cover the memory appender's size limit, the global logger feeding TDebugHelper,
 * TExceptionStat collecting errors, and file-appender failures reaching the caller.
 */
#include "core/Log.h"
#include "core/DebugHelper.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Installs a clock that always returns one time stamp, so the line texts can be compared exactly.
// The destructor clears the clock again.
struct TFixedClock {
    TFixedClock() {
        SetLogClock([] { return TLogTime{2018, 3, 19, 10, 15, 2, 123}; });
    }
    ~TFixedClock() { SetLogClock(nullptr); }
};

} // namespace

TEST(Log, LineShapesOfFileAndMemoryAppenders) {
    TFixedClock clock;
    std::string file = test::MakeTempDir() + "/log.txt";
    TFileLogAppender fileAppender(file);
    TMemoryLogAppender memory;
    TLogger& logger = TLog::GetLogger("LineShapes");
    logger.AddAppender(&fileAppender);
    logger.AddAppender(&memory);
    logger.Debug("Start");
    logger.Info("Row 1");
    logger.Error("Bad");
    logger.RemoveAppender(&fileAppender);
    logger.RemoveAppender(&memory);

    // File lines put the time in brackets, while memory lines separate it with a tab. Both show
    // milliseconds after a colon and end in CRLF.
    EXPECT_EQ(test::ReadFileBytes(file), "[2018-03-19 10:15:02:123] [debug]\tStart\r\n"
                                         "[2018-03-19 10:15:02:123] [info]\tRow 1\r\n"
                                         "[2018-03-19 10:15:02:123] [error]\tBad\r\n");
    EXPECT_EQ(memory.GetText(), "2018-03-19 10:15:02:123\t[debug]\tStart\r\n"
                                "2018-03-19 10:15:02:123\t[info]\tRow 1\r\n"
                                "2018-03-19 10:15:02:123\t[error]\tBad\r\n");
    EXPECT_EQ(memory.Lines().size(), 3u);
}

// A memory appender created without a level call takes debug lines, as the count of three shows.
TEST(Log, ThresholdsDecidePerAppender) {
    TMemoryLogAppender debug, info, error;
    info.SetInfoLevel();
    error.SetErrorLevel();
    TLogger& logger = TLog::GetLogger("Thresholds");
    for (auto* a : {&debug, &info, &error})
        logger.AddAppender(a);
    logger.Debug("d");
    logger.Info("i");
    logger.Error("e");
    EXPECT_EQ(debug.Lines().size(), 3u);
    EXPECT_EQ(info.Lines().size(), 2u);
    ASSERT_EQ(error.Lines().size(), 1u);
    EXPECT_NE(error.Lines()[0].find("[error]\te"), std::string::npos);
    // Removed appenders get nothing more.
    logger.RemoveAppender(&debug);
    logger.Info("later");
    EXPECT_EQ(debug.Lines().size(), 3u);
    logger.RemoveAppender(&info);
    logger.RemoveAppender(&error);
}

TEST(Log, MemoryLimitKeepsTheNewestText) {
    TFixedClock clock;
    TMemoryLogAppender memory(1024);
    TLogger& logger = TLog::GetLogger("Limit");
    logger.AddAppender(&memory);
    // Each line is 23 (time) + 1 + 8 ("[debug]\t") + message + 2 characters.
    std::string full;
    // Logs until the expected full text is longer than 1100 characters, so the 1024 limit must
    // have cut it.
    for (int i = 0; full.size() < 1100; ++i) {
        std::string msg = "message " + std::to_string(i);
        logger.Debug(msg);
        full += "2018-03-19 10:15:02:123\t[debug]\t" + msg + "\r\n";
    }
    logger.RemoveAppender(&memory);
    std::string text = memory.GetText();
    ASSERT_EQ(text.size(), 1024u);
    // A cut text starts with six dots and keeps the newest 1018 characters, so its length equals
    // the limit exactly.
    EXPECT_EQ(text.substr(0, 6), "......");
    EXPECT_EQ(text.substr(6), full.substr(full.size() - 1018));

    // Under the limit nothing is cut; MaxLength 0 never cuts.
    TMemoryLogAppender small(1024), unlimited(0);
    // Appending directly to an appender still puts the time from the fixed clock, which is still
    // installed, in front of the text.
    small.Append("x");
    for (int i = 0; i < 100; ++i)
        unlimited.Append(std::string(100, 'y'));
    EXPECT_EQ(small.GetText().substr(0, 6), "2018-0");
    EXPECT_GT(unlimited.GetText().size(), 10000u);
}

TEST(Log, LimitHoldsOverLongRuns) {
    // The buffer is trimmed lazily; the visible text must not depend on when.
    TMemoryLogAppender memory(100);
    std::string last;
    // The length is checked at scattered points during the run, since trimming may happen at any
    // time.
    for (int i = 0; i < 5000; ++i) {
        memory.Append("line " + std::to_string(i));
        if (i > 10 && i % 997 == 0) {
            EXPECT_EQ(memory.GetText().size(), 100u);
        }
    }
    std::string text = memory.GetText();
    EXPECT_EQ(text.size(), 100u);
    // The newest line is kept whole at the end.
    EXPECT_NE(text.find("line 4999\r\n"), std::string::npos);
}

TEST(Log, LoggerNamesIgnoreCaseAndGlobalFeedsTheDebugCollector) {
    // Both spellings return the same logger object.
    EXPECT_EQ(&TLog::GetLogger("CmdLine"), &TLog::GetLogger("cmdline"));
    TDebugHelper::ClearLog();
    // Lines from the global logger reach the collector that TDebugHelper reads. ClearLog empties
    // it.
    TLog::Global().Debug("collected");
    EXPECT_NE(TDebugHelper::GetLogText().find("[debug]\tcollected"), std::string::npos);
    TDebugHelper::ClearLog();
    EXPECT_EQ(TDebugHelper::GetLogText(), "");
}

// Only Error lines logged after Install count. ReportIfErrors passes the message and the collected
// error text to the reporter and then resets HasErrors.
TEST(Log, ErrorCollectorReportsOnlyWhenErrorsWereLogged) {
    std::vector<std::string> reports;
    TExceptionStat::SetReporter(
        [&](const std::string& m, const std::string& e) { reports.push_back(m + "|" + e); });
    TExceptionStat::Install();
    TLog::Global().Info("not an error");
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TExceptionStat::ReportIfErrors("nothing");
    EXPECT_TRUE(reports.empty());
    TLog::Global().Error("broken");
    EXPECT_TRUE(TExceptionStat::HasErrors());
    TExceptionStat::ReportIfErrors("Run finished with errors");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Run finished with errors|"), std::string::npos);
    EXPECT_NE(reports[0].find("[error]\tbroken"), std::string::npos);
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TExceptionStat::Uninstall();
    TExceptionStat::SetReporter(nullptr);
}

TEST(Log, FileAppenderFailuresReachTheCaller) {
    TFileLogAppender broken(test::MakeTempDir() + "/missing/dir/log.txt");
    // Writing into a folder that does not exist throws a std::exception out of Append.
    EXPECT_THROW(broken.Append("x"), std::exception);
    TFileLogAppender discard("");
    // An appender with an empty path drops the text without throwing.
    EXPECT_NO_THROW(discard.Append("x"));
}
