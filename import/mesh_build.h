// The elephant of an imported model set from one mesh or a series of meshes: vertices welded,
// faces wound outward, scaled and turned to stand as the default elephant does (its longest
// side 2.4 long, the lowest sole of any frame at y = -0.8, the box centred on the y axis,
// facing +z), refined until no edge is longer than the splats can cover, normals where the
// file has none, and 48 frames.
#pragma once

#include <string>
#include <vector>

#include "mesh_read.h"
#include "up_axis.h"

constexpr int kImportFrameCount = 48;
constexpr float kImportLength = 2.4f;    // longest side of the model's box, model units
constexpr float kImportSoleY = -0.8f;    // lowest point of every frame
constexpr float kImportMaxEdge = 0.06f;  // longest edge after refinement, model units
// Refinement may add at most this many triangles (48 frames of them are written).
constexpr size_t kMostRefinedTriangles = size_t{1} << 20;

struct MeshOptions {
    UpAxis up;              // the file's up axis (y by default)
    bool upGiven = false;   // up is the user's (--up), not guessed
    double yawDegrees = 0;  // turn about the up axis after it, so the model faces +z
    double scale = 0;       // model units per file unit; 0: the longest side kImportLength
};

struct ImportedElephant {
    int vertexCount = 0;
    std::vector<int32_t> faces;  // three indices per triangle, counter-clockwise from outside
    // Model-space positions and unit normals of each member of the series.
    std::vector<std::vector<float>> positions, normals;
    int frameSource[kImportFrameCount];  // pose shown by frame f + 1
};

struct MeshReport {
    size_t fileVertices = 0, fileTriangles = 0;
    size_t weldedVertices = 0;    // distinct vertices of the file's mesh
    size_t droppedTriangles = 0;  // triangles with two corners at one place or all on a line
    size_t boundaryEdges = 0;     // edges of one triangle only: 0 for a closed mesh
    bool normalsFromFile = false;
    bool windingFlipped = false;       // the file's faces were wound inward
    bool normalsFlipped = false;       // the file's normals pointed inward
    double scale = 1;                  // model units per file unit
    float boundsMin[3], boundsMax[3];  // model-space box of the first pose
};

// `series` holds the mesh first: it gives the faces, the scale and the placement. The poses
// shown are series[firstPose ...] (0: the mesh is the first pose, or the only one), repeated in
// order to fill the 48 frames; every pose must have the mesh's vertices and triangles. Names
// are for messages. False with "NAME: reason" in *error.
bool BuildElephant(const std::vector<ImportedMesh>& series, const std::vector<std::string>& names,
                   int firstPose, const MeshOptions& options, ImportedElephant* out,
                   MeshReport* report, std::string* error);
