/*
 * Turns one pose into a collision test, and the resulting record into a line of text. The view
 * goes into shared render state, while the frame and model travel in the pose.
 */
#include "cd/probe_line.h"

#include <cstdio>
#include <cstring>

#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "render/render_state.h"

CollisionTestRecord RunProbePose(int frame, const float model[16], const float view[16]) {
    // Bytes are compared, so 0.0 against -0.0 counts as a changed view and merely sets ViewDirty.
    if (std::memcmp(view, ViewMatrix, sizeof(ViewMatrix)) != 0) {
        std::memcpy(ViewMatrix, view, sizeof(ViewMatrix));
        ViewDirty = true;
    }
    CollisionPose pose;
    pose.frame = frame;
    std::memcpy(pose.model, model, sizeof(pose.model));
    return RunCollisionTest(pose);
}

std::string CollisionProbeLine(size_t index, const CollisionTestRecord& test) {
    char line[256];
    int length = std::snprintf(line, sizeof line, "%zu %d %s %d %.3f %d ", index,
                               test.answer ? 1 : 0, CollisionStageName(test.stage),
                               test.elephPeels + test.hhPeels, test.wallMs, test.housePoints);
    // Only an unmeasured contact gets dashes; a free answer prints its numbers whatever
    // depthMeasured says.
    if (test.answer && !test.depthMeasured) {
        std::snprintf(line + length, sizeof line - length, "- - - -\n");
    } else {
        std::snprintf(line + length, sizeof line - length, "%.4f %.4f %.4f %.4f\n", test.depth,
                      test.normal[0], test.normal[1], test.normal[2]);
    }
    return line;
}
