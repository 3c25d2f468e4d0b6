#pragma once
#include "core/Log.h"

#include <functional>
#include <string>

namespace velmora {

// The debug collector: every "Global" message at any level, the last
// 524,288 characters of it, for the log viewer and problem reports.
class TDebugHelper {
public:
    static constexpr size_t MaxLength = 524288;
    static TMemoryLogAppender& Collector();
    static std::string GetLogText() { return Collector().GetText(); }
    static void ClearLog() { Collector().Clear(); }
};

// The error collector of graphical runs: error messages of "Global", limited
// to 1,024 characters. It exists only between Install and Uninstall.
class TExceptionStat {
public:
    static constexpr size_t MaxLength = 1024;
    // Creates the collector and adds it to the "Global" logger.
    static void Install();
    static void Uninstall();
    static bool Installed();
    static bool HasErrors();
    static void ClearErrors();
    static std::string GetErrors();
    // When errors were collected: show the problem report with `message`
    // (through the reporter the user interface installs) and clear them.
    static void ReportIfErrors(const std::string& message);
    // The problem-report dialog: message and collected error text.
    using TReporter = std::function<void(const std::string& message, const std::string& errors)>;
    static void SetReporter(TReporter reporter);
    static void Report(const std::string& message);
};

} // namespace velmora
