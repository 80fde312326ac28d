// Layer checkers: full-screen passes that compare layers at every pixel of the test's rectangle
// and write what they find as bits into DecisionTexture, which the CPU reads back in one go.
// Every checked pixel also carries a mark of its own, so a pass that did not run can never
// read as "nothing found".
#pragma once

#include <string>

// The checks of the two-layer test, all from one read-back.
struct TwoLayerChecks {
    bool frontChecker = false;      // the front pair touches somewhere
    bool frontRejector = false;     // the front pair overlaps nowhere: the elephant lies in front
    bool backChecker = false;       // the back pair touches somewhere
    bool backRejector = false;      // the back pair overlaps nowhere: the house lies in front
    bool frontBack = false;         // no house ball lies within the elephant's depth span
    bool houseFrontCovers = false;  // the house's capture layers cover some pixel
    bool houseBackCovers = false;
    bool frontBackDrew = false;  // the front-back pass drew some ball
};

// The uniforms by which a program reads the elephant's two capture layers: slots 3 and 5, or
// for keptFront >= 0 the kept array layers keptFront and keptFront + 1.
void SetElephantLayerUniforms(int keptFront);

// The checker pass (house layers in slots 2 and 4 as CaptureHouse leaves them, the elephant's
// as SetElephantLayerUniforms takes them) into DecisionTexture, beside the front-back test that
// CaptureHouse put there. Returns the passes issued.
int IssueTwoLayerChecks(int keptFront);

// The full test's checks of the elephant's layers in slots 4 and 5 against the house's in 6.
struct PeelChecks {
    bool touchA = false;   // slots 4 and 6 touch somewhere
    bool touchB = false;   // slots 5 and 6 touch somewhere
    bool coversA = false;  // slot 4 covers some pixel
    bool coversB = false;
    bool coversHouse = false;  // slot 6 covers some pixel
};
// The peel checker pass into DecisionTexture. Returns the passes issued.
int IssuePeelChecks();

// How far the near house points lie inside the elephant, as its two capture layers show it:
// the largest distance of such a point to the surface the layers sample (0 when none lies
// between the elephant's nearest and farthest surface), and the normalised sum of the vectors
// from that surface to the points, in world space: the way in which moving the elephant
// reduces the penetration fastest ((0, 0, 0) with no point inside).
struct Penetration {
    float depth = 0.0f;
    float normal[3] = {0.0f, 0.0f, 0.0f};
};
// The penetration pass (one pixel, every near house point once). Returns the passes issued.
int IssuePenetration(int keptFront);
// Reads its pixel back (right after ReadTwoLayerChecks, whose wait it shares).
void ReadPenetration(Penetration* penetration);

// Reads DecisionTexture's rectangle (CollisionScissor, or the whole layer) back: one wait.
// False, with the reason in *error, when some pixel of the rectangle was not checked.
bool ReadTwoLayerChecks(TwoLayerChecks* checks, std::string* error);
// Wall time (ms) the read-backs spent waiting for the GPU and copying, summed; written by the
// reads, reset by whoever measures (RunCollisionTest).
extern double ReadBackMs;
bool ReadPeelChecks(PeelChecks* checks, std::string* error);
