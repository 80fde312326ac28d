// Exact CPU collision reference: does the elephant touch the house in the current view, or
// anywhere?
//
// Among the house points in the view frustum, or among all of them for the question
// "anywhere", the answer is "collide" when some point lies inside the elephant's closed
// surface (the chosen frame placed by the model matrix) or within the contact tolerance of it.
// The clearance is the smallest signed distance of such a point to the elephant's surface,
// negative inside. Every collision answer of the program is checked against this.
//
// The points are measured exactly only near the elephant: those outside its world bounding box
// grown by RefExactMargin are known to be farther than the margin, so when no point is within
// it the clearance is reported as RefFarClearance instead of the true (larger) value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr float RefContactTolerance = 0.05f;  // world units, the default contact tolerance
constexpr float RefExactMargin = 2.0f;        // world units around the elephant measured exactly
constexpr float RefFarClearance = 1e30f;      // clearance when no point is within the margin
constexpr int RefFrameCount = 48;             // animation frames of the elephant

// CGAL mesh, AABB tree and inside test of one frame in model space (ref_shape.h).
struct RefFrameShape;
// Uniform grid over the house points (ref_grid.h).
struct RefHouseGrid;

struct RefScene {
    // House points as the program's loader stores them: x, y, z with y and z exchanged.
    std::vector<float> housePoints;
    // Elephant frames in model space, frame f at index f - 1: x, y, z per vertex, all frames
    // with the vertex count of frame 1.
    std::vector<std::vector<float>> elephFrames;
    // Three vertex indices per triangle, shared by all frames.
    std::vector<int32_t> elephTriangles;
    // Per frame, built on first use by ComputeReference and kept: the tree of a frame is
    // built once in model space, and house points are taken into model space instead.
    std::vector<std::shared_ptr<RefFrameShape>> shapes;
    // Built on first use by ComputeReferenceAnywhere and kept; rebuilt when the number of
    // house points changes. A caller that moves points without changing their number resets it.
    std::shared_ptr<RefHouseGrid> houseGrid;
};

struct RefAnswer {
    bool valid = false;    // false for a frame the scene does not have
    bool collide = false;  // a counted point within tolerance of the surface, or inside
    float clearance = RefFarClearance;  // smallest signed distance, negative inside
    int nearestPoint = -1;              // house point giving the clearance, -1 when none near
    int measuredPoints = 0;             // counted points within the margin box
    int insidePoints = 0;               // of those, points inside the surface
};

// The elephant frame files of a directory: dir + "elephant-" + two digits + ".ply", 1 to 48.
std::vector<std::string> RefElephFramePaths(const std::string& dir);

// Reads the house and the elephant frames as the program's loader does: frame 1 gives the
// vertices and triangles (first three corners of each face); a later frame overwrites the
// leading vertices of the frame before it (extra vertices are dropped) and a later frame that
// fails to load repeats the frame before it. False when the house or frame 1 fails; the
// reason goes to standard error.
bool LoadRefScene(const std::string& houseFile, const std::vector<std::string>& frameFiles,
                  RefScene& scene);

// The program's models under dir: "HangHausPolished.ply" and "elephant/elephant-NN.ply".
bool LoadRefModels(const std::string& dir, RefScene& scene);

// House bounds as the loader derives them (seeded with +-1000) and the centre of the box.
void RefHouseBounds(const RefScene& scene, float boundsMin[3], float boundsMax[3], float center[3]);

// The start view of the program for this house and the start projection (1024 x 1024).
void RefStartView(const RefScene& scene, float view[16]);
void RefStartProjection(float projection[16]);

// The reference answer of one pose. Matrices are column-major; frame counts from 1. A model
// matrix that is not a similarity (rotation, uniform scale, translation) is handled too, by a
// tree built for the call in world space, which is much slower. With a null view or
// projection there is no frustum: every house point counts. Every point is visited, which makes
// this the plain check of ComputeReferenceAnywhere.
RefAnswer ComputeReference(RefScene& scene, int frame, const float modelMatrix[16],
                           const float viewMatrix[16], const float projectionMatrix[16],
                           float tolerance = RefContactTolerance);

// The answer wherever the elephant is, seen or not: ComputeReference without a frustum, the
// same answer (counts and nearest point included), in about a millisecond. Only the house
// points in the grid cells that meet the elephant's grown box are read; the inside test runs
// only for points in the frame's own box, and a point's distance is measured only when its
// distance to that box does not exceed the best clearance so far. A model matrix that is not a
// similarity falls back to the plain scan.
RefAnswer ComputeReferenceAnywhere(RefScene& scene, int frame, const float modelMatrix[16],
                                   float tolerance = RefContactTolerance);

// Model-space bounds of a frame's vertices; false for a frame the scene does not have.
bool RefFrameBounds(const RefScene& scene, int frame, float boundsMin[3], float boundsMax[3]);

// True when clip = P * V * p satisfies -w <= x, y, z <= w.
bool RefInFrustum(const double viewProjection[16], const double p[3]);
