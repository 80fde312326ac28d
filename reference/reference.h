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

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/model_set.h"

constexpr float RefContactTolerance = 0.05f;  // world units, the default contact tolerance
constexpr float RefExactMargin = 2.0f;        // world units around the elephant measured exactly
constexpr float RefFarClearance = 1e30f;      // clearance when no point is within the margin
constexpr int RefFrameCount = 48;             // animation frames of the elephant

// The frames' CGAL trees (ref_trees.h).
struct RefTreeStore;

// The models the reference measures, read only: the program's own set (ProgramModelSet) or
// one read or made for a tool or test, so that the reference answers from exactly the points
// the program draws, through the one grid of them. Copies share the set and the trees.
struct RefScene {
    ModelSet models;
    // Per frame, the CGAL mesh, tree and inside test in model space, built once (on first use
    // or ahead by RefBuildFrameTree) and kept; house points are taken into model space
    // instead. Safe to use from several threads at once.
    std::shared_ptr<RefTreeStore> trees;
};

// A scene over a set (no tree built yet).
RefScene MakeRefScene(ModelSet models);
// A scene over a set made of these arrays (MakeModelSet: non-finite points are left out).
RefScene MakeRefScene(std::vector<float> housePoints, std::vector<std::vector<float>> frames,
                      std::vector<int32_t> triangles);

// The scene over the same frames (and their trees) with other house points: a new set, since
// the old one may be shared and is never written.
void RefSetHousePoints(RefScene& scene, std::vector<float> housePoints);

// The scene's arrays; empty ones for a scene without a set.
const std::vector<float>& RefHousePoints(const RefScene& scene);
const std::vector<std::vector<float>>& RefFrames(const RefScene& scene);
// The entry of RefFrames that holds frame (1 to 48): frame itself, or 1 for a static elephant
// (a set whose elephStatic is set), whose frame 1 stands for every frame.
int RefStoredFrame(const RefScene& scene, int frame);
const std::vector<int32_t>& RefTriangles(const RefScene& scene);

struct RefAnswer {
    bool valid = false;    // false for a frame the scene does not have
    bool collide = false;  // a counted point within tolerance of the surface, or inside
    float clearance = RefFarClearance;  // smallest signed distance, negative inside
    int nearestPoint = -1;              // house point giving the clearance, -1 when none near
    int measuredPoints = 0;             // counted points within the margin box
    int insidePoints = 0;               // of those, points inside the surface
};

// How deep the house reaches into the elephant and which way out, over the house points the
// question counts that lie inside the elephant's closed surface (the side test's inside; a
// point on the surface is not). Asked for by passing one to a query below.
//
// The depth is the largest distance of such a point to the surface, in world units. The normal
// is the normalised sum over them of (point - its closest surface point), in world space. For
// a point inside, that vector runs from the surface into the body and is as long as the
// point's depth, so moving the elephant along it carries the surface past the point: the sum
// is the direction in which moving the elephant reduces the penetration (the sum of the
// points' squared depths) fastest. With no point inside, depth 0 and normal (0, 0, 0): the
// clearance tells how far apart they are. The normal is (0, 0, 0) too where the vectors cancel
// out (points placed symmetrically in a symmetric body).
struct RefPenetration {
    float depth = 0.0f;
    float normal[3] = {0.0f, 0.0f, 0.0f};
};

// The elephant frame files of a directory: dir + "elephant-" + two digits + ".ply", 1 to 48.
std::vector<std::string> RefElephFramePaths(const std::string& dir);

// Reads the house and the elephant frames with the program's readers (LoadModelSet): the
// points and frames it keeps are the ones it draws. False when the house or frame 1 is refused;
// the loaders' messages name the file and the reason.
bool LoadRefScene(const std::string& houseFile, const std::vector<std::string>& frameFiles,
                  RefScene& scene);

// The program's models under dir: "HangHausPolished.ply" and "elephant/elephant-NN.ply".
bool LoadRefModels(const std::string& dir, RefScene& scene);

// Builds the frame's tree now, unless it is built (true at once) or another thread builds it
// (waited for). With stop given, the build gives up between its steps once *stop is true and
// leaves the frame unbuilt: false then, as for a frame the scene does not have.
bool RefBuildFrameTree(const RefScene& scene, int frame, const std::atomic<bool>* stop = nullptr);
// Whether the frame's tree is built; never waits.
bool RefFrameTreeReady(const RefScene& scene, int frame);
// Whether it is built or a thread is building it now; never waits.
bool RefFrameTreeStarted(const RefScene& scene, int frame);

// House bounds as the loader derives them (seeded with +-1000) and the centre of the box.
void RefHouseBounds(const RefScene& scene, float boundsMin[3], float boundsMax[3], float center[3]);

// The start view of the program for this house and the start projection (1024 x 1024).
void RefStartView(const RefScene& scene, float view[16]);
void RefStartProjection(float projection[16]);

// The reference answer of one pose. Matrices are column-major; frame counts from 1. A model
// matrix that is not a similarity (rotation, uniform scale, translation) is handled too, by a
// tree built for the call in world space, which is much slower. With a null view or
// projection there is no frustum: every house point counts. Every point is visited, which makes
// this the plain check of ComputeReferenceAnywhere. With penetration given, it is filled too
// (depth 0 and normal (0, 0, 0) where the answer is not valid or the elephant has no surface).
RefAnswer ComputeReference(const RefScene& scene, int frame, const float modelMatrix[16],
                           const float viewMatrix[16], const float projectionMatrix[16],
                           float tolerance = RefContactTolerance,
                           RefPenetration* penetration = nullptr);

// The answer wherever the elephant is, seen or not: ComputeReference without a frustum, the
// same answer (counts and nearest point included), in about a millisecond. Only the house
// points in the grid cells that meet the elephant's grown box are read; the inside test runs
// only for points in the frame's own box, and a point's distance is measured only when its
// distance to that box does not exceed the best clearance so far. A model matrix that is not a
// similarity falls back to the plain scan. With penetration given, every point inside is
// measured (the depth needs the deepest, the normal all of them), not only those that can
// deepen the clearance: the same answer, and the same penetration as the scan's.
RefAnswer ComputeReferenceAnywhere(const RefScene& scene, int frame, const float modelMatrix[16],
                                   float tolerance = RefContactTolerance,
                                   RefPenetration* penetration = nullptr);

// The answer of ComputeReferenceAnywhere for one question, where the frame's tree is not built
// yet and no house point lies in the frame's own box (no inside test is needed): measured
// against a tree of only the triangles within reach of the points near, a fraction of the
// frame's on a big mesh. A point's distance is then its nearest triangle's as the whole tree
// finds it, except that where several triangles are nearest alike the one found first may
// differ, and the clearance with it in its last bits. Otherwise it is ComputeReferenceAnywhere.
RefAnswer ComputeReferenceAnywhereOnce(const RefScene& scene, int frame,
                                       const float modelMatrix[16],
                                       float tolerance = RefContactTolerance);

// Model-space bounds of a frame's vertices; false for a frame the scene does not have.
bool RefFrameBounds(const RefScene& scene, int frame, float boundsMin[3], float boundsMax[3]);

// True when clip = P * V * p satisfies -w <= x, y, z <= w.
bool RefInFrustum(const double viewProjection[16], const double p[3]);
