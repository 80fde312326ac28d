// Model loading: the elephant's 48 frames and the house point cloud, read from PLY files and
// uploaded into GPU buffers at start-up. The host arrays stay for whoever needs them after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Elephant host arrays. Positions and normals hold frame 1, then each later frame in turn.
extern int ElephFaceCount;
extern std::vector<float> ElephPositions;  // 3 per vertex
extern std::vector<float> ElephNormals;    // 3 per vertex
extern std::vector<int32_t> ElephFaces;    // first three corners of each face
extern std::vector<float> ElephRadii;      // SplatRad stream, 0.05 each

// House host arrays (HHPointCount rows); the colours are released after upload. A house point
// carries only what varies from point to point: its normal is one constant (HHNormal), and a
// shader that needs its index has gl_VertexID.
extern std::vector<float> HHPositions;   // y and z exchanged: the file stores z up
extern std::vector<uint8_t> HHColors;    // r, g, b, 255 per point: the colour stream as is
extern std::vector<float> HHSplatRadii;  // the file's radii, or HHPointRadius each

// Models given in memory in place of their files (layercd --mesh/--cloud): the program's
// start-up fills them before the loaders run, and the loaders take them (leaving them empty)
// instead of reading the files; a model left empty here is read from its files. Written only
// by that start-up and taken only by the loaders.
struct GivenModels {
    // The house: positions as its file stores them (z up) and colours (r, g, b, 255 each).
    std::vector<float> housePositions;
    std::vector<uint8_t> houseColors;
    std::vector<float> houseRadii;  // splat radius per point (HHPointRadius each when empty)
    // The elephant: frame f at f - 1, all 48 with frame 1's vertices, and the faces over them.
    std::vector<std::vector<float>> elephPositions, elephNormals;
    std::vector<int32_t> elephFaces;
};
extern GivenModels GivenModelData;

// "<ElephFrameDir>elephant-NN.ply" for frames 2 to 48; a relative ElephFrameDir is taken in
// ModelDataDir.
std::string ElephFramePath(int frame);
// "elephant-NN.ply": the file name of frame 1 to 48, two digits.
std::string ElephFrameFileName(int frame);

// Every frame's positions as uploaded (frame f at f - 1, frame 1's vertex count each), kept
// by CreateElephBuffers for the readers off the GL thread (model_set.h); frame 1's alone for
// a static elephant (ElephStatic).
extern std::vector<std::vector<float>> ElephFramePositions;

// The readers behind the loaders below, writing into the caller's arrays instead of the host
// arrays, so that a second set of models (a tool's, a test's) is read by the same rules.
// Frame 1: positions, normals and the faces kept; nothing is written when it is refused.
bool ReadElephFirstFrame(const std::string& path, std::vector<float>* positions,
                         std::vector<float>* normals, std::vector<int32_t>* faces);
// A later frame over the leading rows of frame 1's arrays (extra vertices dropped); a refused
// frame leaves them as they are.
bool ReadElephFrame(const std::string& path, std::vector<float>* positions,
                    std::vector<float>* normals);
// The house file's positions (as the file stores them, z up) of the points kept, when colors
// is given their colours (r, g, b, 255: the file's values rounded and held to 0 .. 255), and
// when radii is given their "SplatRad": the file's "radius" property (an imported cloud's,
// from its spacing), or HHPointRadius each when it has none. Points whose radius is not a
// finite number above 0 are left out, with a line on standard error. Nothing is written when
// the file is refused.
bool ReadHouseFile(const std::string& path, std::vector<float>* positions,
                   std::vector<uint8_t>* colors, std::vector<float>* radii = nullptr);
// The "SplatRad" of every point of a house file without radii, as the default house is.
constexpr float HHPointRadius = 0.015f;

// Whether a set whose frame 2 would be at secondFramePath holds frame 1 alone: no file there
// at all (one that is there but unreadable is a damaged animation, refused as such). Such a
// set is a static elephant, every frame frame 1.
bool IsStaticElephSet(const std::string& secondFramePath);

// Frame 1 with its faces. Prints the loader's message with its reason and returns false when
// the file cannot be read in full or has a vertex that is not finite. Faces with an index
// outside the vertices are dropped, with a line on standard error (ElephFaceCount counts the
// faces kept).
bool LoadElephFirstFrame();
// Positions and normals of a later frame into the host arrays. A frame refused for the same
// reasons as frame 1, or whose vertex count is not frame 1's, leaves them as they are (its
// message names the file and both counts), so the frame before it is uploaded in its place.
bool LoadElephFrame(const char* path);
// Loads frame f (2 to 48) and uploads the host arrays into its buffer pair.
void UploadElephFrame(int frame);
// ElephVao, the 98 buffers and all 48 frames.
void CreateElephBuffers();

// Positions, colours and radii of the house; nothing when the file cannot be read in full.
// Points with a coordinate or colour that is not finite, or a radius not above 0, are left
// out, with a line on standard error (HHPointCount counts the points kept).
bool LoadHH();
// LoadHH, the generated streams, the y/z exchange, HHLod for a house over the budget (the
// streams put in its order), bounds, centre and StepSize.
void PrepareHH();
// HHVao, HHBuffers, HHLodRankBuffer and HHGrid; leaves no vertex array,
// array buffer or program current.
void UploadHH();
// HHGrid of the first `count` points now in the house's position stream (x, y, z each) with
// their radii: only indices when they are HHPositions and HHSplatRadii themselves, else with
// copies of them in the grid's order. UploadHH ends with it, and whatever rewrites the streams
// in place must call it too (and draw near runs uploaded after it), or the near draws would
// show the old points.
void UploadHHGrid(const std::vector<float>& positions, const std::vector<float>& radii, int count);
// The position (3 floats) and radius of the point at place `place` of HHGrid.indices, as the
// grid was given them: HHPositions' and HHSplatRadii's for the house's own grid, else the
// copies of a rewrite's.
const float* HHGridPoint(size_t place);
float HHGridRadius(size_t place);
// HHLodRankBuffer of HHLod (none without nodes): UploadHH ends with it. The host keeps the
// nodes only.
void UploadHHLod();
// Frees HHColors once the GPU holds them.
void ReleaseHHHostArrays();
