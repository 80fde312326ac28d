#include "render/binding.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "model/model_state.h"
#include "model/models.h"
#include "render/camera.h"
#include "render/house_lod.h"
#include "render/near_house.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/splat_bounds.h"
#include "render/targets.h"

// Every program has its streams at the same locations (LoadProgram binds them), so a stream
// that the current program does not read is simply never fetched.
static void BindFloatStream(GLuint buffer, GLuint location, int components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(location, 0);
    glEnableVertexAttribArray(location);
}

// The house's colour bytes go to the shader unnormalised (0 .. 255), which scales them by
// 1/256 exactly, as the colours always were.
static void BindColorBytes(GLuint buffer, GLuint location) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(location, 0);
    glEnableVertexAttribArray(location);
}

void BindHHAttributes() {
    glBindVertexArray(HHVao);
    BindFloatStream(HHBuffers[HHPositionStream], AttribPosition, 3);
    BindColorBytes(HHBuffers[HHColorStream], AttribColor);
    BindFloatStream(HHBuffers[HHRadiusStream], AttribSplatRadius, 1);
    // The normal is one constant for every house point: the attribute's current value (context
    // state that the elephant's normal stream, an enabled array of its own vertex array, does
    // not change), set at every bind so that nothing else needs to keep it.
    glDisableVertexAttribArray(AttribNormal);
    glVertexAttrib3fv(AttribNormal, HHNormal);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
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

void DetectDrawLimits() {
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    PointSizeLimit = range[1];
    MultiDrawOffered = !GlesContext && glMultiDrawElements != nullptr;
}

void DrawElementRuns(GLenum mode, const GLsizei* counts, const void* const* offsets, GLsizei runs) {
    if (runs <= 0) return;
    if (MultiDrawOffered) {
        glMultiDrawElements(mode, counts, GL_UNSIGNED_INT, offsets, runs);
        return;
    }
    for (GLsizei r = 0; r < runs; ++r) glDrawElements(mode, counts[r], GL_UNSIGNED_INT, offsets[r]);
}

// A splat needs at most its side plus one pixel of point (EmitSplat: the block of pixels its
// square holds): where a draw's bound of the side stays two pixels under the limit, every splat
// is a point and no quad draw is issued.
static bool QuadsNeeded(float largestSide) {
    return !(largestSide + 2.0f <= PointSizeLimit);
}

// The point draw of the splats: those that fit in a point (EmitSplat leaves out the others).
static void BeginPointSplats() {
    SetUniformInt("SplatQuads", 0);
    SetUniformFloat("PointSizeMax", PointSizeLimit);
}

// Every stream of the bound vertex array advances per splat (1) or per vertex (0).
static void SetStreamDivisors(GLuint divisor) {
    for (GLuint location : {AttribPosition, AttribColor, AttribNormal, AttribSplatRadius}) {
        glVertexAttribDivisor(location, divisor);
    }
}

// The model's first count splats, with its streams bound: points, then, where largestSide (a
// bound in pixels) may not fit in a point, the splats that do not as instanced quads.
static void DrawSplatArray(int count, float largestSide) {
    BeginPointSplats();
    glDrawArrays(GL_POINTS, 0, count);
    if (!QuadsNeeded(largestSide)) return;
    SetUniformInt("SplatQuads", 1);
    SetStreamDivisors(1);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    SetStreamDivisors(0);
    SetUniformInt("SplatQuads", 0);
}

// The uploaded runs of the house, with its streams bound. The quads cannot take their splats
// through the element buffer, and ES has no base instance, so each run points the per-splat
// streams at its first splat of the runs' splats (the same points in the same order); the
// streams no ball program reads are constants meanwhile.
static void DrawHouseRuns(HouseRunBuffers* buffers, float largestSide) {
    const GLsizei runs = static_cast<GLsizei>(buffers->counts.size());
    const GLsizei* counts = buffers->counts.data();
    const void* const* offsets = buffers->offsets.data();
    BeginPointSplats();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers->elements);
    DrawElementRuns(GL_POINTS, counts, offsets, runs);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (!QuadsNeeded(largestSide)) return;
    SetUniformInt("SplatQuads", 1);
    EnsureHouseRunSplats(buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers->splats);
    glDisableVertexAttribArray(AttribColor);
    SetStreamDivisors(1);
    constexpr GLsizei stride = 4 * sizeof(float);
    for (GLsizei r = 0; r < runs; ++r) {
        const size_t first = reinterpret_cast<size_t>(offsets[r]) / sizeof(uint32_t);
        const char* at = reinterpret_cast<const char*>(stride * first);
        glVertexAttribPointer(AttribPosition, 3, GL_FLOAT, GL_FALSE, stride, at);
        glVertexAttribPointer(AttribSplatRadius, 1, GL_FLOAT, GL_FALSE, stride,
                              at + 3 * sizeof(float));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, counts[r]);
    }
    SetUniformInt("SplatQuads", 0);
    BindHHAttributes();
}

