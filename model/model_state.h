// Model state: the GPU buffers, counts and bounds of the two models, the house's grid, and
// where their files lie. Written only by this folder's loaders during start-up
// (CreateElephBuffers, PrepareHH, UploadHH), except ModelDataDir, which the program's
// start-up sets before they run; every later reader treats them as constant.
#pragma once

#include <GL/glew.h>

#include <string>

#include "model/house_grid.h"
#include "model/house_lod.h"

#ifndef LAYERCD_FRAME_DIR
#define LAYERCD_FRAME_DIR "models/elephant/"
#endif

// Directory of elephant frames 2 to 48 (frame 1 is always ElephFirstFramePath): the
// LAYERCD_FRAME_DIR build setting.
constexpr const char* ElephFrameDir = LAYERCD_FRAME_DIR;
constexpr const char* ElephFirstFramePath = "models/elephant/elephant-01.ply";
constexpr const char* HHModelPath = "models/HangHausPolished.ply";
// The directory the model paths above (and a relative ElephFrameDir) are taken in: empty for
// the working directory, else a path ending in '/'.
extern std::string ModelDataDir;

// House: PrepareHH (bounds, centre, StepSize) and UploadHH (vertex array and buffers).
extern float HHBoundsMax[3];
extern float HHBoundsMin[3];
extern float HHCenter[3];
extern float StepSize;  // movement step of keys and animation: a 400th of the house's width

extern GLuint HHVao;
// The house's streams, all that a point carries: position (3 floats), colour (4 bytes: r, g, b
// unnormalised, the shader scales them; the fourth unused) and "SplatRad" (1 float), 20 bytes.
// HHVao has no element buffer of its own (0): the near draws bind their runs' (house_runs.h).
extern GLuint HHBuffers[3];
constexpr int HHPositionStream = 0, HHColorStream = 1, HHRadiusStream = 2;  // in HHBuffers
extern int HHPointCount;
// Counts every UploadHH, so that whatever keeps pictures of the house knows when they are stale.
extern unsigned HHUploadCount;
extern float HHMaxSplatRadius;  // largest "SplatRad" of the house (world units): PrepareHH
// The house's points by grid cell (BuildHouseGrid of HHPositions and HHSplatRadii): written
// only by UploadHHGrid, with the streams, so that it always describes the uploaded points.
// Only the host holds its indices: a draw uploads those of the cells it draws (house_runs.h).
extern HouseGrid HHGrid;
// The display's level of detail, for a house of more points than HousePointBudget: HHLod of
// HHPositions, whose order the house's streams take (PrepareHH), and its ranks as a stream
// (the "LodRank" attribute, UploadHH). A house within the budget gets none (no nodes, buffer
// 0), keeps its file order and is drawn whole as before.
extern HouseLod HHLod;
extern GLuint HHLodRankBuffer;
#ifndef LAYERCD_HOUSE_POINT_BUDGET
#define LAYERCD_HOUSE_POINT_BUDGET 300000
#endif
// Most house points a display frame draws (the LAYERCD_HOUSE_POINT_BUDGET build setting): a
// little over the default house's 254368, so that it is drawn whole, and a frame of a bigger
// house costs about as much. Tests and benchmarks may change it before PrepareHH.
extern int HousePointBudget;
// Every house point's "nvec", given as the constant value of that attribute (the house's
// vertex array has no normal stream): a cloud has no normals.
constexpr float HHNormal[3] = {1.0f, 1.0f, 1.0f};

// Elephant: CreateElephBuffers and the frame loaders it calls.
extern GLuint ElephVao;
extern GLuint ElephFrameBuffers[48][2];  // frame f: [f-1][0] positions, [f-1][1] normals
extern GLuint ElephRadiusBuffer;
extern GLuint ElephElementBuffer;
extern int ElephVertexCount;
// Model-space box of each frame's vertices as uploaded, frame f at [f-1], and the largest
// "SplatRad" (model units): what the collision camera must hold.
extern float ElephFrameBoundsMin[48][3];
extern float ElephFrameBoundsMax[48][3];
extern float ElephMaxSplatRadius;
// The set holds frame 1 alone (no frame 2 file): a mesh that does not move, every frame showing
// frame 1's buffers (ElephFrameBuffers[f] all frame 1's) and ElephFramePositions one entry.
extern bool ElephStatic;
