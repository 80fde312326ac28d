// What the collision tests share: the small models in the GL state and in the CPU reference,
// placing the elephant, the GL state bracket of a test, read-back of layers, and a house made
// of points the test chooses.
#pragma once

#include <GL/glew.h>

#include <vector>

#include "cd/dispatch.h"
#include "reference/poses.h"
#include "reference/reference.h"

// The hall's floor height, and how far the elephant's soles lie below its origin at scale 2.
constexpr float FloorY = -19.95f;
constexpr float SoleDrop = 1.6f;

// The reference scene of the models the program loaded (models/ of the working directory).
RefScene& ReferenceScene();
// The program's start view (before any test changes ViewMatrix).
const float* StartViewMatrix();

// ElephFrame and ElephModelMatrix = translate(t) * rotate(yaw about y) * scale(2).
void PlaceElephant(int frame, float x, float y, float z, float yaw);
// ElephFrame and ElephModelMatrix from a pose; its view (or the start view) as ViewMatrix,
// with ViewDirty set when that changes the view.
void ApplyPose(const RefPose& pose);
// The current pose as a RefPose (with the current view).
RefPose CurrentPose();
// The reference answer of the current pose, against the house the GL holds now (with its depth
// and normal in *penetration when given).
RefAnswer ReferenceOfCurrentPose(RefPenetration* penetration = nullptr);

// RunCollisionTest of the pose the display shows now (ElephFrame, ElephModelMatrix).
CollisionTestRecord TestCurrentPose();

// The GL state the collision passes need, as RunCollisionTest sets it, and its end.
void BeginCollisionState();
void EndCollisionState();

// The answers of every stage of the two-layer test, all computed (no early return), over whole
// layers: with the elephant's layers drawn now (keptFront < 0) or read from the kept layers
// keptFront and keptFront + 1.
struct StageAnswers {
    bool checked;  // the checker reached every pixel
    bool frontChecker, frontRejector, backChecker, backRejector, frontBack;
};
StageAnswers RunAllStages(int keptFront = -1);

// All RGBA texels of layer slot k (0 to 6), LayerWidth x LayerHeight row by row from the
// bottom.
std::vector<float> ReadLayer(int k);

// Replaces the house in the GL and in the reference by these points (x, y, z each, y up),
// and puts the program's house back.
void UseHousePoints(const std::vector<float>& points);
void RestoreHouse();

// Replaces the elephant's first animation frame in the GL by these model-space points (x, y, z
// each) with their normals and splat radii, and puts the loaded frame back. The CPU
// reference keeps the loaded elephant.
void UseElephantPoints(const std::vector<float>& points, const std::vector<float>& normals,
                       float splatRadius);
void RestoreElephant();

// World points of a square grid on the plane z = const, centred at (x, y), side `size`.
std::vector<float> SheetPoints(float x, float y, float z, float size, float spacing);

// Eye-space ray distances at which the ray from the eye through world point p crosses the
// elephant's surface in the current pose, sorted.
std::vector<float> ElephantCrossings(const float p[3]);
// Ray distance from the eye to world point p in the current view.
float EyeDistance(const float p[3]);
// Window pixel of world point p in the current view and projection.
void ProjectToPixel(const float p[3], int* x, int* y);
