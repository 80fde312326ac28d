/*
 * Builds the start projection, view and elephant pose as GLM matrices, keeps them in process-wide
 * float arrays, and copies those arrays into the shader programs. The Start functions only
 * compute; InitCamera stores their results, and the Set functions read the arrays afterwards, so
 * an array must be filled before its upload. Changing a display matrix also marks the kept house
 * layers as stale.
 */
#include "render/camera.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "model/model_state.h"
#include "model/models.h"
#include "model/start_eye.h"
#include "render/programs.h"
#include "render/render_state.h"

glm::mat4 MatrixFromArray(const float m[16]) {
    return glm::make_mat4(m);
}

void MatrixToArray(const glm::mat4& m, float out[16]) {
    std::memcpy(out, glm::value_ptr(m), 16 * sizeof(float));
}

glm::mat4 StartProjection(int width, int height) {
    // Dividing as double keeps the fraction that integer division would drop: 800 by 600 gives
    // 1.333, not 1. The height must not be zero.
    const float aspect = static_cast<float>(static_cast<double>(width) / height);
    return glm::perspective(90.0f * DegreesToRadians, aspect, 1.0f, 100.0f);
}

glm::mat4 StartView(const std::vector<float>& housePoints, const float boundsMin[3],
                    const float boundsMax[3], const float center[3], const float elephMin[3],
                    const float elephMax[3]) {
    const glm::mat4 pose = StartElephPose();
    // The bounds start inverted, so the first corner replaces both.
    float worldMin[3] = {1e30f, 1e30f, 1e30f}, worldMax[3] = {-1e30f, -1e30f, -1e30f};
    // Each bit of corner picks one axis's side: 5 (binary 101) takes max x, min y, max z. All
    // eight are needed because the pose rotates the box.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 p((corner & 1) ? elephMax[0] : elephMin[0],
                          (corner & 2) ? elephMax[1] : elephMin[1],
                          (corner & 4) ? elephMax[2] : elephMin[2], 1.0f);
        const glm::vec4 w = pose * p;
        for (int a = 0; a < 3; ++a) {
            worldMin[a] = std::min(worldMin[a], w[a]);
            worldMax[a] = std::max(worldMax[a], w[a]);
        }
    }
    float eye[3];
    StartEye(housePoints, boundsMin, boundsMax, center, worldMin, worldMax, eye);
    return glm::translate(glm::mat4(1.0f), glm::vec3(-eye[0], -eye[1], -eye[2]));
}

glm::mat4 StartElephPose() {
    const glm::mat4 identity(1.0f);
    const glm::mat4 t = glm::translate(identity, glm::vec3(-148.0f, -18.05f, 129.0f));
    const glm::mat4 rc = glm::rotate(identity, 90.0f * DegreesToRadians, glm::vec3(0, 0, -1));
    const glm::mat4 rb = glm::rotate(identity, 90.0f * DegreesToRadians, glm::vec3(0, 1, 0));
    const glm::mat4 ra = glm::rotate(identity, -90.0f * DegreesToRadians, glm::vec3(1, 0, 0));
    const glm::mat4 s = glm::scale(identity, glm::vec3(2.0f, 2.0f, 2.0f));
    // The rightmost factor acts first: scale, three turns, then translation. Model point (1, 0, 0)
    // becomes (2, 0, 0), turns to (0, 0, -2) and lands near (-148, -18.05, 127).
    return (((t * rc) * rb) * ra) * s;
}

void InitCamera() {
    MatrixToArray(StartProjection(WindowWidth, WindowHeight), ProjectionMatrix);
    MatrixToArray(StartView(HHPositions, HHBoundsMin, HHBoundsMax, HHCenter, ElephFrameBoundsMin[0],
                            ElephFrameBoundsMax[0]),
                  ViewMatrix);
    MatrixToArray(StartElephPose(), ElephModelMatrix);
    SetProjectionUniforms();
    SetDisplayViewUniforms();
    SelectProgram(0);
}

// Rows 0-10 draw collision layers, rows 11-15 the display; all 16 take the projection.
static void UploadMatrix(int first, int last, const char* name, const float matrix[16]) {
    const GLuint programs[16] = {
        VisMeshProgram,  MeshFullProgram,     HouseVisProgram,    HouseBlendProgram,
        VisFrontProgram, BlenderFrontProgram, VisFullProgram,     Vis2FullProgram,
        LyrFullProgram,  BackFullProgram,     BlenderFullProgram, HHVisProgram,
        HHBlndProgram,   ElephVisProgram,     ElephBlndProgram,   ElephMeshProgram};
    // The range is half open, so 11 to 16 covers rows 11-15. The uniform call writes to the
    // current program, hence the selection first; the last one stays current afterwards.
    for (int i = first; i < last; ++i) {
        SelectProgram(programs[i]);
        glUniformMatrix4fv(UniformLocation(name), 1, GL_FALSE, matrix);
    }
}

// The house's kept layers show it under the matrices its programs had: new ones make them stale.
// The fitted collision camera's projection is not the display's: the collision programs
// then take theirs with their view (SetCollisionViewUniforms).
void SetProjectionUniforms() {
    UploadMatrix(CollisionCameraFitted ? 11 : 0, 16, "projection_matrix", ProjectionMatrix);
    HouseLayersKept = false;
}

void SetCollisionViewUniforms() {
    if (CollisionCameraFitted) {
        UploadMatrix(0, 11, "view_matrix", CollisionViewMatrix);
        UploadMatrix(0, 11, "projection_matrix", CollisionProjectionMatrix);
    } else {
        // No projection is needed here, since SetProjectionUniforms starts at row 0 when the
        // camera is not fitted.
        UploadMatrix(0, 11, "view_matrix", ViewMatrix);
    }
}

void SetDisplayViewUniforms() {
    UploadMatrix(11, 16, "view_matrix", ViewMatrix);
    // DisplayFrame reads this flag and redraws the house; otherwise the merge would pair the old
    // house view with the new elephant view.
    HouseLayersKept = false;
}
