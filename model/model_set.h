// The models as the program draws them, on the host, for the readers that are not the GPU
// (the exact reference on the status line's worker, the tools and tests): the house's points
// in the order of its position stream with their grid, every elephant frame's positions and
// its faces. A set is made once and then only read, from any thread; whoever holds one keeps
// its arrays alive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/house_grid.h"

struct ModelSet {
    std::shared_ptr<const std::vector<float>> housePoints;  // x, y, z, y up, all finite
    std::shared_ptr<const HouseGrid> houseGrid;             // of housePoints with their radii
    // Frame f at f - 1, each with frame 1's vertex count (x, y, z in model space); frame 1
    // alone for a static elephant.
    std::shared_ptr<const std::vector<std::vector<float>>> elephFrames;
    std::shared_ptr<const std::vector<int32_t>> elephFaces;  // three vertex indices per face
    // elephFrames holds frame 1 alone and it stands for every frame (a static set: ElephStatic).
    bool elephStatic = false;
};

// The program's own arrays (HHPositions, HHGrid, ElephFramePositions, ElephFaces), not copied:
// valid once start-up has uploaded the models, and as long as nothing rewrites the streams
// (the program never does; a test that swaps the house makes a set of its own).
ModelSet ProgramModelSet();

// A set that owns the given arrays and the grid it builds for them, with the house points'
// radii (one per point; HHPointRadius each when empty). Points with a coordinate that is not
// finite are left out, as the loader leaves them out.
ModelSet MakeModelSet(std::vector<float> housePoints, std::vector<std::vector<float>> frames,
                      std::vector<int32_t> faces, std::vector<float> radii = {});

// Reads a set with the program's readers, without GL: the house file and the frame files in
// order (frame 1 first; a later frame refused repeats the frame before it; no file at all for
// the second, a static elephant of frame 1 alone, as the program takes it). False when the
// house or frame 1 is refused, with the loaders' messages naming the file and the reason.
bool LoadModelSet(const std::string& houseFile, const std::vector<std::string>& frameFiles,
                  ModelSet* set);
