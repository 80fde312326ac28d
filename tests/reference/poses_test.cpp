// Pose lines and the pose generator, on a hall of points made in memory.
#include "reference/poses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "fixtures.h"

namespace {

// Checks the text form of a pose and the generator that makes poses. Poses are written with
// FormatRefPose and read back, first line by line through ParseRefPose and then from a file
// through ReadRefPoses, and bad input has to fail with an exact message. The generator tests build
// a hall in memory, take the start view and projection from it, and measure each generated pose
// again with the reference functions instead of relying on what the generator reports. The hall is
// built anew in each of those tests, so they share no state.
RefPose SomePose(bool withView) {
    RefPose pose;
    pose.frame = 48;
    // Values that a careless text format would change: 1/3 has no finite decimal form, -0.0f
    // differs from 0 only in its sign bit, and 1e-45f rounds to the smallest float above zero.
    const float values[16] = {0.1f,   -1e-7f,  123.456f, 1.0f / 3.0f, 2,      0, -0.0f, 7e20f,
                              -148.f, -18.05f, 129.f,    3.3e-38f,    1e-45f, 9, 8,     1};
    for (int i = 0; i < 16; ++i) {
        pose.model[i] = values[i];
        // Reversed and scaled so that the two matrices differ: model[0] is 0.1 and view[0] is 0.7.
        // The view is filled even without withView, so the formatter has to go by hasView and not
        // by the contents.
        pose.view[i] = values[15 - i] * 0.7f;
    }
    pose.hasView = withView;
    return pose;
}

TEST(Poses, LinesRoundTripExactly) {
    for (bool withView : {false, true}) {
        const RefPose pose = SomePose(withView);
        RefPose read;
        ASSERT_TRUE(ParseRefPose(FormatRefPose(pose), read)) << FormatRefPose(pose);
        EXPECT_EQ(read.frame, 48);
        EXPECT_EQ(read.hasView, withView);
        // Compares bits, since == would let 0 pass for -0.0f.
        EXPECT_EQ(std::memcmp(read.model, pose.model, sizeof(pose.model)), 0);
        if (withView) EXPECT_EQ(std::memcmp(read.view, pose.view, sizeof(pose.view)), 0);
    }
}

TEST(Poses, MalformedLinesAreRejectedWithTheReason) {
    // Starts with a space so that a frame can be put straight in front of it. Cutting the last two
    // characters, " 1", leaves fifteen numbers.
    const std::string sixteen = " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    const std::string fifteen = sixteen.substr(0, sixteen.size() - 2);
    const std::string frameProblem = "the frame is not an integer in 1..48";
    // Except where the count itself is wrong or a word is no number, each line has exactly 17 or
    // 33 numbers, so that only the named check can refuse it. For example "1 -inf" and fifteen
    // more make 17, and the fault is number 2, counted with the frame as number 1.
    const struct {
        std::string line;
        std::string problem;
    } bad[] = {
        {"", "0 numbers, not 17 or 33"},
        {"1 2 3", "3 numbers, not 17 or 33"},
        {"1" + fifteen, "16 numbers, not 17 or 33"},
        {"0" + sixteen, frameProblem},
        {"49" + sixteen, frameProblem},
        {"1.5" + sixteen, frameProblem},
        // Beyond int and not a number: refused before any conversion to int.
        {"1e30" + sixteen, frameProblem},
        {"-1e30" + sixteen, frameProblem},
        {"nan" + sixteen, frameProblem},
        {"inf" + sixteen, frameProblem},
        {"1" + fifteen + " nan", "number 17 is not finite"},
        {"1 -inf" + fifteen, "number 2 is not finite"},
        {"1 1e39" + fifteen, "number 2 is not finite"},  // beyond float
        {"1" + sixteen + fifteen + " inf", "number 33 is not finite"},
        {"1" + sixteen + " 4", "18 numbers, not 17 or 33"},
        {"1" + sixteen + sixteen + " 5", "more than 33 numbers"},
        {"1" + sixteen + " x", "word 18 is not a number"},
        {"one" + sixteen, "word 1 is not a number"},
    };
    for (const auto& c : bad) {
        RefPose pose;
        std::string problem;
        EXPECT_FALSE(ParseRefPose(c.line, pose, &problem)) << "'" << c.line << "'";
        EXPECT_EQ(problem, c.problem) << "'" << c.line << "'";
    }
    RefPose pose;
    // A line from a file with Windows line ends keeps its carriage return, which must not count as
    // a word.
    EXPECT_TRUE(ParseRefPose("7" + sixteen + "\r", pose));
    EXPECT_EQ(pose.frame, 7);
    EXPECT_TRUE(ParseRefPose("1" + sixteen + sixteen, pose));
    EXPECT_TRUE(pose.hasView);
    // A note after '#' is not read, and one cannot hide a missing number.
    EXPECT_TRUE(ParseRefPose("3" + sixteen + " # 1 full - - - -", pose));
    EXPECT_EQ(pose.frame, 3);
    // The same pose held a view after the 33-number line above, so the parser has to clear the
    // flag and not only set it.
    EXPECT_FALSE(pose.hasView);
    // The note may touch the last number, without a space between them.
    EXPECT_TRUE(ParseRefPose("4" + sixteen + "#x", pose));
    std::string problem;
    // Were the note read, its 1 would be the seventeenth number and the line would pass.
    EXPECT_FALSE(ParseRefPose("1" + fifteen + " # 1", pose, &problem));
    EXPECT_EQ(problem, "16 numbers, not 17 or 33");
}

TEST(Poses, FilesSkipCommentsAndStopAtABadLine) {
    const std::string path = ::testing::TempDir() + "ref_poses.txt";
    {
        // The inner block closes the stream, so everything is on disk before the file is read.
        std::ofstream file(path);
        // Five lines: a comment, an empty one, a pose, one of spaces only, and a pose. Two of them
        // give poses.
        file << "# frame and model\n\n"
             << FormatRefPose(SomePose(false)) << "\n   \n"
             << FormatRefPose(SomePose(true)) << "\n";
    }
    std::vector<RefPose> poses;
    ASSERT_TRUE(ReadRefPoses(path, poses));
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_FALSE(poses[0].hasView);
    EXPECT_TRUE(poses[1].hasView);

    {
        std::ofstream file(path, std::ios::app);
        file << "2 1 0 0\n";
    }
    poses.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadRefPoses(path, poses));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              path + ":6: not a pose (4 numbers, not 17 or 33): a frame 1-48 and 16 or 32 " +
                  "finite floats\n");
    poses.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadRefPoses(path + ".missing", poses));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              path + ".missing: cannot open: No such file or directory\n");
    std::remove(path.c_str());
}

