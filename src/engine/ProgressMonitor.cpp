/*
 * Turns row counts into bar positions, percent, counts-with-times and rate texts, and hands them
 * to the Show... hooks a descendant overrides. SetMax decides between a known total and an unknown
 * one (-1), and the later calls work from that choice. The terminal descendant limits redraws by
 * time rather than by UpdateStep and leaves the final state on its own line.
 */
#include "engine/ProgressMonitor.h"

#include "engine/ConvertStatus.h"

#include <algorithm>

namespace velmora {

void TTextProgressMonitor::SetMax(long long n) {
    // -1 marks an unknown total: the bar starts with a maximum of 0, and Position grows it as rows
    // arrive.
    FUnknownTotal = n == -1;
    FBarMax = n == -1 ? 0 : n;
    FMax = n;
    ShowBar(0, FBarMax);
}

void TTextProgressMonitor::Position(long long n) {
    // With no known total the bar stays one step short of full. At n = 41 it shows 41 of 42.
    if (FUnknownTotal) FBarMax = n + 1;
    ShowBar(std::clamp<long long>(n, 0, std::max<long long>(FBarMax, 0)), FBarMax);
}

std::string TTextProgressMonitor::PercentText(long long n) const {
    if (FMax <= 0) return {};
    char b[32];
    // 250 of a maximum of 1000 gives "25 %".
    std::snprintf(b, sizeof b, "%.0f %%", static_cast<double>(n) * 100.0 / static_cast<double>(FMax));
    return b;
}

std::string TTextProgressMonitor::ProgressText(long long n, double now) const {
    double elapsed = now - StartTick;
    double remaining = 0;
    // The time left is scaled from the share done. 250 of 1000 after 10 s gives 10 / 0.25 - 10 =
    // 30 s. With an unknown total or no rows yet it stays 0.
    if (n > 0 && FMax > 0 && !FUnknownTotal) remaining = elapsed / (static_cast<double>(n) / FMax) - elapsed;
    std::string total = FMax > 0 ? std::to_string(FMax) : "> " + std::to_string(n);
    return std::to_string(n) + " " + Unit + " / " + total + " " + Unit +
           "    Elapsed: " + FormatDuration(elapsed) + "    Remaining: " + FormatDuration(remaining);
}

void TTextProgressMonitor::SetProgress(long long n) {
    // With UpdateStep 100, n = 250 is skipped and n = 300 is shown.
    if (UpdateStep > 1 && n % UpdateStep != 0) return;
    Position(n);
    if (FMax > 0) ShowPercent(PercentText(n));
    SetStatusText(ProgressText(n, TickCount()));
}

void TTextProgressMonitor::SetFinal(long long n) {
    // The final count becomes the bar's maximum, so an unknown total ends on a full bar.
    if (FUnknownTotal) FBarMax = n;
    Position(n);
    if (FMax > 0) ShowPercent(PercentText(n));
}

void TTextProgressMonitor::Reset() {
    ShowBar(0, FBarMax);
    FStatus.clear();
    ShowStatus({});
    ShowPercent({});
    ShowMessage({});
}

void TTextProgressMonitor::SetStatusText(const std::string& text) {
    FStatus = text;
    ShowStatus(text);
}

// --- TTerminalProgressMonitor ---

void TTerminalProgressMonitor::SetProgress(long long n) {
    double now = TickCount();
    // FLastShown starts far in the past, so the first call always draws.
    if (now - FLastShown < 200) return; // a terminal needs no more than five lines a second
    FLastShown = now;
    long long step = UpdateStep;
    // The time limit replaces the count step. Without this, a call that passed the time check
    // would still be dropped for a count that is not a multiple of UpdateStep.
    UpdateStep = 1;
    TTextProgressMonitor::SetProgress(n);
    UpdateStep = step;
}

void TTerminalProgressMonitor::SetFinal(long long n) {
    TTextProgressMonitor::SetFinal(n);
    // Redraws with the final count whatever the time limit, then ends the line so this state stays
    // visible.
    SetStatusText(ProgressText(n, TickCount()));
    Finish();
}

void TTerminalProgressMonitor::ShowStatus(const std::string& text) {
    if (!FOut || text.empty()) return;
    double elapsed = (TickCount() - StartTick) / 1000.0;
    std::string line = text;
    // Rows per second after the counts.
    size_t slash = text.find(' ');
    // n is the count parsed from the start of the text, and 0 when the text has no space. The
    // ticks are divided by 1000 above, so the rate is per second: 5000 records after 2.5 s adds
    // "2000 records/s".
    long long n = slash == std::string::npos ? 0 : std::atoll(text.c_str());
    if (elapsed > 0.05)
        line += "    " + std::to_string(static_cast<long long>(n / elapsed)) + " " + Unit + "/s";
    // "\r" returns to the line's start and "\x1b[K" erases what is left of a longer earlier line.
    std::fprintf(FOut, "\r%s\x1b[K", line.c_str());
    std::fflush(FOut);
    FLineOpen = true;
}

void TTerminalProgressMonitor::Finish() {
    if (!FOut || !FLineOpen) return;
    std::fputc('\n', FOut);
    std::fflush(FOut);
    FLineOpen = false;
}

} // namespace velmora
