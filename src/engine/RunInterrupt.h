#pragma once
// A request to stop the run from outside the row loop: a signal handler
// (SIGINT, SIGTERM) records the signal, and the row loop, the executor and
// the index builds read it as the window's Stop. Safe to call from a signal
// handler (a lock-free atomic).
//
//   void OnSignal(int sig) { RequestInterrupt(sig); }
//   if (InterruptSignal() != 0) ...   // stop after the row in hand
namespace velmora {

void RequestInterrupt(int signal);
// The signal of the first request, 0 when none came.
int InterruptSignal();
void ClearInterrupt();

} // namespace velmora
