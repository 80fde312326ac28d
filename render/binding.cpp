#include "render/binding.h"

#include <algorithm>
#include <vector>

#include "model/model_state.h"
#include "render/render_state.h"
#include "render/targets.h"

// A stream the program does not read (location -1) is left out: the GL would only raise
// GL_INVALID_VALUE for it and change nothing.
static void BindFloatStream(GLuint buffer, const char* name, int components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLint location = glGetAttribLocation(ActiveProgram, name);
    if (location < 0) return;
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
}

void BindHHAttributes() {
    glBindVertexArray(HHVao);
    BindFloatStream(HHBuffers[0], "in_position", 3);
    BindFloatStream(HHBuffers[1], "color", 4);
    BindFloatStream(HHBuffers[2], "nvec", 3);
    BindFloatStream(HHBuffers[3], "SplatRad", 1);
    BindFloatStream(HHBuffers[4], "Vind", 1);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, HHBuffers[5]);
}

void SetIdentityModelMatrix() {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(ActiveProgram, "model_matrix"), 1, GL_FALSE, identity);
}

void BindElephAttributes() {
    glBindVertexArray(ElephVao);
    const GLuint* pair = ElephFrameBuffers[ElephFrame - 1];
    BindFloatStream(pair[0], "in_position", 3);
    BindFloatStream(pair[1], "nvec", 3);
    BindFloatStream(ElephRadiusBuffer, "SplatRad", 1);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ElephElementBuffer);
}

void BindElephWithModel() {
    glBindVertexArray(ElephVao);
    BindElephAttributes();
    float model[16];
    for (int i = 0; i < 16; ++i) model[i] = ElephModelMatrix[i];
    glUniformMatrix4fv(glGetUniformLocation(ActiveProgram, "model_matrix"), 1, GL_FALSE, model);
}

// Under the fitted camera the elephant's layers come from its faces (exact outline), so a house
// ball reaches sideways as far as the tolerance: a point beside the outline within it still
// meets the elephant's pixels. The display camera's splats keep their radius.
static float BallScale(int obj) {
    if (obj != HHObject || !CollisionCameraFitted || HHMaxSplatRadius <= 0.0f) return 1.0f;
    return std::max(1.0f, CheckerRatio / HHMaxSplatRadius);
}

void BindModel(int obj) {
    if (obj == HHObject) {
        BindHHAttributes();
        SetIdentityModelMatrix();
    } else {
        BindElephWithModel();
    }
    glUniform1f(glGetUniformLocation(ActiveProgram, "ball_scale"), BallScale(obj));
}

int ModelPointCount(int obj) {
    return obj == HHObject ? HHPointCount : ElephVertexCount;
}

void DrawObject(int obj) {
    if (obj == QuadObject) {
        DrawScreenQuad();
    } else {
        BindModel(obj);
        glDrawArrays(GL_POINTS, 0, ModelPointCount(obj));
    }
}

int DrawHHNear(const float boxMin[3], const float boxMax[3]) {
    // Kept between calls: the collision passes draw near points several times per test.
    static std::vector<HouseGridRange> ranges;
    static std::vector<GLsizei> counts;
    static std::vector<const void*> offsets;
    const int total = HouseGridRanges(HHGrid, boxMin, boxMax, &ranges);
    if (total == 0) return 0;
    counts.resize(ranges.size());
    offsets.resize(ranges.size());
    for (size_t r = 0; r < ranges.size(); ++r) {
        counts[r] = static_cast<GLsizei>(ranges[r].count);
        offsets[r] = reinterpret_cast<const void*>(sizeof(uint32_t) * ranges[r].first);
    }
    BindModel(HHObject);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, HHGridElementBuffer);
    glMultiDrawElements(GL_POINTS, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                        static_cast<GLsizei>(ranges.size()));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, HHBuffers[5]);
    return total;
}

void DrawCollisionObject(int obj) {
    if (obj == HHObject && CollisionCameraFitted) {
        DrawHHNear(CollisionHouseBoxMin, CollisionHouseBoxMax);
    } else {
        DrawObject(obj);
    }
}

int CollisionHousePoints() {
    if (!CollisionCameraFitted) return HHPointCount;
    std::vector<HouseGridRange> ranges;
    return HouseGridRanges(HHGrid, CollisionHouseBoxMin, CollisionHouseBoxMax, &ranges);
}
