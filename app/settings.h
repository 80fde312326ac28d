// Build-time settings of the program: fixed when it is built, never changed while it runs.
// The CMake options LAYERCD_LOG, LAYERCD_SYNC_TIMING, LAYERCD_CHECKER_RATIO, LAYERCD_VIEW_TILT
// and LAYERCD_FRAME_DIR set them.
#pragma once

#ifndef LAYERCD_LOG
#define LAYERCD_LOG 0
#endif
#ifndef LAYERCD_SYNC_TIMING
#define LAYERCD_SYNC_TIMING 0
#endif
#ifndef LAYERCD_CHECKER_RATIO
#define LAYERCD_CHECKER_RATIO 0.05f
#endif
#ifndef LAYERCD_VIEW_TILT
#define LAYERCD_VIEW_TILT 0.0
#endif
#ifndef LAYERCD_FRAME_DIR
#define LAYERCD_FRAME_DIR "models/elephant/"
#endif

// Open "time.txt" and write the key, statistics and (with SyncTiming) pass lines.
constexpr bool LogEnabled = LAYERCD_LOG != 0;
// Wait for the GPU (glFinish) before every pass time reading.
constexpr bool SyncTiming = LAYERCD_SYNC_TIMING != 0;
// The "ratio" of the checker programs: their depth tolerance in world units.
constexpr float CheckerRatio = LAYERCD_CHECKER_RATIO;
// Tilt in degrees of the drag-turn axis and of the camera-move offsets about x.
constexpr double ViewTilt = LAYERCD_VIEW_TILT;
// Directory of elephant frames 2 to 48 (frame 1 is always models/elephant/elephant-01.ply).
constexpr const char* ElephFrameDir = LAYERCD_FRAME_DIR;

constexpr const char* ElephFirstFramePath = "models/elephant/elephant-01.ply";
constexpr const char* HHModelPath = "models/HangHausPolished.ply";
constexpr const char* ShaderRoot = "shaders/";
constexpr const char* TimeLogPath = "time.txt";
