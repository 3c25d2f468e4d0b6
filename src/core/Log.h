#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

enum TLogLevel : uint8_t { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4 };

// "[debug]\t", "[info]\t", ...
const char* LogLevelTag(TLogLevel level);

// Local wall-clock time as the log lines show it.
struct TLogTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
// "yyyy-mm-dd hh:mm:ss:zzz"
std::string FormatLogTime(const TLogTime& t);
// The clock of every appender; tests install a fixed one. An empty function
// restores the system clock.
void SetLogClock(std::function<TLogTime()> clock);
TLogTime LogNow();

class TLogAppender {
public:
    virtual ~TLogAppender() = default;
    uint8_t Level = llDebug;
    void SetDebugLevel() { Level = llDebug; }
    void SetInfoLevel() { Level = llInfo; }
    void SetErrorLevel() { Level = llError; }
    // Writes one tagged message.
    virtual void Append(const std::string& taggedText) = 0;
};

// Appends "[time] <tagged text>" CR LF to a file, opening and closing it for
// every message under one process-wide lock. An empty file name discards.
class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(std::string fileName) : FileName(std::move(fileName)) {}
    std::string FileName;
    void Append(const std::string& taggedText) override;
};

// Keeps "time<TAB><tagged text>" lines in memory. With MaxLength > 0 the text
// (every line followed by CR LF) never exceeds MaxLength characters: when it
// would, it becomes "......" followed by its last MaxLength - 6 characters.
class TMemoryLogAppender : public TLogAppender {
public:
    explicit TMemoryLogAppender(size_t maxLength = 0) : MaxLength(maxLength) {}
    size_t MaxLength;
    void Append(const std::string& taggedText) override;
    std::string GetText() const;
    std::vector<std::string> Lines() const;
    void Clear();

private:
    // Untrimmed text; trimmed lazily, which gives the same result as trimming
    // after every line without copying the whole buffer each time.
    mutable std::string FText;
    void Trim() const;
};

// A named logger: passes each message to its appenders (not owned) in the
// order they were added. Loggers may be used from several threads: messages
// reach the appenders one at a time.
class TLogger {
public:
    void AddAppender(TLogAppender* appender);
    void RemoveAppender(TLogAppender* appender);
    const std::vector<TLogAppender*>& Appenders() const { return FAppenders; }

    void Debug(const std::string& text) { Log(llDebug, text); }
    void Info(const std::string& text) { Log(llInfo, text); }
    void Error(const std::string& text) { Log(llError, text); }
    void Log(TLogLevel level, const std::string& text);

private:
    std::vector<TLogAppender*> FAppenders;
};

// The process-wide registry of loggers. "Global" is every folder's default
// target and carries the debug collector (see DebugHelper.h) from the start.
class TLog {
public:
    // Creates and registers the logger on first use; names ignore case.
    static TLogger& GetLogger(const std::string& name);
    static TLogger& Global() { return GetLogger("Global"); }
};

} // namespace velmora
