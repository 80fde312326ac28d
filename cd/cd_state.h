// Collision state: the lazily uploaded view, the log and the statistics of the tests. Write
// rules:
// - ViewDirty: set by whoever changes ViewMatrix (the input handlers, RunProbePose), cleared by
//   RunCollisionTest when it uploads the view to the collision programs.
// - TimeLog: opened by InitScene when LogEnabled; the collision passes and the key handlers
//   append lines.
// - TotalTestTime, TestCount: RunCollisionTest only.
// - PenetrationMeasured: on from the start; only a benchmark that weighs the penetration pass
//   turns it off, between two tests.
// The record of the last full test (LastFullTest) is declared beside the function that
// writes it.
#pragma once

#include <GL/glew.h>

#include <fstream>

#ifndef LAYERCD_LOG
#define LAYERCD_LOG 0
#endif
#ifndef LAYERCD_SYNC_TIMING
#define LAYERCD_SYNC_TIMING 0
#endif

// Open "time.txt" and write the key, statistics and (with SyncTiming) pass lines: the
// LAYERCD_LOG build setting.
constexpr bool LogEnabled = LAYERCD_LOG != 0;
// Wait for the GPU (glFinish) before every pass time reading: LAYERCD_SYNC_TIMING.
constexpr bool SyncTiming = LAYERCD_SYNC_TIMING != 0;
constexpr const char* TimeLogPath = "time.txt";

extern bool ViewDirty;  // the collision programs hold an older "view_matrix"
extern std::ofstream TimeLog;

// Statistics of the P key: wall time in ms of every collision test, and their number.
extern double TotalTestTime;
extern int TestCount;

// Whether the two-layer test runs the penetration pass (the contact's depth and normal).
extern bool PenetrationMeasured;
