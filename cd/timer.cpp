#include "cd/timer.h"

#include <chrono>

#include "cd/cd_state.h"
#include "render/binding.h"

double TicksPerMs = 0.0;
int64_t TimerStart = 0;

// steady_clock stands in for a performance counter: its tick period is known at compile
// time, so the frequency query cannot fail and there is nothing to report.
void StartTimer() {
    using Clock = std::chrono::steady_clock;
    const double ticksPerSecond =
        static_cast<double>(Clock::period::den) / static_cast<double>(Clock::period::num);
    TicksPerMs = ticksPerSecond / 1000.0;
    TimerStart = Clock::now().time_since_epoch().count();
}

double ElapsedMs() {
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<double>(now - TimerStart) / TicksPerMs;
}

double TimedDraw(int obj) {
    StartTimer();
    DrawCollisionObject(obj);
    if (SyncTiming) glFinish();
    return ElapsedMs();
}
