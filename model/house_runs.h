// Runs of the house grid's cells uploaded for one draw or one collision test: the point indices
// of the runs one after another in an element buffer of their own, and on first need their
// splats (position and radius) in the same order for balls drawn as instanced quads. A draw
// needs on the GPU only the indices and splats of the cells it draws; a whole grid's would
// cost 4 bytes a house point, and its splats 16 more.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "model/house_grid.h"

// Written only by UploadHouseRuns and EnsureHouseRunSplats; each user owns one.
struct HouseRunBuffers {
    GLuint elements = 0;               // GL_UNSIGNED_INT point indices, the runs' one after another
    GLuint splats = 0;                 // 4 floats a point in the same order, valid once splatsBuilt
    std::vector<HouseGridRange> runs;  // of HHGrid, as uploaded
    std::vector<GLsizei> counts;       // per run, as glMultiDrawElements takes them
    std::vector<const void*> offsets;  // per run, byte offsets into elements
    bool splatsBuilt = false;
    size_t elementBytes = 0, splatBytes = 0;  // the buffers' sizes
};

// Uploads the indices of runs of HHGrid (HouseGridRanges) into buffers->elements, through the
// element target with HHVao bound (HHVao is left with none and no vertex array bound), and
// fills counts and offsets (no GL work at all for no runs into buffers never used); the
// splats are built again on their next need.
void UploadHouseRuns(const std::vector<HouseGridRange>& runs, HouseRunBuffers* buffers);

// buffers->splats for the uploaded runs when they are not built yet: each point's position
// (HHGridPoint) and radius (the grid's, HHGridRadius), 4 floats; run r's splats start at
// offsets[r] / 4. Leaves no array buffer bound.
void EnsureHouseRunSplats(HouseRunBuffers* buffers);
