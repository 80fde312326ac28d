// A test whose passes did not draw must say so: faults put into the real GL state (a screen
// quad that covers nothing, house balls that cannot be drawn, a program that does not exist)
// each give an error with no answer, never "free". The same poses answer right once the fault
// is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cd/dispatch.h"
#include "collision_fixture.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/render_state.h"

namespace {

struct ProofPose {
    const char* name;
    float x, y, z, yaw;
    bool collide;
};

// Soles in the floor, and standing just above it in the nave (nearer than the collision
// margin, so that the test cannot settle it without a pass).
const ProofPose ProofPoses[] = {
    {"soles_in_the_floor", -148.0f, FloorY + SoleDrop - 0.3f, 125.0f, 90.0f, true},
    {"just_above_the_floor", -148.0f, FloorY + SoleDrop + 0.14f, 125.0f, 90.0f, false},
};

struct Fault {
    const char* name;
    void (*apply)();
    void (*remove)();
    const char* says;  // part of the error text
};

void CollapseScreenQuad() {
    const std::vector<float> corner(12, 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, QuadVbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, corner.size() * sizeof(float), corner.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void RestoreScreenQuad() {
    const float corners[12] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, QuadVbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(corners), corners);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Not-a-number positions on the GPU only: the near points the test selects are still there,
// but no ball of theirs can be drawn.
void UnplaceHouseBalls() {
    const std::vector<float> nan(3 * static_cast<size_t>(HHPointCount), std::nanf(""));
    glBindBuffer(GL_ARRAY_BUFFER, HHBuffers[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, nan.size() * sizeof(float), nan.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void PlaceHouseBalls() {
    glBindBuffer(GL_ARRAY_BUFFER, HHBuffers[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, 3 * static_cast<size_t>(HHPointCount) * sizeof(float),
                    HHPositions.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GLuint SavedChecker = 0;

void LoseCheckerProgram() {
    SavedChecker = CheckerProgram;
    CheckerProgram = 0xfffffu;  // no such program
}

void FindCheckerProgram() {
    CheckerProgram = SavedChecker;
}

const Fault Faults[] = {
    {"screen_quad_covers_nothing", CollapseScreenQuad, RestoreScreenQuad, "did not check"},
    {"house_balls_not_drawn", UnplaceHouseBalls, PlaceHouseBalls, "drew none"},
    {"checker_program_missing", LoseCheckerProgram, FindCheckerProgram, "GL error"},
};

class PassProof : public ::testing::TestWithParam<std::tuple<Fault, ProofPose>> {};

TEST_P(PassProof, AFaultIsAnErrorNeverAnAnswer) {
    const Fault& fault = std::get<0>(GetParam());
    const ProofPose& p = std::get<1>(GetParam());
    ApplyPose(RefPose());
    PlaceElephant(1, p.x, p.y, p.z, p.yaw);
    const RefAnswer truth = ReferenceOfCurrentPose();
    ASSERT_TRUE(truth.valid);
    ASSERT_EQ(truth.collide, p.collide);

    ::testing::internal::CaptureStderr();
    fault.apply();
    const CollisionTestRecord faulty = TestCurrentPose();
    fault.remove();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(faulty.error);
    EXPECT_FALSE(faulty.answer);
    EXPECT_EQ(faulty.stage, StageError);
    EXPECT_NE(faulty.errorText.find(fault.says), std::string::npos) << faulty.errorText;
    EXPECT_NE(printed.find("no answer"), std::string::npos) << printed;

    const CollisionTestRecord sound = TestCurrentPose();
    EXPECT_FALSE(sound.error) << sound.errorText;
    EXPECT_EQ(sound.answer, p.collide);
}

INSTANTIATE_TEST_SUITE_P(Faults, PassProof,
                         ::testing::Combine(::testing::ValuesIn(Faults),
                                            ::testing::ValuesIn(ProofPoses)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
