/*
 * Provides the run's clock and its duration text: milliseconds from a steady clock, formatted as
 * hours, minutes and seconds.
 */
#include "engine/ConvertStatus.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace velmora {

double TickCount() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double TConvertStatus::Elapsed() const {
    return TickCount() - StartTick;
}

std::string FormatDuration(double milliseconds) {
    // Negative values and NaN become 0; NaN fails the comparison.
    if (!(milliseconds > 0)) milliseconds = 0;
    long long total = std::llrint(milliseconds / 1000.0); // default rounding: halves to even
    char buf[64];
    // For example, 3,725,000 ms is 3725 s, which prints "01:02:05". Hours do not wrap, so 100
    // hours print "100".
    std::snprintf(buf, sizeof buf, "%.2lld:%.2lld:%.2lld", total / 3600, total / 60 % 60, total % 60);
    return buf;
}

} // namespace velmora
