/*
 * Keeps two in-memory log collectors and a report callback, each held in a function-local static.
 * The debug collector is built on first use and lives for the whole run. The error collector
 * exists only between Install and Uninstall; the other TExceptionStat calls check for it first, so
 * they do nothing or return empty before Install.
 */
#include "core/DebugHelper.h"

#include <memory>

namespace velmora {

namespace {

// A null pointer means the error collector is not installed.
std::unique_ptr<TMemoryLogAppender>& ErrorCollector() {
    static std::unique_ptr<TMemoryLogAppender> collector;
    return collector;
}

TExceptionStat::TReporter& Reporter() {
    static TExceptionStat::TReporter reporter;
    return reporter;
}

} // namespace

TMemoryLogAppender& TDebugHelper::Collector() {
    static TMemoryLogAppender collector(MaxLength);
    return collector;
}

void TExceptionStat::Install() {
    // A second Install does nothing, so the logger never holds the appender twice.
    if (ErrorCollector()) return;
    ErrorCollector() = std::make_unique<TMemoryLogAppender>(MaxLength);
    ErrorCollector()->SetErrorLevel();
    TLog::Global().AddAppender(ErrorCollector().get());
}

void TExceptionStat::Uninstall() {
    if (!ErrorCollector()) return;
    // The appender is removed from the logger before it is destroyed, so the logger is never left
    // pointing at a freed object.
    TLog::Global().RemoveAppender(ErrorCollector().get());
    ErrorCollector().reset();
}

bool TExceptionStat::Installed() {
    return ErrorCollector() != nullptr;
}

bool TExceptionStat::HasErrors() {
    return ErrorCollector() && !ErrorCollector()->GetText().empty();
}

void TExceptionStat::ClearErrors() {
    if (ErrorCollector()) ErrorCollector()->Clear();
}

std::string TExceptionStat::GetErrors() {
    return ErrorCollector() ? ErrorCollector()->GetText() : std::string();
}

void TExceptionStat::SetReporter(TReporter reporter) {
    Reporter() = std::move(reporter);
}

void TExceptionStat::Report(const std::string& message) {
    // Without a reporter nothing happens and the errors stay collected.
    if (Reporter()) Reporter()(message, GetErrors());
}

void TExceptionStat::ReportIfErrors(const std::string& message) {
    if (!HasErrors()) return;
    Report(message);
    // Clearing after the report keeps the same errors from being reported again on the next call.
    ClearErrors();
}

} // namespace velmora
