#include "cd/penetration.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "cd/checkers.h"
#include "cd/dispatch.h"
#include "cd/eleph_volumes.h"
#include "render/binding.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"

// clang-format off
//                                    program              target             buffers                 clear  clear depth   depth     depth  mask    blend        own read
//                                                                                                                         test      write
static const PassState PenetrationSums = {&PenetrationProgram, TargetPenetration, {GL_COLOR_ATTACHMENT0}, false, NoDepthClear, DepthOff, false, "rgba", BlendSumMax, OwnReadNone};
// clang-format on

// A depth below any a point can have: the alpha of a pixel that no point reached; and the alpha
// of a point that drew but lies out of the view that counts (the shader's OUT_OF_VIEW).
static const float NoPoint = -1e30f;
static const float OutOfView = -1e29f;

// Whether the last IssuePenetration issued the pass.
static bool Issued = false;

// The world-space bounds of the volume's box under the pose.
static void VolumeWorldBox(const ElephVolumeView& volume, const glm::mat4& pose, float low[3],
                           float high[3]) {
    for (int a = 0; a < 3; ++a) {
        low[a] = INFINITY;
        high[a] = -INFINITY;
    }
    for (int corner = 0; corner < 8; ++corner) {
        glm::vec4 c(1.0f);
        for (int a = 0; a < 3; ++a) {
            c[a] = volume.origin[a] +
                   ((corner >> a) & 1 ? volume.spacing * (volume.size[a] - 1) : 0.0f);
        }
        const glm::vec4 w = pose * c;
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], w[a]);
            high[a] = std::max(high[a], w[a]);
        }
    }
}

int IssuePenetration(const CollisionPose& pose) {
    Issued = false;
    ElephVolumeView volume;
    if (!ElephVolume(pose.frame, &volume)) return 0;
    ApplyPass(PenetrationSums);
    const GLfloat clear[4] = {0.0f, 0.0f, 0.0f, NoPoint};
    glClearBufferfv(GL_COLOR, 0, clear);

    const glm::mat4 pose_matrix = glm::make_mat4(pose.model);
    const float scale = glm::length(glm::vec3(pose_matrix[0]));
    const glm::mat4 fromWorld = glm::inverse(pose_matrix);
    const glm::mat3 turn = glm::mat3(pose_matrix) / scale;
    glActiveTexture(GL_TEXTURE0 + ElephVolumeUnit);
    glBindTexture(GL_TEXTURE_3D, volume.texture);
    glActiveTexture(GL_TEXTURE0);
    SetUniformInt("Volume", ElephVolumeUnit);
    glUniform3fv(UniformLocation("VolumeOrigin"), 1, volume.origin);
    SetUniformFloat("VolumeSpacing", volume.spacing);
    glUniform3f(UniformLocation("VolumeSize"), static_cast<float>(volume.size[0]),
                static_cast<float>(volume.size[1]), static_cast<float>(volume.size[2]));
    glUniformMatrix4fv(UniformLocation("ElephantFromWorld"), 1, GL_FALSE,
                       glm::value_ptr(fromWorld));
    glUniformMatrix3fv(UniformLocation("ElephantToWorldTurn"), 1, GL_FALSE, glm::value_ptr(turn));
    SetUniformFloat("ElephantScale", scale);
    glUniform2i(UniformLocation("PenetrationSize"), PenetrationWidth, PenetrationHeight);
    const glm::mat4 viewProjection = glm::make_mat4(ProjectionMatrix) * glm::make_mat4(ViewMatrix);
    SetUniformInt("InViewOnly", CollisionCameraFitted ? 0 : 1);
    glUniformMatrix4fv(UniformLocation("ViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    if (CollisionCameraFitted) {
        DrawCollisionHousePoints();
    } else {
        // The view camera's test draws the whole house in view: here only the points of the
        // volume's box count, which holds every point that can be inside or near.
        float low[3], high[3];
        VolumeWorldBox(volume, pose_matrix, low, high);
        if (DrawHHNear(low, high) == 0) return 0;
    }
    Issued = true;
    return 1;
}

bool ReadPenetration(Penetration* penetration, std::string* error) {
    *penetration = Penetration();
    if (!Issued) return true;
    const auto start = std::chrono::steady_clock::now();
    static std::vector<float> pixels(4 * PenetrationWidth * PenetrationHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, PenetrationFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, PenetrationWidth, PenetrationHeight, GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ReadBackMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    double sum[3] = {0.0, 0.0, 0.0};
    float deepest = NoPoint;
    for (size_t p = 0; p < pixels.size(); p += 4) {
        for (int a = 0; a < 3; ++a) sum[a] += pixels[p + a];
        deepest = std::max(deepest, pixels[p + 3]);
    }
    if (!(deepest > 0.5f * NoPoint)) {
        *error = "the penetration pass drew none of the near points";
        return false;
    }
    // Every point that drew lay out of the view: there is no depth to tell.
    if (deepest <= 0.5f * OutOfView) return true;
    penetration->measured = true;
    penetration->depth = deepest;
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (deepest > 0.0f && length > 0.0) {
        for (int a = 0; a < 3; ++a) penetration->normal[a] = static_cast<float>(sum[a] / length);
    }
    return true;
}
