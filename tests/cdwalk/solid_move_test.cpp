// The solid elephant on the small models, through the program's key handling: walked into a
// column and turned against it, no step ends, nor passes between its ends, deeper than twice
// the tolerance by the exact reference, and it slides round the column; with worse GPU normals
// (none, turned, reversed) it still stays out; with solid mode off the same walk goes deep.
#include "app/solid_move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/input.h"
#include "app/startup.h"
#include "app/status_line.h"
#include "cd/dispatch.h"
#include "gl_fixture.h"
#include "reference/reference.h"

namespace {

constexpr float Deepest = 0.1f;    // twice the tolerance
constexpr int ApproachSteps = 16;  // free steps, taken with solid mode off
constexpr int WalkSteps = 12;      // the walk touches the column at its fourth or fifth step
constexpr int TurnSteps = 3;
constexpr int Between = 4;  // exact answers between two consecutive poses

const RefScene& Scene() {
    static const RefScene scene = [] {
        RefScene s;
        LoadRefModels("models", s);
        return s;
    }();
    return scene;
}

float ExactDepth(const CollisionPose& pose) {
    const RefAnswer a = ComputeReferenceAnywhere(Scene(), pose.frame, pose.model);
    EXPECT_TRUE(a.valid);
    return a.collide && a.clearance < 0.0f ? -a.clearance : 0.0f;
}

// How the GPU's normal is spoilt before the resolution sees it.
enum class Spoil { kNone, kZero, kTurned, kReversed };
Spoil CurrentSpoil = Spoil::kNone;

CollisionTestRecord SpoiltTest(const CollisionPose& pose) {
    CollisionTestRecord r = RunCollisionTest(pose);
    float* n = r.normal;
    switch (CurrentSpoil) {
        case Spoil::kNone:
            break;
        case Spoil::kZero:
            n[0] = n[1] = n[2] = 0.0f;
            break;
        case Spoil::kTurned: {  // 30 degrees about the vertical
            const float c = std::cos(0.5236f), s = std::sin(0.5236f);
            const float x = c * n[0] + s * n[2], z = -s * n[0] + c * n[2];
            n[0] = x;
            n[2] = z;
            break;
        }
        case Spoil::kReversed:
            n[0] = -n[0];
            n[1] = -n[1];
            n[2] = -n[2];
            break;
    }
    return r;
}

struct WalkFigures {
    float deepestEnd = 0.0f;
    float deepestBetween = 0.0f;
    float sideways = 0.0f;  // motion across the walking direction, world units
    float forward = 0.0f;
};

// The translation part of a pose moved a fraction of the way to the next (the walk's steps and
// the turns' small angles are translations to well within the depths measured here).
CollisionPose Towards(const CollisionPose& a, const CollisionPose& b, float s) {
    CollisionPose p = b;
    for (int i = 12; i < 15; ++i) p.model[i] = a.model[i] + s * (b.model[i] - a.model[i]);
    return p;
}

WalkFigures Walk(bool solid, Spoil spoil) {
    ApplyKey('r', false);
    SetSolidMode(false);
    for (int i = 0; i < ApproachSteps; ++i) ReplayKey(' ');
    SetSolidMode(solid);
    CurrentSpoil = spoil;
    SolidTester = SpoiltTest;
    const CollisionPose start = CurrentElephPose();
    // The elephant's facing in the world, scale removed.
    float facing[3] = {start.model[8], start.model[9], start.model[10]};
    const float length = std::hypot(facing[0], facing[1], facing[2]);
    for (float& f : facing) f /= length;
    WalkFigures w;
    CollisionPose before = start;
    auto measure = [&](const CollisionPose& now) {
        w.deepestEnd = std::max(w.deepestEnd, ExactDepth(now));
        for (int k = 1; k <= Between; ++k) {
            w.deepestBetween =
                std::max(w.deepestBetween, ExactDepth(Towards(before, now, k / (Between + 1.0f))));
        }
        before = now;
    };
    for (int i = 0; i < WalkSteps; ++i) {
        ReplayKey(' ');
        measure(CurrentElephPose());
    }
    const CollisionPose walked = CurrentElephPose();
    float along = 0.0f, squared = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float d = walked.model[12 + a] - start.model[12 + a];
        along += d * facing[a];
        squared += d * d;
    }
    w.forward = along;
    w.sideways = std::sqrt(std::max(0.0f, squared - along * along));
    for (int dx : {2, -2}) {
        for (int i = 0; i < TurnSteps; ++i) {
            ReplayTurn(dx);
            measure(CurrentElephPose());
        }
    }
    SolidTester = RunCollisionTest;
    SetSolidMode(false);
    return w;
}

TEST(SolidMove, OffAtStartAndKeyCToggles) {
    ApplyKey('r', false);
    EXPECT_FALSE(SolidOn);
    EXPECT_EQ(StatusText(CurrentStatus()).find("solid"), std::string::npos);
    ApplyKey('C', false);
    EXPECT_TRUE(SolidOn);
    EXPECT_NE(StatusText(CurrentStatus()).find("| solid |"), std::string::npos);
    ApplyKey('c', true);  // Shift makes no difference
    EXPECT_FALSE(SolidOn);
}

TEST(SolidMove, OffTheWalkGoesDeepIntoTheColumn) {
    const WalkFigures w = Walk(false, Spoil::kNone);
    EXPECT_GT(w.deepestEnd, 2.0f * Deepest);
}

TEST(SolidMove, OnItStaysOutOfTheColumnAndSlidesRoundIt) {
    const struct {
        const char* name;
        Spoil spoil;
        bool slides;
    } cases[] = {
        {"the GPU's normal", Spoil::kNone, true},
        {"no normal", Spoil::kZero, false},
        {"normal turned 30 degrees, partly into the column", Spoil::kTurned, false},
        {"normal reversed", Spoil::kReversed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WalkFigures w = Walk(true, c.spoil);
        EXPECT_LE(w.deepestEnd, Deepest);
        EXPECT_LE(w.deepestBetween, Deepest);
        if (c.slides) {
            // The plain walk goes 12 steps of 0.165 (2 units) forward from near the column,
            // the first four free; round it the elephant keeps going forward, and sideways.
            EXPECT_GT(w.sideways, 0.3f);
            EXPECT_GT(w.forward, 0.8f);
        }
    }
    // The record the frame loop takes from a resolution is the record of the pose it shows.
    SetSolidMode(true);
    for (int i = 0; i < 3; ++i) {
        CollisionTestRecord taken;
        ASSERT_TRUE(ReplayKey(' ', &taken));
        const CollisionTestRecord fresh = RunCollisionTest(CurrentElephPose());
        EXPECT_EQ(taken.answer, fresh.answer);
        EXPECT_EQ(taken.stage, fresh.stage);
        EXPECT_FLOAT_EQ(taken.depth, fresh.depth);
    }
    SetSolidMode(false);
}

}  // namespace

int main(int argc, char** argv) {
    return RunGLTests(argc, argv, InitScene);
}
