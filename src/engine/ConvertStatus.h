#pragma once
// The counters of one running item and the five events the outputers
// subscribe to. The row converter owns it and fires the events.
#include "core/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora {

class TConvertStatus;
using TConvertStatusEvent = std::function<void(TConvertStatus&)>;

class TConvertStatus : public TObject {
public:
    TConvertStatusEvent OnStart, OnEnd, OnError, OnMessage, OnProgress;

    long long TotalRows = -1; // -1: unknown
    long long SucceededRows = 0;
    long long ErrorCount = 0;
    double StartTick = 0, EndTick = 0; // milliseconds of a monotonic clock
    std::string Message;               // why the run stopped early
    std::string LastError;
    std::string SourceText, DestText;
    std::vector<std::string> Warnings; // values that arrived changed, one line per kind with its count

    // Milliseconds since StartTick.
    double Elapsed() const;

    void FireStart() { Fire(OnStart); }
    void FireEnd() { Fire(OnEnd); }
    void FireError() { Fire(OnError); }
    void FireMessage() { Fire(OnMessage); }
    void FireProgress() { Fire(OnProgress); }

private:
    void Fire(const TConvertStatusEvent& e) {
        if (e) e(*this);
    }
};

// Milliseconds of a monotonic clock.
double TickCount();

// "hh:mm:ss": the milliseconds rounded to whole seconds (halves to even)
// before they are split, so 59,600 ms give "00:01:00", never "00:00:60".
std::string FormatDuration(double milliseconds);

} // namespace velmora