// A closed room 40 x 10 x 40 of points every 0.5 units, with a pillar, and 48 frames of a
// cube of half size 0.5 that grows a little frame by frame.
RefScene MakeHall() {
    std::vector<float> points;
    auto add = [&points](float x, float y, float z) { points.insert(points.end(), {x, y, z}); };
    const float step = 0.5f;
    // A step of 0.5 is exact in binary, so the float counters meet their end values without drift
    // and both ends are included: 81 values from -20 to 20.
    for (float a = -20; a <= 20; a += step) {
        for (float b = -40; b <= 0; b += step) {
            add(a, 0, b);   // floor
            add(a, 10, b);  // ceiling
        }
        // Heights run from 0.5 to 9.5, since the floor and the ceiling already have the points at
        // 0 and 10.
        for (float y = step; y < 10; y += step) {
            add(a, y, -40);  // far wall
            add(a, y, 0);    // near wall
        }
    }
    for (float b = -40; b <= 0; b += step) {
        for (float y = step; y < 10; y += step) {
            add(-20, y, b);
            add(20, y, b);
        }
    }
    // The pillar is a hollow square of side 2 around x = 0, z = -26. Here a serves as x for two
    // faces and, less 26, as z for the other two.
    for (float y = step; y < 10; y += step) {
        for (float a = -1; a <= 1; a += step) {
            add(a, y, -25), add(a, y, -27), add(-1, y, a - 26), add(1, y, a - 26);
        }
    }
    std::vector<float> vertices;
    std::vector<int32_t> triangles;
    std::vector<std::vector<float>> frames;
    // Frame numbers start at 1, so frame f is stored at index f - 1. The half size is 0.502 in
    // frame 1 and 0.596 in frame 48.
    for (int f = 1; f <= RefFrameCount; ++f) {
        MakeCube(0.5f + 0.002f * f, vertices, triangles);
        frames.push_back(vertices);
    }
    // One triangle list serves all frames, so the vertices must keep the same order from frame to
    // frame.
    return MakeRefScene(points, frames, triangles);
}