// The scale of "model_matrix"'s first column: what the vertex stage multiplies radii by.
static float ModelScale(const float model[16]) {
    return std::sqrt(model[0] * model[0] + model[1] * model[1] + model[2] * model[2]);
}

// The largest side in pixels of an elephant splat of radius scale * "SplatRad" in frame frame
// under the model matrix model, through view and projection into a target height pixels high.
static float ElephSplatBound(int frame, const float model[16], const glm::mat4& view,
                             const glm::mat4& projection, int height, float scale) {
    const float radius = scale * ElephMaxSplatRadius * ModelScale(model);
    const float depth =
        NearestEyeDepth(view * MatrixFromArray(model), ElephFrameBoundsMin[frame - 1],
                        ElephFrameBoundsMax[frame - 1]);
    return SplatSideAt(radius, projection, height, depth);
}

// The display's splats are never larger than this share of the layers (ProjectDisplaySplat).
static float DisplaySplatCap() {
    return MaxSplatFraction * static_cast<float>(std::max(LayerWidth, LayerHeight));
}

// The largest side of a display splat of the model in the current view.
static float DisplaySplatBound(int obj) {
    const glm::mat4 view = MatrixFromArray(ViewMatrix);
    const glm::mat4 projection = MatrixFromArray(ProjectionMatrix);
    if (obj == HHObject) {
        const float radius = HouseSplatScale * HHMaxSplatRadius;
        // A house drawn by its level of detail has its nodes' nearest depth at hand; scanning
        // a big house's grid at every camera move would cost more than the draw saves.
        if (HouseLodOn()) {
            const HouseLodChoice& choice = CurrentHouseLod();
            float side = SplatSideAt(radius, projection, LayerHeight, choice.nearest);
            if (choice.reach > 0.0f) {
                const float grown = HouseLodGrownRadius(HHLod, choice.reach, 2.0f * choice.reach);
                side = std::max(side,
                                SplatSideAt(grown / 2.0f, projection, LayerHeight, choice.reach));
            }
            return std::min(side, DisplaySplatCap());
        }
        // The house's cells are many, and their nearest depth changes only with the view, the
        // projection, the grid or the splat radius: kept until one of them does.
        static uint64_t keptBuild = 0;
        static float keptView[16];
        static float keptProjection[16];
        static float keptRadius = -1.0f;
        static int keptWidth = 0;
        static float keptDepth = 0.0f;
        const bool same = keptBuild == HHGrid.build && keptRadius == radius &&
                          keptWidth == LayerWidth &&
                          std::equal(ViewMatrix, ViewMatrix + 16, keptView) &&
                          std::equal(ProjectionMatrix, ProjectionMatrix + 16, keptProjection);
        if (!same) {
            keptDepth = NearestHouseCellDepth(HHGrid, view, projection, LayerWidth, radius);
            keptBuild = HHGrid.build;
            keptRadius = radius;
            keptWidth = LayerWidth;
            std::copy(ViewMatrix, ViewMatrix + 16, keptView);
            std::copy(ProjectionMatrix, ProjectionMatrix + 16, keptProjection);
        }
        return std::min(SplatSideAt(radius, projection, LayerHeight, keptDepth), DisplaySplatCap());
    }
    return std::min(ElephSplatBound(ElephFrame, ElephModelMatrix, view, projection, LayerHeight,
                                    ElephSplatScale),
                    DisplaySplatCap());
}

