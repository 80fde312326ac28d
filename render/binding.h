// Feeding the two models to ActiveProgram: every model draw rebinds its streams first, so a
// pass never depends on what an earlier pass left bound. Select the program before calling.
#pragma once

#include <GL/glew.h>

// "in_position", "color" and "SplatRad" of the house ("nvec" its constant), no element buffer.
void BindHHAttributes();
// The house never moves: the identity as "model_matrix".
void SetIdentityModelMatrix();
// "in_position" and "nvec" of frame ElephFrame, the shared "SplatRad", the element buffer.
void BindElephAttributes();
// BindElephAttributes, then ElephModelMatrix as "model_matrix".
void BindElephWithModel();

// Object numbers of the passes, also sent to the collision programs as "obj" and "Obj";
// QuadObject names the screen quad where a draw takes an object number.
constexpr int QuadObject = 0;
constexpr int HHObject = 1;
constexpr int ElephObject = 2;

// Reads the context's point-size limit and whether it has glMultiDrawElements
// (PointSizeLimit, MultiDrawOffered).
void DetectDrawLimits();

// Runs of the bound element buffer (GL_UNSIGNED_INT, byte offsets): one glMultiDrawElements
// where MultiDrawOffered, else one glDrawElements per run.
void DrawElementRuns(GLenum mode, const GLsizei* counts, const void* const* offsets, GLsizei runs);

// HH: its streams and the identity model matrix; Eleph: its streams and ElephModelMatrix.
void BindModel(int obj);
// HHPointCount or ElephVertexCount.
int ModelPointCount(int obj);
// BindModel, then the splats of all points of the model from vertex 0, through the display's
// camera: as points, and when a bound of the largest splat (from the elephant's box or the
// house grid's cells) may exceed PointSizeLimit, a second draw of the splats that do as
// instanced quads (the element buffers are bound but not used); or the screen quad for
// QuadObject.
void DrawObject(int obj);

// The house points of the HHGrid cells that meet the world box [boxMin, boxMax] (as
// HouseGridRanges), for ActiveProgram: BindModel(HHObject), then DrawElementRuns of GL_POINTS
// over the runs' indices (uploaded for this draw), points only (what the near draws cost, for tests
// and benchmarks). Returns the number of points drawn; a box that meets no cell draws nothing and
// returns 0. HHVao is left without an element buffer.
int DrawHHNear(const float boxMin[3], const float boxMax[3]);

// The share of "SplatRad" that the house's collision balls have (sent as "ball_scale"): under
// the fitted camera they reach sideways as far as the tolerance.
float HouseBallScale();
// BindModel for a collision pass: the elephant in the tested pose (CollisionElephFrame,
// CollisionElephModel).
void BindCollisionModel(int obj);
// What a collision pass draws of a model: with the fitted collision camera only the house
// points near the elephant (NearHouseOfTest), the elephant in the tested pose; the screen
// quad for QuadObject. Splats as DrawObject's: points, and quads beyond the point-size limit
// (for the house from NearHouseOfTest.largestSide).
void DrawCollisionObject(int obj);
// The near house points of the fitted camera's test (NearHouseOfTest), each once as a plain
// point (no splat, no quads).
void DrawCollisionHousePoints();
