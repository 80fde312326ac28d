// The animated elephant: one rest mesh skinned into the 48 frames of a gallop cycle. Every frame
// has the same vertices and faces; only positions and normals change.
#pragma once

#include <vector>

#include "model_detail.h"

constexpr int kElephantFrameCount = 48;

struct ElephantFrame {
    std::vector<float> positions;  // x, y, z per vertex, model space (+y up, +z forward)
    std::vector<float> normals;    // unit, area-weighted from the frame's faces
};

struct ElephantModel {
    int vertex_count = 0;
    std::vector<int> faces;  // three indices per triangle, counter-clockwise from outside
    std::vector<ElephantFrame> frames;
};

ElephantModel MakeElephant(ModelDetail detail);