TEST(Poses, GeneratedPosesAreInViewAndHalfOfThemNearASurface) {
    RefScene scene = MakeHall();
    float view[16], projection[16];
    RefStartView(scene, view);
    RefStartProjection(projection);
    float boundsMin[3], boundsMax[3], center[3];
    RefHouseBounds(scene, boundsMin, boundsMax, center);

    std::vector<RefPose> poses;
    // Asks for 16 poses from seed 11.
    ASSERT_TRUE(GenerateRefPoses(scene, view, projection, 16, 11, poses));
    ASSERT_EQ(poses.size(), 16u);
    std::set<int> frames;
    int near = 0;
    for (size_t i = 0; i < poses.size(); ++i) {
        SCOPED_TRACE(i);
        const RefPose& p = poses[i];
        frames.insert(p.frame);
        EXPECT_GE(p.frame, 1);
        EXPECT_LE(p.frame, RefFrameCount);
        // translate * rotate about y * scale 2: y stays up, and the axes keep length 2.
        EXPECT_FLOAT_EQ(p.model[5], 2.0f);
        EXPECT_NEAR(p.model[1], 0.0f, 1e-6f);
        EXPECT_NEAR(p.model[4], 0.0f, 1e-6f);
        // The matrix is stored by columns, so elements 0 and 2 are the x axis. Turned by 30
        // degrees they have sizes 1.732 and 1, which gives length 2.
        EXPECT_NEAR(std::hypot(p.model[0], p.model[2]), 2.0f, 1e-5f);
        EXPECT_FLOAT_EQ(p.model[10], p.model[0]);
        EXPECT_EQ(p.model[15], 1.0f);
        // Elements 12 to 14 are the translation, which must lie within the bounds of the house
        // points.
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(p.model[12 + a], boundsMin[a]);
            EXPECT_LE(p.model[12 + a], boundsMax[a]);
        }
        EXPECT_TRUE(RefPoseInFrustum(scene, p.frame, p.model, view, projection));
        const RefAnswer a = ComputeReference(scene, p.frame, p.model, view, projection);
        const bool isNear = std::abs(a.clearance) <= RefNearBand;
        // Poses at odd indices are the ones that must lie near a surface, inside or outside. Those
        // at even indices may do so by chance, so the count below is a lower limit: 8 of 16.
        if (i % 2 == 1) EXPECT_TRUE(isNear) << a.clearance;
        near += isNear;
    }
    EXPECT_GE(near, 8);
    EXPECT_GE(frames.size(), 4u);
}

TEST(Poses, OutOfViewPosesLeaveTheViewAndHalfOfThemNearASurface) {
    RefScene scene = MakeHall();
    float view[16], projection[16];
    RefStartView(scene, view);
    RefStartProjection(projection);

    std::vector<RefPose> poses, inView;
    ASSERT_TRUE(
        GenerateRefPoses(scene, view, projection, 12, 11, poses, RefPoseRegion::kOutOfView));
    // Same count and seed but the default region, to show that the region changes every pose.
    ASSERT_TRUE(GenerateRefPoses(scene, view, projection, 12, 11, inView));
    ASSERT_EQ(poses.size(), 12u);
    int seenDiffers = 0;
    for (size_t i = 0; i < poses.size(); ++i) {
        SCOPED_TRACE(i);
        const RefPose& p = poses[i];
        EXPECT_FALSE(RefPoseInFrustum(scene, p.frame, p.model, view, projection));
        EXPECT_NE(FormatRefPose(p), FormatRefPose(inView[i]));
        // Takes no view, so points outside the frustum count too. Nearness has to be judged this
        // way here, because the answer limited to the view can miss the very surface the pose is
        // near.
        const RefAnswer anywhere = ComputeReferenceAnywhere(scene, p.frame, p.model);
        if (i % 2 == 1) EXPECT_LE(std::abs(anywhere.clearance), RefNearBand);
        const RefAnswer seen = ComputeReference(scene, p.frame, p.model, view, projection);
        seenDiffers += seen.clearance != anywhere.clearance;
    }
    // If the frustum had no effect on ComputeReference, the two clearances would agree for every
    // pose.
    EXPECT_GE(seenDiffers, 1);
}

TEST(Poses, TheSeedDecidesThePoses) {
    RefScene scene = MakeHall();
    float view[16], projection[16];
    RefStartView(scene, view);
    RefStartProjection(projection);
    std::vector<RefPose> first, again, other;
    ASSERT_TRUE(GenerateRefPoses(scene, view, projection, 6, 5, first));
    ASSERT_TRUE(GenerateRefPoses(scene, view, projection, 6, 5, again));
    ASSERT_TRUE(GenerateRefPoses(scene, view, projection, 6, 6, other));
    for (size_t i = 0; i < first.size(); ++i) {
        // The text form keeps every bit, so equal lines mean equal poses.
        EXPECT_EQ(FormatRefPose(first[i]), FormatRefPose(again[i]));
        EXPECT_NE(FormatRefPose(first[i]), FormatRefPose(other[i]));
    }
}

}  // namespace
