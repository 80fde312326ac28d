/*
 * Bridges two copies of the models, the one in GL buffers and globals and the one in the CPU
 * reference scene, so a test can pose both alike and compare their answers. A pose goes into
 * ElephFrame, ElephModelMatrix and ViewMatrix, and the collision passes, the reference and the ray
 * helpers then read those globals. House points are swapped in both copies together, elephant
 * points in the GL alone. These changes outlive the test that makes them, so each replacement
 * needs its matching restore call.
 */
#include "collision_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "app/app_state.h"
#include "cd/capture.h"
#include "cd/cd_state.h"
#include "cd/checkers.h"
#include "cd/dispatch.h"
#include "cd/kept_layers.h"
#include "gl_fixture.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/pass.h"
#include "render/readback.h"
#include "render/render_state.h"

static std::vector<float> ProgramHousePoints() {
    return HHPositions;
}

// Loaded on the first call and shared from then on. UploadHouse changes this same object, so a
// replaced house stays visible to later callers until RestoreHouse.
RefScene& ReferenceScene() {
    static RefScene scene;
    static bool loaded = false;
    if (!loaded) {
        LoadRefModels("models", scene);
        loaded = true;
    }
    return scene;
}

// Computed from the reference scene rather than read from ViewMatrix, so a test that has already
// moved the view still gets the start view.
const float* StartViewMatrix() {
    static float view[16];
    static bool taken = false;
    if (!taken) {
        RefStartView(ReferenceScene(), view);
        taken = true;
    }
    return view;
}

void PlaceElephant(int frame, float x, float y, float z, float yaw) {
    const float t[3] = {x, y, z};
    ElephFrame = frame;
    RefPoseMatrix(t, yaw, ElephModelMatrix);
}

void ApplyPose(const RefPose& pose) {
    // A pose without a view returns to the start view; it does not keep the one set by an earlier
    // pose.
    const float* view = pose.hasView ? pose.view : StartViewMatrix();
    // The flag is raised only on a real change and never lowered here, so an upload still pending
    // from before is not lost.
    if (std::memcmp(view, ViewMatrix, sizeof(ViewMatrix)) != 0) {
        std::memcpy(ViewMatrix, view, sizeof(ViewMatrix));
        ViewDirty = true;
    }
    ElephFrame = pose.frame;
    std::memcpy(ElephModelMatrix, pose.model, sizeof(ElephModelMatrix));
}

RefPose CurrentPose() {
    RefPose pose;
    pose.frame = ElephFrame;
    std::memcpy(pose.model, ElephModelMatrix, sizeof(pose.model));
    // Marks the stored view as valid, so that ApplyPose brings back exactly this view instead of
    // the start view.
    pose.hasView = true;
    std::memcpy(pose.view, ViewMatrix, sizeof(pose.view));
    return pose;
}

RefAnswer ReferenceOfCurrentPose(RefPenetration* penetration) {
    if (CollisionCameraFitted) {
        // The fitted camera sees the elephant wherever it is: a frustum that holds everything.
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Scales coordinates by 1e-9 and leaves w at 1: a point at x = 400 lands at 4e-7, well
        // inside the -1 to 1 clip range, so nothing is cut away.
        static const float everything[16] = {1e-9f, 0, 0,     0, 0, 1e-9f, 0, 0,
                                             0,     0, 1e-9f, 0, 0, 0,     0, 1};
        return ComputeReference(ReferenceScene(), ElephFrame, ElephModelMatrix, identity,
                                everything, RefContactTolerance, penetration);
    }
    return ComputeReference(ReferenceScene(), ElephFrame, ElephModelMatrix, ViewMatrix,
                            ProjectionMatrix, RefContactTolerance, penetration);
}

CollisionTestRecord TestCurrentPose() {
    return RunCollisionTest(CurrentElephPose());
}

void BeginCollisionState() {
    PrepareCollisionCamera(CurrentElephPose());
}

