#include "render/binding.h"

#include <algorithm>
#include <vector>

#include "model/model_state.h"
#include "render/near_house.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/targets.h"

// Every program has its streams at the same locations (LoadProgram binds them), so a stream
// that the current program does not read is simply never fetched.
static void BindFloatStream(GLuint buffer, GLuint location, int components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
}

void BindHHAttributes() {
    glBindVertexArray(HHVao);
    BindFloatStream(HHBuffers[0], AttribPosition, 3);
    BindFloatStream(HHBuffers[1], AttribColor, 4);
    BindFloatStream(HHBuffers[2], AttribNormal, 3);
    BindFloatStream(HHBuffers[3], AttribSplatRadius, 1);
    BindFloatStream(HHBuffers[4], AttribVertexId, 1);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, HHBuffers[5]);
}

void SetIdentityModelMatrix() {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(UniformLocation("model_matrix"), 1, GL_FALSE, identity);
}

static void BindElephFrame(int frame) {
    glBindVertexArray(ElephVao);
    const GLuint* pair = ElephFrameBuffers[frame - 1];
    BindFloatStream(pair[0], AttribPosition, 3);
    BindFloatStream(pair[1], AttribNormal, 3);
    BindFloatStream(ElephRadiusBuffer, AttribSplatRadius, 1);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ElephElementBuffer);
}

void BindElephAttributes() {
    BindElephFrame(ElephFrame);
}

void BindElephWithModel() {
    BindElephFrame(ElephFrame);
    glUniformMatrix4fv(UniformLocation("model_matrix"), 1, GL_FALSE, ElephModelMatrix);
}

// Under the fitted camera the elephant's layers come from its faces (exact outline), so a house
// ball reaches sideways as far as the tolerance: a point beside the outline within it still
// meets the elephant's pixels. The display camera's splats keep their radius.
float HouseBallScale() {
    if (!CollisionCameraFitted || HHMaxSplatRadius <= 0.0f) return 1.0f;
    return std::max(1.0f, CheckerRatio / HHMaxSplatRadius);
}

static float BallScale(int obj) {
    return obj == HHObject ? HouseBallScale() : 1.0f;
}

void BindModel(int obj) {
    if (obj == HHObject) {
        BindHHAttributes();
        SetIdentityModelMatrix();
    } else {
        BindElephWithModel();
    }
    SetUniformFloat("ball_scale", BallScale(obj));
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

void BindCollisionModel(int obj) {
    if (obj == HHObject) {
        BindModel(HHObject);
        return;
    }
    BindElephFrame(CollisionElephFrame);
    glUniformMatrix4fv(UniformLocation("model_matrix"), 1, GL_FALSE, CollisionElephModel);
    SetUniformFloat("ball_scale", BallScale(obj));
}

void DrawCollisionObject(int obj) {
    if (obj == QuadObject) {
        DrawScreenQuad();
        return;
    }
    BindCollisionModel(obj);
    if (obj == ElephObject || !CollisionCameraFitted) {
        glDrawArrays(GL_POINTS, 0, ModelPointCount(obj));
        return;
    }
    const NearHouse& near = NearHouseOfTest;
    if (near.counts.empty()) return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, HHGridElementBuffer);
    glMultiDrawElements(GL_POINTS, near.counts.data(), GL_UNSIGNED_INT, near.offsets.data(),
                        static_cast<GLsizei>(near.counts.size()));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, HHBuffers[5]);
}
