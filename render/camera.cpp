#include "render/camera.h"

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "model/model_state.h"
#include "render/programs.h"
#include "render/render_state.h"

glm::mat4 MatrixFromArray(const float m[16]) {
    return glm::make_mat4(m);
}

void MatrixToArray(const glm::mat4& m, float out[16]) {
    std::memcpy(out, glm::value_ptr(m), 16 * sizeof(float));
}

glm::mat4 StartProjection(int width, int height) {
    const float aspect = static_cast<float>(static_cast<double>(width) / height);
    return glm::perspective(90.0f * DegreesToRadians, aspect, 1.0f, 100.0f);
}

glm::mat4 StartView(const float boundsMin[3], const float boundsMax[3], const float center[3]) {
    const float depth = boundsMax[2] - boundsMin[2];
    // The x offset comes from the z extent: it puts the house centre a little right of the
    // line of sight, a quarter of the hall's depth in front of the eye.
    const glm::vec3 e(0.02f * depth - center[0], -center[1], -center[2] - 0.25f * depth);
    return glm::translate(glm::mat4(1.0f), e);
}

glm::mat4 StartElephPose() {
    const glm::mat4 identity(1.0f);
    const glm::mat4 t = glm::translate(identity, glm::vec3(-148.0f, -18.05f, 129.0f));
    const glm::mat4 rc = glm::rotate(identity, 90.0f * DegreesToRadians, glm::vec3(0, 0, -1));
    const glm::mat4 rb = glm::rotate(identity, 90.0f * DegreesToRadians, glm::vec3(0, 1, 0));
    const glm::mat4 ra = glm::rotate(identity, -90.0f * DegreesToRadians, glm::vec3(1, 0, 0));
    const glm::mat4 s = glm::scale(identity, glm::vec3(2.0f, 2.0f, 2.0f));
    return (((t * rc) * rb) * ra) * s;
}

void InitCamera() {
    MatrixToArray(StartProjection(WindowWidth, WindowHeight), ProjectionMatrix);
    MatrixToArray(StartView(HHBoundsMin, HHBoundsMax, HHCenter), ViewMatrix);
    MatrixToArray(StartElephPose(), ElephModelMatrix);
    SetProjectionUniforms();
    SetDisplayViewUniforms();
    SelectProgram(0);
}

// Rows 0-11 draw collision layers, rows 12-16 the display; all 17 take the projection.
static void UploadMatrix(int first, int last, const char* name, const float matrix[16]) {
    const GLuint programs[17] = {
        VisMeshProgram,     MeshFullProgram,     HouseVisProgram,    HouseBlendProgram,
        VisFrontProgram,    BlenderFrontProgram, VisFullProgram,     Vis2FullProgram,
        LyrFullProgram,     BackFullProgram,     BlenderFullProgram, PenetrationProgram,
        HHVisProgram,       HHBlndProgram,       ElephVisProgram,    ElephBlndProgram,
        ElephMeshProgram};
    for (int i = first; i < last; ++i) {
        SelectProgram(programs[i]);
        glUniformMatrix4fv(UniformLocation(name), 1, GL_FALSE, matrix);
    }
}

// The house's kept layers show it under the matrices its programs had: new ones make them stale.
// The fitted collision camera's projection is not the display's: the collision programs
// then take theirs with their view (SetCollisionViewUniforms).
void SetProjectionUniforms() {
    UploadMatrix(CollisionCameraFitted ? 12 : 0, 17, "projection_matrix", ProjectionMatrix);
    HouseLayersKept = false;
}

void SetCollisionViewUniforms() {
    if (CollisionCameraFitted) {
        UploadMatrix(0, 12, "view_matrix", CollisionViewMatrix);
        UploadMatrix(0, 12, "projection_matrix", CollisionProjectionMatrix);
    } else {
        UploadMatrix(0, 12, "view_matrix", ViewMatrix);
    }
}

void SetDisplayViewUniforms() {
    UploadMatrix(12, 17, "view_matrix", ViewMatrix);
    HouseLayersKept = false;
}
