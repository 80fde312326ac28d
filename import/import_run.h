// The whole import of a mesh and a point cloud into the models the program draws, in memory:
// read, build, place, with a report on standard output. The program (layercd --mesh/--cloud)
// opens its models through it, and import_models writes what it returns as a model set.
#pragma once

#include <chrono>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "import/cloud_place.h"
#include "import/cloud_read.h"
#include "import/mesh_build.h"

struct ImportRequest {
    std::string meshPath, framesSpec, cloudPath;  // empty: that side is the default model
    MeshOptions mesh;
    CloudOptions cloud;
    CloudReadOptions read;  // how a text cloud's columns are taken (--columns)
    // Both files at their own scale: the mesh in the cloud's units (times meshScale, cloud units
    // per mesh unit), the cloud scaled only as the mesh is (see ImportModels).
    bool units = false;
    double meshScale = 1;
    glm::mat4 startPose{1.0f};  // the program's start pose of the elephant (model to world)
    // Frame 1 of the default elephant (model space), which the cloud is placed around when the
    // request has no mesh.
    std::vector<float> defaultElephantFrame;
    // The largest splat radius a cloud's spacing may give (world units): the collision
    // tolerance, which the callers pass (CheckerRatio), so that no ball reaches beyond it.
    float splatRadiusCap = 0.05f;
};

// Usage lines of the options TakeImportOption takes.
extern const char kImportOptionsUsage[];

// Takes one option of the import and its value: 1 when taken, 0 when it is not one of them,
// -1 with the reason in *problem for a bad value.
int TakeImportOption(const std::string& option, const char* value, ImportRequest* request,
                     std::string* problem);

struct ImportedModels {
    bool hasElephant = false;  // the request's mesh, in 48 frames
    ImportedElephant elephant;
    bool hasHouse = false;           // the request's cloud, placed
    std::vector<float> housePoints;  // world positions, y up
    // Three bytes per point: the file's colours, or shaded by intensity or height.
    std::vector<uint8_t> colors;
    std::vector<float> radii;  // splat radius per point, from the cloud's spacing
    double unitScale = 0;      // with --units: world units per cloud unit; 0 otherwise
    // Big inputs (a million points or triangles) name their stages on standard error, from
    // startedAt on; a caller that goes on names its own the same way (ImportStage).
    bool big = false;
    std::chrono::steady_clock::time_point startedAt;
};

// "import: WHAT (S s)" on standard error for a big import: the stage that just ended.
void ImportStage(const ImportedModels& models, const char* what);

// The world box of a model-space frame (x, y, z per vertex) under a pose.
StartSpace ElephantStartSpace(const std::vector<float>& frame, const glm::mat4& pose);

// Reads and builds everything the request names, printing what it read and where it put it.
// False with "FILE: reason" (or the option and the reason) in *error; nothing is returned then.
//
// Scale: by default the mesh stands like the default elephant (its longest side 2.4 model
// units) and the cloud fills the default house's box (CloudOptions). With units, the mesh
// keeps that size, and the cloud takes the same factor (world units per cloud unit = the
// mesh's world units per mesh unit / meshScale), so that both keep their sizes to each other
// and the program's tolerance, splat sizes and steps, all fixed in world units, stay in
// proportion to the elephant; without a cloud the mesh is taken in the default house's world
// units (times meshScale). Units without a mesh are refused: the default elephant has none.
bool ImportModels(const ImportRequest& request, ImportedModels* out, std::string* error);
