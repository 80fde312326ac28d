// GPU time of the parts of a collision test, from GL_TIME_ELAPSED queries: recorded together
// while the test issues its passes and read once at its end, after the test's read-back, when
// the GPU has finished them (a result not ready then is left unmeasured, never waited for).
#pragma once

enum GpuPart { GpuCapture, GpuChecks, GpuFull, GpuPartCount };

// Whether the context offers timer queries (GL 3.3 or ARB_timer_query); InitScene asks.
void DetectGpuTimers();
// Times the passes issued until EndGpuPart as part `part` (parts do not nest).
void BeginGpuPart(GpuPart part);
void EndGpuPart();
// The milliseconds of each part since the last read, summed over its spans; -1 for a part
// that was not timed, or whose result was not ready.
void ReadGpuParts(double ms[GpuPartCount]);