void EndCollisionState() {
    // Only the framebuffer binding goes back to the default; other GL state set by the passes
    // stays as it is.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

StageAnswers RunAllStages(int keptFront) {
    StageAnswers a;
    BeginCollisionState();
    // With kept layers the elephant is not drawn at all; the house capture and the checks get the
    // same index, so both work from the same kept pair.
    if (keptFront < 0) {
        CaptureElephFront();
        CaptureElephBack();
    }
    CaptureHouse(keptFront);
    IssueTwoLayerChecks(keptFront);
    TwoLayerChecks checks;
    std::string why;
    // A failed read shows only as checked being false, since the reason is dropped; look at that
    // flag before relying on the five answers.
    a.checked = ReadTwoLayerChecks(&checks, &why);
    a.frontChecker = checks.frontChecker;
    a.frontRejector = checks.frontRejector;
    a.backChecker = checks.backChecker;
    a.backRejector = checks.backRejector;
    a.frontBack = checks.frontBack;
    EndCollisionState();
    return a;
}

std::vector<float> ReadLayer(int k) {
    return ReadTextureFloat(CollisionTextures[k], CollisionLayerWidth, CollisionLayerHeight);
}

// Overwrites the buffers from their start without resizing them, so the points must fit, and
// HHPointCount keeps the leftover tail from counting. The grid and the reference scene are updated
// in the same call; otherwise the GL and the reference would judge different houses.
static void UploadHouse(const std::vector<float>& points) {
    const int count = static_cast<int>(points.size() / 3);
    const std::vector<float> radii(count, 0.015f);
    glBindBuffer(GL_ARRAY_BUFFER, HHBuffers[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, points.size() * sizeof(float), points.data());
    glBindBuffer(GL_ARRAY_BUFFER, HHBuffers[HHRadiusStream]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, radii.size() * sizeof(float), radii.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    HHPointCount = count;
    UploadHHGrid(points, radii, count);
    RefSetHousePoints(ReferenceScene(), points);
}

void UseHousePoints(const std::vector<float>& points) {
    // The other streams keep the house's values; a smaller point set reads their first rows.
    const std::vector<float> house = ProgramHousePoints();
    // A set larger than the program's house is ignored without a message, and the points in use
    // before stay.
    if (points.size() > house.size()) return;
    UploadHouse(points);
}

void RestoreHouse() {
    UploadHouse(ProgramHousePoints());
}

// The loaded first frame, kept while a test's points replace it.
struct ElephantFrame {
    std::vector<float> positions, normals, radii;
    // Zero means that nothing has been saved yet.
    int count = 0;
};

static std::vector<float> BufferFloats(GLuint buffer, int count) {
    std::vector<float> values(static_cast<size_t>(count));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, values.size() * sizeof(float), values.data());
    return values;
}

static void UploadElephant(const std::vector<float>& positions, const std::vector<float>& normals,
                           const std::vector<float>& radii) {
    // Only the first frame's positions and normals are replaced, but the radii and
    // ElephVertexCount carry no frame index. Pose the elephant in frame 1 while test points are
    // loaded.
    const std::pair<GLuint, const std::vector<float>*> streams[3] = {
        {ElephFrameBuffers[0][0], &positions},
        {ElephFrameBuffers[0][1], &normals},
        {ElephRadiusBuffer, &radii}};
    for (const auto& [buffer, values] : streams) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, values->size() * sizeof(float), values->data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ElephVertexCount = static_cast<int>(radii.size());
    // Layers kept earlier show the old points and would answer for the wrong shape.
    ForgetKeptElephLayers();
}

static ElephantFrame& LoadedElephant() {
    static ElephantFrame frame;
    return frame;
}

void UseElephantPoints(const std::vector<float>& points, const std::vector<float>& normals,
                       float splatRadius) {
    ElephantFrame& loaded = LoadedElephant();
    // Saved once only: on a second call the buffers may already hold test points, and saving those
    // would lose the loaded frame for good.
    if (loaded.count == 0) {
        loaded.count = ElephVertexCount;
        loaded.positions = BufferFloats(ElephFrameBuffers[0][0], 3 * ElephVertexCount);
        loaded.normals = BufferFloats(ElephFrameBuffers[0][1], 3 * ElephVertexCount);
        loaded.radii = BufferFloats(ElephRadiusBuffer, ElephVertexCount);
    }
    // The buffers keep their size: a larger set does not fit.
    if (points.size() > loaded.positions.size() || normals.size() != points.size()) return;
    UploadElephant(points, normals, std::vector<float>(points.size() / 3, splatRadius));
}

void RestoreElephant() {
    const ElephantFrame& loaded = LoadedElephant();
    // Without an earlier UseElephantPoints there is nothing to put back, and uploading the empty
    // vectors would set the vertex count to zero.
    if (loaded.count == 0) return;
    UploadElephant(loaded.positions, loaded.normals, loaded.radii);
}

std::vector<float> SheetPoints(float x, float y, float z, float size, float spacing) {
    std::vector<float> points;
    // The extra one puts points on both edges: size 3 with spacing 0.5 gives 7 a side, at offsets
    // -1.5 to 1.5. If the spacing does not divide the size, the grid stops short of the far edge:
    // size 1 with spacing 0.4 gives offsets -0.5, -0.1 and 0.3. Point (i, j) is number i * n + j,
    // with y running fastest.
    const int n = static_cast<int>(size / spacing) + 1;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            points.push_back(x - 0.5f * size + i * spacing);
            points.push_back(y - 0.5f * size + j * spacing);
            points.push_back(z);
        }
    }
    return points;
}