// The house by its level of detail, its streams bound: the runs as points, then the runs whose
// splats may not fit in a point (by their node's nearest depth, or grown at the reach) as
// instanced quads, each run pointing the per-splat streams at its first splat (ES has no base
// instance).
static void DrawHouseLod(const HouseLodChoice& choice, float largestSide) {
    BeginPointSplats();
    BeginHouseLod(choice);
    DrawHouseLodPoints(choice);
    if (QuadsNeeded(largestSide)) {
        const glm::mat4 projection = MatrixFromArray(ProjectionMatrix);
        const float radius = HouseSplatScale * HHMaxSplatRadius;
        float grownSide = 0.0f;
        if (choice.reach > 0.0f) {
            const float grown = HouseLodGrownRadius(HHLod, choice.reach, 2.0f * choice.reach);
            grownSide = SplatSideAt(grown / 2.0f, projection, LayerHeight, choice.reach);
        }
        SetUniformInt("SplatQuads", 1);
        SetStreamDivisors(1);
        glVertexAttribDivisor(AttribLodRank, 1);
        for (size_t r = 0; r < choice.counts.size(); ++r) {
            const float side = std::max(
                SplatSideAt(radius, projection, LayerHeight, choice.runNearest[r]), grownSide);
            if (!QuadsNeeded(std::min(side, DisplaySplatCap()))) continue;
            const size_t first = static_cast<size_t>(choice.firsts[r]);
            const struct {
                GLuint buffer, location;
                int components;
                GLenum type;
                size_t bytes;  // per point
            } streams[] = {{HHBuffers[HHPositionStream], AttribPosition, 3, GL_FLOAT, 12},
                           {HHBuffers[HHColorStream], AttribColor, 4, GL_UNSIGNED_BYTE, 4},
                           {HHBuffers[HHRadiusStream], AttribSplatRadius, 1, GL_FLOAT, 4},
                           {HHLodRankBuffer, AttribLodRank, 2, GL_FLOAT, 8}};
            for (const auto& stream : streams) {
                glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
                glVertexAttribPointer(stream.location, stream.components, stream.type, GL_FALSE, 0,
                                      reinterpret_cast<const void*>(stream.bytes * first));
            }
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, choice.counts[r]);
        }
        SetStreamDivisors(0);
        glVertexAttribDivisor(AttribLodRank, 0);
        SetUniformInt("SplatQuads", 0);
        BindHHAttributes();
    }
    EndHouseLod();
}

void DrawObject(int obj) {
    if (obj == QuadObject) {
        DrawScreenQuad();
    } else {
        BindModel(obj);
        const float bound = DisplaySplatBound(obj);
        if (obj == HHObject && HouseLodOn()) {
            DrawHouseLod(CurrentHouseLod(), bound);
            return;
        }
        DrawSplatArray(ModelPointCount(obj), bound);
    }
}

int DrawHHNear(const float boxMin[3], const float boxMax[3]) {
    // Kept between calls: the collision passes draw near points several times per test. Runs
    // of their own, so that NearHouseOfTest's stay as the test uploaded them.
    static std::vector<HouseGridRange> ranges;
    static HouseRunBuffers buffers;
    const int total = HouseGridRanges(HHGrid, boxMin, boxMax, &ranges);
    if (total == 0) return 0;
    UploadHouseRuns(ranges, &buffers);
    BindModel(HHObject);
    BeginPointSplats();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.elements);
    DrawElementRuns(GL_POINTS, buffers.counts.data(), buffers.offsets.data(),
                    static_cast<GLsizei>(buffers.counts.size()));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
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

void DrawCollisionHousePoints() {
    BindCollisionModel(HHObject);
    const HouseRunBuffers& runs = NearHouseOfTest.runs;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, runs.elements);
    DrawElementRuns(GL_POINTS, runs.counts.data(), runs.offsets.data(),
                    static_cast<GLsizei>(runs.counts.size()));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DrawCollisionObject(int obj) {
    if (obj == QuadObject) {
        DrawScreenQuad();
        return;
    }
    BindCollisionModel(obj);
    NearHouse& near = NearHouseOfTest;
    if (obj == ElephObject) {
        const bool fitted = CollisionCameraFitted;
        const float bound =
            ElephSplatBound(CollisionElephFrame, CollisionElephModel,
                            MatrixFromArray(fitted ? CollisionViewMatrix : ViewMatrix),
                            MatrixFromArray(fitted ? CollisionProjectionMatrix : ProjectionMatrix),
                            CollisionLayerHeight, BallSplatScale);
        DrawSplatArray(ModelPointCount(obj), bound);
    } else if (!CollisionCameraFitted) {
        DrawSplatArray(ModelPointCount(obj), near.largestSide);
    } else {
        DrawHouseRuns(&near.runs, near.largestSide);
    }
}
