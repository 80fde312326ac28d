// The pass timer of the collision passes: milliseconds since the last StartTimer, over a
// monotonic high-resolution clock.
#pragma once

#include <cstdint>

extern double TicksPerMs;   // clock ticks per millisecond
extern int64_t TimerStart;  // clock value taken by the last StartTimer

void StartTimer();
double ElapsedMs();

// StartTimer, DrawCollisionObject(obj), glFinish only with SyncTiming, then the elapsed
// milliseconds.
double TimedDraw(int obj);
