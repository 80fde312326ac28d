// Matrices and camera: the start values of projection, view and elephant pose, and their
// upload into the GPU programs that draw models.
#pragma once

#include <glm/glm.hpp>
#include <vector>

// Degrees to the radians GLM takes.
constexpr float DegreesToRadians = 3.14159265358979323846f / 180.0f;

// The start matrices, as pure functions of their inputs (InitCamera stores them).
glm::mat4 StartProjection(int width, int height);
// The start view looks along -z from StartEye (model/start_eye.h) of the house's points and
// bounds, with the elephant's first frame (its model-space box) at the start pose.
glm::mat4 StartView(const std::vector<float>& housePoints, const float boundsMin[3],
                    const float boundsMax[3], const float center[3], const float elephMin[3],
                    const float elephMax[3]);
glm::mat4 StartElephPose();

// Sets ProjectionMatrix, ViewMatrix and ElephModelMatrix to their start values, uploads
// projection and view to the display programs and leaves no program current.
void InitCamera();

// "projection_matrix" to the five display programs, and with the view collision camera to the
// 11 collision programs that draw models too.
void SetProjectionUniforms();
// "view_matrix" to the five display programs.
void SetDisplayViewUniforms();
// To the 11 collision programs that draw models: "view_matrix" (ViewMatrix), or with the
// fitted collision camera its view and projection.
void SetCollisionViewUniforms();

// Copies between the process-wide float[16] matrices and GLM.
glm::mat4 MatrixFromArray(const float m[16]);
void MatrixToArray(const glm::mat4& m, float out[16]);
