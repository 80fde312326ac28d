// Model loading: the elephant's 48 frames and the house point cloud, read from PLY files and
// uploaded into GPU buffers at start-up. The host arrays stay for whoever needs them after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Elephant host arrays. Positions and normals hold frame 1, then each later frame in turn.
extern int ElephFaceCount;
extern std::vector<float> ElephPositions;  // 3 per vertex
extern std::vector<float> ElephNormals;    // 3 per vertex
extern std::vector<int32_t> ElephFaces;    // first three corners of each face
extern std::vector<float> ElephRadii;      // SplatRad stream, 0.05 each

// House host arrays (HHPointCount rows); colours and normals are released after upload.
extern std::vector<float> HHPositions;   // y and z exchanged: the file stores z up
extern std::vector<float> HHColors;      // (r/256, g/256, b/256, 1)
extern std::vector<float> HHNormals;     // (1, 1, 1) each
extern std::vector<float> HHSplatRadii;  // 0.015 each
extern std::vector<float> HHVertexIds;   // the point's index as a float

struct PlyHeader;
// The header checks every model file passes: prints the reader's message and returns false
// when the file is unusable, else stores its header and vertex count.
bool CheckVertexHeader(const char* path, int* vertexCount, PlyHeader* header);

// "<ElephFrameDir>elephant-NN.ply" for frames 2 to 48.
std::string ElephFramePath(int frame);

// Frame 1 with its faces; prints the reader's message and returns false on failure.
bool LoadElephFirstFrame();
// Positions and normals of a later frame over the leading rows of the host arrays.
bool LoadElephFrame(const char* path);
// Loads frame f (2 to 48) and uploads the host arrays into its buffer pair.
void UploadElephFrame(int frame);
// ElephVao, the 98 buffers and all 48 frames.
void CreateElephBuffers();

// Positions and colours of the house.
bool LoadHH();
// LoadHH, the generated streams, the y/z exchange, bounds, centre and StepSize.
void PrepareHH();
// HHVao and HHBuffers; leaves no vertex array, array buffer or program current.
void UploadHH();
// Frees HHColors and HHNormals once the GPU holds them.
void ReleaseHHHostArrays();
