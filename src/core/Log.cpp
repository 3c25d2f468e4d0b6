/*
 * Routes log messages from named loggers to their appenders, which write them with a timestamp
 * either to a file or to a bounded in-memory buffer. GetLogger creates each logger on first use
 * and hooks the debug collector onto the global one. All timestamps come from LogNow, which uses
 * an installed clock when one is set and the local system time otherwise. File writes are
 * serialized by their own mutex, while loggers, appender lists and memory buffers share one
 * recursive lock.
 */
#include "core/Log.h"

#include "core/DebugHelper.h"
#include "platform/StringUtil.h"
#include "platform/TextFile.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

namespace velmora {

namespace {

// A function-local static, initialized on first call, so code that logs during static
// initialization still finds a constructed clock.
std::function<TLogTime()>& Clock() {
    static std::function<TLogTime()> clock;
    return clock;
}

std::mutex& FileLogLock() {
    static std::mutex m;
    return m;
}

// Loggers, their appender lists and the memory appenders are used from the
// reader thread of a run as well: one lock for all of them. Recursive, for
// an appender that logs itself.
std::recursive_mutex& LogLock() {
    static std::recursive_mutex m;
    return m;
}

TLogTime SystemNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // The milliseconds within the current second, since to_time_t drops the fraction.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // localtime_r writes into the caller's tm instead of a shared buffer; tm_year counts from 1900
    // and tm_mon from 0, hence the offsets below.
    localtime_r(&secs, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,          tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     static_cast<int>(ms)};
}

} // namespace

const char* LogLevelTag(TLogLevel level) {
    switch (level) {
    case llDebug:
        return "[debug]\t";
    case llInfo:
        return "[info]\t";
    case llWarn:
        return "[warn]\t";
    case llError:
        return "[error]\t";
    case llFatal:
        return "[fatal]\t";
    }
    // Reached only for a value outside the five enum levels.
    return "";
}

std::string FormatLogTime(const TLogTime& t) {
    char buf[40];
    // Every field is zero-padded and the milliseconds follow a colon: a millisecond value of 5
    // prints as "005".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d:%03d", t.Year, t.Month, t.Day, t.Hour,
                  t.Minute, t.Second, t.Millisecond);
    return buf;
}

void SetLogClock(std::function<TLogTime()> clock) {
    Clock() = std::move(clock);
}

TLogTime LogNow() {
    // An empty std::function tests false, so SetLogClock({}) falls back to the system clock.
    return Clock() ? Clock()() : SystemNow();
}

void TFileLogAppender::Append(const std::string& taggedText) {
    if (FileName.empty()) return;
    // The timestamp and line are built before taking the lock, so the lock covers only the file
    // write.
    std::string line = "[" + FormatLogTime(LogNow()) + "] " + taggedText + "\r\n";
    std::lock_guard lock(FileLogLock());
    AppendFileUtf8(FileName, line);
}

void TMemoryLogAppender::Append(const std::string& taggedText) {
    std::lock_guard lock(LogLock());
    FText += FormatLogTime(LogNow());
    FText += '\t';
    FText += taggedText;
    FText += "\r\n";
    // Bound the buffer at twice the limit; the visible text is cut in Trim.
    if (MaxLength > 0 && FText.size() > 2 * MaxLength + 64) Trim();
}

void TMemoryLogAppender::Trim() const {
    if (MaxLength == 0 || FText.size() <= MaxLength) return;
    // Example: MaxLength 100 keeps the last 94 characters behind "......", 100 in all; a MaxLength
    // of 4 keeps none and shortens the dots to "....".
    size_t keep = MaxLength > 6 ? MaxLength - 6 : 0;
    size_t start = FText.size() - keep;
    FText = std::string("......").substr(0, MaxLength) + FText.substr(start);
}

std::string TMemoryLogAppender::GetText() const {
    std::lock_guard lock(LogLock());
    // Trimming rewrites the mutable buffer even in a const call, so it has to run under the lock.
    Trim();
    return FText;
}

std::vector<std::string> TMemoryLogAppender::Lines() const {
    std::vector<std::string> lines;
    std::string text = GetText();
    size_t pos = 0;
    while (pos < text.size()) {
        // The loop stops once pos reaches the end, so a final CR LF does not produce an empty last
        // line.
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

void TMemoryLogAppender::Clear() {
    std::lock_guard lock(LogLock());
    FText.clear();
}

void TLogger::AddAppender(TLogAppender* appender) {
    std::lock_guard lock(LogLock());
    FAppenders.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    std::lock_guard lock(LogLock());
    // std::erase removes every occurrence, so an appender added twice is removed completely.
    std::erase(FAppenders, appender);
}

void TLogger::Log(TLogLevel level, const std::string& text) {
    std::lock_guard lock(LogLock());
    for (TLogAppender* a : FAppenders)
        if (level >= a->Level) a->Append(std::string(LogLevelTag(level)) + text);
}

TLogger& TLog::GetLogger(const std::string& name) {
    std::lock_guard lock(LogLock());
    static std::map<std::string, std::unique_ptr<TLogger>> loggers;
    // The lowercased key makes "Global" and "GLOBAL" the same logger.
    std::string key = LowerCase(name);
    auto it = loggers.find(key);
    if (it != loggers.end()) return *it->second;
    // Entries are never removed, so the returned reference stays valid for the rest of the
    // process.
    TLogger& logger = *(loggers[key] = std::make_unique<TLogger>());
    // The debug collector listens to "Global" for the whole process.
    if (key == "global") logger.AddAppender(&TDebugHelper::Collector());
    return logger;
}

} // namespace velmora