static glm::vec3 EyePoint(const float p[3]) {
    return glm::vec3(glm::make_mat4(ViewMatrix) * glm::vec4(p[0], p[1], p[2], 1.0f));
}

// The straight-line length from the eye, not the depth along the view axis, so it compares
// directly with the values from ElephantCrossings.
float EyeDistance(const float p[3]) {
    return glm::length(EyePoint(p));
}

// The point must lie in front of the eye, as the division by w is unchecked. The result is not
// clamped, and floor sends a position of -0.3 to pixel -1, where a plain cast would give 0 and
// make it look on screen.
void ProjectToPixel(const float p[3], int* x, int* y) {
    const glm::vec4 clip = glm::make_mat4(ProjectionMatrix) * glm::vec4(EyePoint(p), 1.0f);
    *x = static_cast<int>(std::floor((clip.x / clip.w * 0.5f + 0.5f) * LayerWidth));
    *y = static_cast<int>(std::floor((clip.y / clip.w * 0.5f + 0.5f) * LayerHeight));
}

// Moeller-Trumbore: distance along the unit ray, or a negative value for a miss.
static float RayTriangle(const glm::vec3& dir, const glm::vec3& a, const glm::vec3& b,
                         const glm::vec3& c) {
    const glm::vec3 e1 = b - a;
    const glm::vec3 e2 = c - a;
    const glm::vec3 h = glm::cross(dir, e2);
    const float det = glm::dot(e1, h);
    // The ray runs parallel to the triangle's plane, or the triangle has no area. Both signs of
    // det pass, so back faces count too, which the far side of the body needs.
    if (std::fabs(det) < 1e-12f) return -1.0f;
    const glm::vec3 s = -a;  // the ray starts at the eye, the eye-space origin
    // u and v are the weights of b and c at the hit. For dir (0, 0, -1) and corners (-1, -1, -5),
    // (3, -1, -5), (-1, 3, -5), det is 16, u and v are both 0.25 and the distance is 80 / 16 = 5.
    const float u = glm::dot(s, h) / det;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(dir, q) / det;
    if (v < 0.0f || u + v > 1.0f) return -1.0f;
    return glm::dot(e2, q) / det;
}

std::vector<float> ElephantCrossings(const float p[3]) {
    const RefScene& scene = ReferenceScene();
    // ElephFrame counts from 1, the reference frames from 0. The mesh is the reference's, so
    // points set by UseElephantPoints have no effect here.
    const std::vector<float>& v = RefFrames(scene)[ElephFrame - 1];
    const glm::mat4 toEye = glm::make_mat4(ViewMatrix) * glm::make_mat4(ElephModelMatrix);
    const glm::vec3 dir = glm::normalize(EyePoint(p));
    std::vector<float> hits;
    const std::vector<int32_t>& t = RefTriangles(scene);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        glm::vec3 corner[3];
        for (int c = 0; c < 3; ++c) {
            const float* q = &v[3 * t[i + c]];
            corner[c] = glm::vec3(toEye * glm::vec4(q[0], q[1], q[2], 1.0f));
        }
        const float d = RayTriangle(dir, corner[0], corner[1], corner[2]);
        // Drops misses and triangles behind the eye, both of which come back negative. A ray
        // through an edge shared by two triangles can add the same distance twice, so the number
        // of hits is not a reliable count of surfaces; a ray that misses the mesh gives an empty
        // list.
        if (d > 0.0f) hits.push_back(d);
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}
