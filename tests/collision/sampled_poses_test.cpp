// 200 seeded poses of the small models, half of them near a house surface, against the CPU
// reference: the cheap stages are sound where the clearance leaves no doubt, and the answers
// of the whole test agree with the reference within the bands the design promises. The same
// poses give the same answers at every window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "app/app_state.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "collision_fixture.h"
#include "model/model_state.h"
#include "render/render_state.h"

namespace {

constexpr int PoseCount = 200;
constexpr uint32_t PoseSeed = 20240607u;
constexpr float ClearBand = 0.25f;  // beyond it no stage may err
constexpr float NearBand = 0.1f;    // between it and ClearBand at most 10% may disagree

const char* BandName(float clearance) {
    if (clearance <= -ClearBand) return "< -0.25";
    if (clearance < ClearBand) return "-0.25..0.25";
    return "> 0.25";
}

TEST(SampledPoses, StagesAreSoundAndAnswersAgreeWithTheReference) {
    RefScene& scene = ReferenceScene();
    std::vector<RefPose> poses;
    ASSERT_TRUE(
        GenerateRefPoses(scene, StartViewMatrix(), ProjectionMatrix, PoseCount, PoseSeed, poses));
    ASSERT_EQ(poses.size(), static_cast<size_t>(PoseCount));

    int nearPoses = 0, nearWrong = 0, cheap = 0, maxPeels = 0;
    std::map<std::string, std::map<std::string, int>> stages;  // band -> stage -> count
    int confusion[3][2][2] = {};                               // band, truth, answer
    for (size_t i = 0; i < poses.size(); ++i) {
        ApplyPose(poses[i]);
        const RefAnswer truth = ReferenceOfCurrentPose();
        ASSERT_TRUE(truth.valid);
        const float c = truth.clearance;
        SCOPED_TRACE("pose " + std::to_string(i) + " clearance " + std::to_string(c));

        const StageAnswers a = RunAllStages();
        if (c >= ClearBand) {
            EXPECT_FALSE(a.frontChecker);
            EXPECT_FALSE(a.backChecker);
        }
        if (c <= -ClearBand) {
            EXPECT_FALSE(a.frontRejector);
            EXPECT_FALSE(a.backRejector);
            EXPECT_FALSE(a.frontBack);
        }

        const CollisionTestRecord test = TestCurrentPose();
        const bool answer = test.answer;
        EXPECT_FALSE(test.error) << test.errorText;
        EXPECT_NE(test.stage, StageFullCap);
        if (std::fabs(c) >= ClearBand) EXPECT_EQ(answer, truth.collide);
        if (std::fabs(c) >= NearBand && std::fabs(c) < ClearBand) {
            ++nearPoses;
            nearWrong += answer != truth.collide;
        }
        cheap += test.stage != StageFull && test.stage != StageFullCap;
        maxPeels = std::max(maxPeels, test.elephPeels + test.hhPeels);
        ++stages[BandName(c)][CollisionStageName(test.stage)];
        const int band = c <= -ClearBand ? 0 : (c < ClearBand ? 1 : 2);
        ++confusion[band][truth.collide][answer];
    }
    EXPECT_LE(nearWrong * 10, nearPoses) << nearWrong << " of " << nearPoses;
    EXPECT_GE(cheap * 10, PoseCount * 8) << "cheap stages decided " << cheap;

    std::printf("cheap stages: %d of %d; most peels in one test: %d\n", cheap, PoseCount, maxPeels);
    const char* bands[3] = {"< -0.25", "-0.25..0.25", "> 0.25"};
    for (int b = 0; b < 3; ++b) {
        std::printf("%-12s truth/answer 1/1 %d, 1/0 %d, 0/1 %d, 0/0 %d; stages:", bands[b],
                    confusion[b][1][1], confusion[b][1][0], confusion[b][0][1], confusion[b][0][0]);
        for (const auto& [stage, count] : stages[bands[b]])
            std::printf(" %s=%d", stage.c_str(), count);
        std::printf("\n");
    }
}

// What one collision test did: its answer and the path it took to it.
struct Outcome {
    bool answer;
    CollisionStage stage;
    int elephPeels, hhPeels;
    bool operator==(const Outcome& o) const {
        return answer == o.answer && stage == o.stage && elephPeels == o.elephPeels &&
               hhPeels == o.hhPeels;
    }
};

std::vector<Outcome> TestEveryPose(const std::vector<RefPose>& poses) {
    std::vector<Outcome> outcomes;
    for (const RefPose& pose : poses) {
        ApplyPose(pose);
        const CollisionTestRecord test = TestCurrentPose();
        outcomes.push_back({test.answer, test.stage, test.elephPeels, test.hhPeels});
    }
    return outcomes;
}

struct WindowSize {
    int width, height;
};

// The layers keep their size whatever the window does, so a resize changes no answer, no
// deciding stage and no peel count; the projection is left as it is (it changes only on R).
TEST(SampledPoses, AnswersAfterAResizeEqualThoseAt1024x1024) {
    RefScene& scene = ReferenceScene();
    std::vector<RefPose> poses;
    ASSERT_TRUE(
        GenerateRefPoses(scene, StartViewMatrix(), ProjectionMatrix, PoseCount, PoseSeed, poses));
    ASSERT_TRUE(ResizeWindow(1024, 1024));
    const std::vector<Outcome> square = TestEveryPose(poses);
    int colliding = 0;
    for (const Outcome& o : square) colliding += o.answer;
    ASSERT_GE(colliding, 20) << "too few contacts for a resize to lose";

    for (const WindowSize size :
         {WindowSize{1024, 700}, WindowSize{800, 600}, WindowSize{1280, 1024}}) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(name);
        ASSERT_TRUE(ResizeWindow(size.width, size.height));
        const std::vector<Outcome> resized = TestEveryPose(poses);
        int same = 0;
        int contactsKept = 0;
        for (size_t i = 0; i < poses.size(); ++i) {
            same += resized[i] == square[i];
            contactsKept += square[i].answer && resized[i].answer;
            if (!(resized[i] == square[i])) {
                ADD_FAILURE() << "pose " << i << ": answer " << resized[i].answer << " by "
                              << CollisionStageName(resized[i].stage) << ", at 1024x1024 "
                              << square[i].answer << " by " << CollisionStageName(square[i].stage);
            }
        }
        std::printf("%s: %d of %zu tests as at 1024x1024, %d of %d contacts kept\n", name.c_str(),
                    same, poses.size(), contactsKept, colliding);
    }
    EXPECT_TRUE(ResizeWindow(1024, 1024));
}

}  // namespace
