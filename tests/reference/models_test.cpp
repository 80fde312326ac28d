// Loading the scene from PLY files: tiny files written here, and the generated small models
// (in models/ of the working directory) when they have been built.
#include "model/models.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <string>

#include "fixtures.h"
#include "model/model_state.h"
#include "reference/poses.h"
#include "render/camera.h"

namespace {

std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

std::string VertexPly(const std::string& rows, int count, const std::string& faces = "",
                      int faceCount = 0) {
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(count) +
                       "\nproperty float x\nproperty float y\nproperty float z\n";
    if (faceCount > 0) {
        text += "element face " + std::to_string(faceCount) +
                "\nproperty list uchar int vertex_indices\n";
    }
    return text + "end_header\n" + rows + faces;
}

TEST(ReferenceLoad, ReadsLikeTheProgramsLoader) {
    const std::string house = WriteFile("ref_house.ply", VertexPly("1 2 3\n4 5 6\n-1 0 2\n", 3));
    const std::string frame1 = WriteFile(
        "ref_f1.ply", VertexPly("0 0 0\n1 0 0\n0 1 0\n0 0 1\n", 4, "3 0 1 2\n4 0 2 3 1\n", 2));
    const std::string frame2 =
        WriteFile("ref_f2.ply", VertexPly("10 0 0\n11 0 0\n10 1 0\n10 0 1\n", 4));
    const std::string frame4 = WriteFile("ref_f4.ply", VertexPly("7 7 7\n8 8 8\n", 2));
    const std::string frame5 =
        WriteFile("ref_f5.ply", VertexPly("1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n6 6 6\n", 6));
    RefScene scene;
    ASSERT_TRUE(LoadRefScene(house, {frame1, frame2, house + ".missing", frame4, frame5}, scene));

    EXPECT_EQ(RefHousePoints(scene), (std::vector<float>{1, 3, 2, 4, 6, 5, -1, 2, 0}));
    EXPECT_EQ(RefTriangles(scene), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(RefFrames(scene).size(), 5u);
    EXPECT_EQ(RefFrames(scene)[0], (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(RefFrames(scene)[1], (std::vector<float>{10, 0, 0, 11, 0, 0, 10, 1, 0, 10, 0, 1}));
    EXPECT_EQ(RefFrames(scene)[2], RefFrames(scene)[1]);  // failed: repeats the one before
    // Fewer or more vertices than frame 1: refused as the program refuses them, never a mix.
    EXPECT_EQ(RefFrames(scene)[3], RefFrames(scene)[1]);
    EXPECT_EQ(RefFrames(scene)[4], RefFrames(scene)[1]);
}

// A little-endian binary PLY of float rows (x, y, z and then `extra` more per row) and,
// when given, triangles: a NaN is written exactly as it is.
void WriteBinaryPly(const std::string& path, const std::vector<float>& rows, int extra,
                    const std::vector<int32_t>& triangles = {}) {
    const size_t width = 3 + static_cast<size_t>(extra);
    std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                         std::to_string(rows.size() / width) +
                         "\nproperty float x\nproperty float y\nproperty float z\n";
    if (extra == 3) header += "property float red\nproperty float green\nproperty float blue\n";
    if (!triangles.empty()) {
        header += "element face " + std::to_string(triangles.size() / 3) +
                  "\nproperty list uchar int vertex_indices\n";
    }
    std::ofstream out(path, std::ios::binary);
    out << header << "end_header\n";
    out.write(reinterpret_cast<const char*>(rows.data()),
              static_cast<std::streamsize>(rows.size() * sizeof(float)));
    for (size_t t = 0; t < triangles.size(); t += 3) {
        out.put(3);
        out.write(reinterpret_cast<const char*>(&triangles[t]), 3 * sizeof(int32_t));
    }
}

// The program leaves out a house point with a coordinate or a colour that is not a number, and
// refuses a frame with such a vertex: the reference must measure exactly what is left, or it
// answers about points that are never drawn.
TEST(ReferenceLoad, AnswersFromThePointsTheProgramDraws) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string root = ::testing::TempDir() + "nan_set/";
    std::filesystem::create_directories(root + "models/elephant");
    // Inside the cube but with no colour; not a point at all; 0.3 outside the cube.
    WriteBinaryPly(root + HHModelPath,
                   {0, 0, 0, nan, 0, 0, nan, 0, 0, 9, 9, 9, 0.8f, 0, 0, 10, 20, 30}, 3);
    std::vector<float> cube;
    std::vector<int32_t> triangles;
    MakeCube(0.5f, cube, triangles);
    WriteBinaryPly(root + ElephFirstFramePath, cube, 0, triangles);
    std::vector<float> broken = cube;
    broken[4] = nan;
    WriteBinaryPly(root + "models/elephant/elephant-02.ply", broken, 0);

    RefScene scene;
    ASSERT_TRUE(LoadRefModels(root + "models", scene));
    const std::string savedDir = ModelDataDir;
    ModelDataDir = root;
    PrepareHH();
    ASSERT_TRUE(LoadElephFirstFrame());
    EXPECT_FALSE(LoadElephFrame((root + "models/elephant/elephant-02.ply").c_str()));
    ModelDataDir = savedDir;

    EXPECT_EQ(RefHousePoints(scene), HHPositions);
    EXPECT_EQ(RefHousePoints(scene), (std::vector<float>{0.8f, 0, 0}));
    ASSERT_GE(RefFrames(scene).size(), 2u);
    EXPECT_EQ(RefFrames(scene)[1], ElephPositions);  // the refused frame repeats frame 1
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int frame : {1, 2}) {
        SCOPED_TRACE(frame);
        const RefAnswer a = ComputeReferenceAnywhere(scene, frame, identity);
        EXPECT_FALSE(a.collide);
        EXPECT_NEAR(a.clearance, 0.3f, 1e-6f);
        EXPECT_EQ(a.nearestPoint, 0);  // the index of the point in the drawn stream
        EXPECT_EQ(a.measuredPoints, 1);
    }
}

TEST(ReferenceLoad, FailsWithoutHouseOrFirstFrame) {
    const std::string house = WriteFile("ref_house2.ply", VertexPly("1 2 3\n", 1));
    const std::string noPoints = WriteFile("ref_empty.ply", VertexPly("", 0));
    const std::string noFaces = WriteFile("ref_nofaces.ply", VertexPly("0 0 0\n1 0 0\n", 2));
    const std::string frame1 =
        WriteFile("ref_f1b.ply", VertexPly("0 0 0\n1 0 0\n0 1 0\n", 3, "3 0 1 2\n", 1));
    RefScene scene;
    EXPECT_TRUE(LoadRefScene(house, {frame1}, scene));
    EXPECT_FALSE(LoadRefScene(house + ".missing", {frame1}, scene));
    EXPECT_FALSE(LoadRefScene(noPoints, {frame1}, scene));
    EXPECT_FALSE(LoadRefScene(house, {noFaces}, scene));
    EXPECT_FALSE(LoadRefScene(house, {frame1 + ".missing", frame1}, scene));
    EXPECT_FALSE(LoadRefScene(house, {}, scene));
}

TEST(ReferenceLoad, FramePathsHaveTwoDigits) {
    const std::vector<std::string> paths = RefElephFramePaths("d/");
    ASSERT_EQ(paths.size(), 48u);
    EXPECT_EQ(paths[0], "d/elephant-01.ply");
    EXPECT_EQ(paths[8], "d/elephant-09.ply");
    EXPECT_EQ(paths[9], "d/elephant-10.ply");
    EXPECT_EQ(paths[47], "d/elephant-48.ply");
}

class SmallModels : public ::testing::Test {
protected:
    void SetUp() override {
        // Missing models are a broken build, not a reason to pass.
        ASSERT_TRUE(std::ifstream("models/HangHausPolished.ply").good())
            << "models/ not generated (build the small_models target)";
        ASSERT_TRUE(LoadRefModels("models", scene));
        RefStartView(scene, view);
        RefStartProjection(projection);
    }
    RefScene scene;
    float view[16], projection[16];
};

// The reference reads the files through the program's readers: the points
// after the axis exchange, the bounds and frame 1 are the loaders' own.
TEST_F(SmallModels, SceneIsWhatTheProgramsLoadersKeep) {
    PrepareHH();
    ASSERT_TRUE(LoadElephFirstFrame());
    EXPECT_EQ(RefHousePoints(scene), HHPositions);
    float boundsMin[3], boundsMax[3], center[3];
    RefHouseBounds(scene, boundsMin, boundsMax, center);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(boundsMin[a], HHBoundsMin[a]) << a;
        EXPECT_EQ(boundsMax[a], HHBoundsMax[a]) << a;
        EXPECT_EQ(center[a], HHCenter[a]) << a;
    }
    EXPECT_EQ(RefFrames(scene)[0], ElephPositions);
}

TEST_F(SmallModels, AllFramesShareTheFirstFramesVertexCount) {
    ASSERT_EQ(RefFrames(scene).size(), 48u);
    EXPECT_FALSE(RefTriangles(scene).empty());
    for (const std::vector<float>& frame : RefFrames(scene)) {
        EXPECT_EQ(frame.size(), RefFrames(scene)[0].size());
    }
    EXPECT_NE(RefFrames(scene)[0], RefFrames(scene)[24]);
}

TEST_F(SmallModels, TheStartPoseIsFree) {
    float model[16];
    MatrixToArray(StartElephPose(), model);
    EXPECT_TRUE(RefPoseInFrustum(scene, 1, model, view, projection));
    const RefAnswer a = ComputeReference(scene, 1, model, view, projection);
    ASSERT_TRUE(a.valid);
    EXPECT_FALSE(a.collide);
    EXPECT_GT(a.clearance, RefContactTolerance);
}

TEST_F(SmallModels, GeneratedPosesAlternateNearAndRandom) {
    std::vector<RefPose> poses;
    ASSERT_TRUE(GenerateRefPoses(scene, view, projection, 10, 21, poses));
    for (size_t i = 1; i < poses.size(); i += 2) {
        const RefAnswer a =
            ComputeReference(scene, poses[i].frame, poses[i].model, view, projection);
        EXPECT_LE(std::abs(a.clearance), RefNearBand) << i;
        EXPECT_TRUE(RefPoseInFrustum(scene, poses[i].frame, poses[i].model, view, projection));
    }
}

}  // namespace
