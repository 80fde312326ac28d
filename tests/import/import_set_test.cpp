// import_models itself, run on small files the test writes: the set it writes loads with the
// program's loaders without a message, the elephant and the house are where its report says,
// the start pose stands free by the reference, and bad input writes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>

#include "app/app_state.h"
#include "app/model_import.h"
#include "cd/cd_state.h"
#include "import/cloud_place.h"
#include "import/mesh_build.h"
#include "import/set_write.h"
#include "import_fixtures.h"
#include "model/house_runs.h"
#include "model/model_state.h"
#include "model/models.h"
#include "reference/reference.h"
#include "render/camera.h"
#include "render/render_state.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

std::vector<double> Numbers(const std::string& text, const std::string& after, int count) {
    std::vector<double> numbers;
    size_t at = text.find(after);
    if (at == std::string::npos) return numbers;
    at += after.size();
    static const std::regex number("-?[0-9]+(\\.[0-9]+)?");
    const std::string rest = text.substr(at);
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), number);
         it != std::sregex_iterator() && static_cast<int>(numbers.size()) < count; ++it)
        numbers.push_back(std::stod(it->str()));
    return numbers;
}

std::vector<float> ReadBuffer(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<float> data(static_cast<size_t>(size) / 4);
    if (size > 0) glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, data.data());
    return data;
}

class ImportSet : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/layercd-import-XXXXXX";
        dir_ = mkdtemp(pattern);
        old_ = fs::current_path();
        fs::current_path(dir_);
        ElephVertexCount = 0;
        ElephFaceCount = 0;
        HHPointCount = 0;
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteFile((dir_ / name).string(), bytes);
        return name;
    }
    ToolRun Import(const std::string& args) {
        ToolRun run;
        const std::string command = std::string(IMPORT_MODELS) + " " + args + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(dir_ / "out.txt");
        run.err = ReadText(dir_ / "err.txt");
        return run;
    }
    // The program's loaders on models/ of the working directory; returns what they printed.
    std::string Load() {
        ::testing::internal::CaptureStdout();
        CreateElephBuffers();
        PrepareHH();
        UploadHH();
        return ::testing::internal::GetCapturedStdout();
    }
    fs::path dir_, old_;
};

struct SetCase {
    const char* name;
    const char* meshFile;
    std::string (*mesh)();
    const char* cloudFile;
    std::string (*cloud)(const std::vector<FixturePoint>&);
    bool color;
    int nonFinite;      // NaN points added to the cloud
    int boundaryEdges;  // of the mesh
};

const FixtureMesh kCube = BoxMesh(1.0f, 0.75f, 1.5f);

const SetCase kSets[] = {
    {"ObjAndAsciiPcd", "m.obj", [] { return ObjText(kCube); }, "c.pcd",
     [](const std::vector<FixturePoint>& p) { return PcdBytes(p, PcdData::kAscii, false); }, false,
     0, 0},
    {"StlAsciiAndBinaryPcd", "m.stl", [] { return StlAsciiText(kCube); }, "c.pcd",
     [](const std::vector<FixturePoint>& p) { return PcdBytes(p, PcdData::kBinary, true); }, true,
     0, 0},
    {"StlBinaryAndCompressedPcd", "m.stl", [] { return StlBinaryBytes(kCube); }, "c.pcd",
     [](const std::vector<FixturePoint>& p) { return PcdBytes(p, PcdData::kCompressed, true); },
     true, 0, 0},
    {"PlyWithoutNormalsAndPlyCloud", "m.ply", [] { return PlyMeshText(kCube); }, "c.ply",
     [](const std::vector<FixturePoint>& p) { return PlyCloudText(p, true); }, true, 0, 0},
    {"OpenMeshAndCloudWithNaN", "m.obj", [] { return ObjText(BoxMesh(1.0f, 0.75f, 1.5f, true)); },
     "c.pcd",
     [](const std::vector<FixturePoint>& p) { return PcdBytes(p, PcdData::kBinary, false); }, false,
     7, 4},
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportSets : public ImportSet, public ::testing::WithParamInterface<SetCase> {};

TEST_P(ImportSets, LoadStandFreeAndLieWhereTheReportSays) {
    const SetCase& c = GetParam();
    std::vector<FixturePoint> points = RoomCloud(12.0f, 6000, 7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < c.nonFinite; ++i)
        points.insert(points.begin() + 10 * i, {nan, 1, 1, 0, 0, 0});
    const std::string mesh = Write(c.meshFile, c.mesh());
    const std::string cloud = Write(c.cloudFile, c.cloud(points));
    const ToolRun run = Import("--mesh " + mesh + " --cloud " + cloud);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    if (c.boundaryEdges)
        EXPECT_NE(run.out.find("open: " + std::to_string(c.boundaryEdges) + " boundary edges"),
                  std::string::npos)
            << run.out;
    else
        EXPECT_NE(run.out.find("; closed"), std::string::npos) << run.out;
    if (c.nonFinite)
        EXPECT_NE(run.out.find(std::to_string(c.nonFinite) + " dropped for NaN"), std::string::npos)
            << run.out;
    EXPECT_NE(run.out.find("start pose: stands free"), std::string::npos) << run.out;

    ASSERT_EQ(Load(), "") << "the loaders found everything they read";
    const std::vector<double> counts = Numbers(run.out, "elephant: ", 2);
    ASSERT_EQ(counts.size(), 2u) << run.out;
    EXPECT_EQ(ElephVertexCount, counts[0]);
    EXPECT_EQ(ElephFaceCount, counts[1]);
    EXPECT_EQ(HHPointCount, static_cast<int>(points.size()) - c.nonFinite);

    // The elephant: every frame, and the box the report gives, 2.4 long and on its soles.
    const std::vector<double> box = Numbers(run.out, "; box (", 6);
    ASSERT_EQ(box.size(), 6u) << run.out;
    const std::vector<float> first = ReadBuffer(ElephFrameBuffers[0][0]);
    ASSERT_EQ(first.size(), 3u * ElephVertexCount);
    for (int f = 1; f < 48; ++f) ASSERT_EQ(ReadBuffer(ElephFrameBuffers[f][0]), first) << f;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < first.size(); i += 3) {
        lo = glm::min(lo, glm::vec3(first[i], first[i + 1], first[i + 2]));
        hi = glm::max(hi, glm::vec3(first[i], first[i + 1], first[i + 2]));
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], box[k], 6e-4) << k;
        EXPECT_NEAR(hi[k], box[3 + k], 6e-4) << k;
    }
    // Its longest side, whichever axis the file's up guess (z for STL) turned it to.
    const glm::vec3 size = hi - lo;
    EXPECT_NEAR(std::max(size.x, std::max(size.y, size.z)), kImportLength, 1e-5);
    EXPECT_NEAR(lo.y, kImportSoleY, 1e-6);

    // The house: the box of the report, inside the world box, floor at the bottom.
    const std::vector<double> house = Numbers(run.out, "; box x ", 6);
    ASSERT_EQ(house.size(), 6u) << run.out;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(HHBoundsMin[k], house[2 * k], 6e-4) << k;
        EXPECT_NEAR(HHBoundsMax[k], house[2 * k + 1], 6e-4) << k;
    }
    EXPECT_GE(HHBoundsMin[0], kWorldMinX - 1e-3f);
    EXPECT_LE(HHBoundsMax[0], kWorldMaxX + 1e-3f);
    EXPECT_GE(HHBoundsMin[2], kWorldMinZ - 1e-3f);
    EXPECT_LE(HHBoundsMax[2], kWorldMaxZ + 1e-3f);
    EXPECT_NEAR(HHBoundsMin[1], kWorldFloorY, 1e-3);
    EXPECT_LE(HHBoundsMax[1], kWorldTopY + 1e-3f);
    // One scale, as large as the box allows: the room's 12 wide x fills the 44 of the box.
    EXPECT_NEAR(HHBoundsMax[0] - HHBoundsMin[0], kWorldMaxX - kWorldMinX, 1e-3);

    // Colours: the file's, in order (the NaN points are gone), or shaded by height: the floor
    // one colour, the walls rising through others, never the grey of old.
    std::vector<FixturePoint> kept;
    for (const FixturePoint& p : points)
        if (!std::isnan(p.x)) kept.push_back(p);
    std::set<std::vector<uint8_t>> wallColors;
    for (int i = 0; i < HHPointCount; i += 7) {
        const uint8_t* rgba = &HHColors[4 * i];
        ASSERT_EQ(rgba[3], 255);
        if (c.color) {
            ASSERT_EQ(rgba[0], kept[i].r) << i;
            ASSERT_EQ(rgba[2], kept[i].b) << i;
            continue;
        }
        ASSERT_FALSE(rgba[0] == rgba[1] && rgba[1] == rgba[2]) << "a grey point, " << i;
        if (kept[i].z > 0) wallColors.insert({rgba[0], rgba[1], rgba[2]});
    }
    if (!c.color) EXPECT_GE(wallColors.size(), 20u) << "the walls' heights in many colours";

    // Splat radii: the file's, from the spacing, in the display's stream and in the collision
    // balls' (the grid's splats) alike.
    EXPECT_NE(run.out.find("splats: radius from the spacing"), std::string::npos) << run.out;
    ASSERT_EQ(HHSplatRadii.size(), static_cast<size_t>(HHPointCount));
    EXPECT_NE(*std::min_element(HHSplatRadii.begin(), HHSplatRadii.end()),
              *std::max_element(HHSplatRadii.begin(), HHSplatRadii.end()));
    EXPECT_EQ(ReadBuffer(HHBuffers[HHRadiusStream]), HHSplatRadii);
    HouseRunBuffers all;
    UploadHouseRuns({{0, static_cast<uint32_t>(HHGrid.indices.size())}}, &all);
    EnsureHouseRunSplats(&all);
    const std::vector<float> balls = ReadBuffer(all.splats);
    ASSERT_EQ(balls.size(), 4 * HHGrid.indices.size());
    for (size_t i = 0; i < HHGrid.indices.size(); i += 13)
        ASSERT_EQ(balls[4 * i + 3], HHSplatRadii[HHGrid.indices[i]]) << i;
    EXPECT_FLOAT_EQ(HHMaxSplatRadius, *std::max_element(HHSplatRadii.begin(), HHSplatRadii.end()));
    // The room's points lie about 1 apart in the world: their balls would reach beyond the
    // collision tolerance, and answer contact where the reference finds clearance.
    EXPECT_LE(HHMaxSplatRadius, CheckerRatio);

    // The reference on the files as written: the start pose touches nothing.
    RefScene scene;
    ASSERT_TRUE(LoadRefModels("models", scene));
    float view[16], projection[16], pose[16];
    RefStartView(scene, view);
    RefStartProjection(projection);
    MatrixToArray(StartElephPose(), pose);
    const RefAnswer answer = ComputeReference(scene, 1, pose, view, projection);
    ASSERT_TRUE(answer.valid);
    EXPECT_FALSE(answer.collide);
    EXPECT_GT(answer.clearance, 0.0f);
    EXPECT_GT(answer.measuredPoints, 0) << "the floor lies within reach of the soles";
    for (const auto& entry : fs::directory_iterator("models"))
        EXPECT_NE(entry.path().filename().string().rfind(".import-", 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Import, ImportSets, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<SetCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ImportSet, AFrameSeriesKeepsItsOrderThroughTheFrames) {
    fs::create_directory("walk");
    for (int k = 1; k <= 3; ++k) {
        FixtureMesh pose = kCube;
        pose.positions[3 * 6] += 0.25f * k;  // one corner reaches out further in each pose
        Write("walk/step_" + std::to_string(k) + ".obj", ObjText(pose));
    }
    Write("c.pcd", PcdBytes(RoomCloud(12.0f, 3000, 8), PcdData::kAscii, false));
    const ToolRun run = Import("--frames 'walk/step_*.obj' --cloud c.pcd");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("frames: 3 poses"), std::string::npos) << run.out;
    ASSERT_EQ(Load(), "");
    std::vector<float> widths;
    for (int f = 0; f < 48; ++f) {
        const std::vector<float> p = ReadBuffer(ElephFrameBuffers[f][0]);
        ASSERT_EQ(p.size(), 3u * ElephVertexCount);
        float lo = 1e30f, hi = -1e30f;
        for (size_t i = 0; i < p.size(); i += 3) {
            lo = std::min(lo, p[i]);
            hi = std::max(hi, p[i]);
        }
        widths.push_back(hi - lo);
    }
    EXPECT_LT(widths[0], widths[1]);
    EXPECT_LT(widths[1], widths[2]);
    for (int f = 3; f < 48; ++f) EXPECT_FLOAT_EQ(widths[f], widths[f % 3]) << f;
}

// A mesh of one pose is written once, also over an animation imported before (whose later
// frames would otherwise stay and be loaded), and loads as a static elephant: every frame frame
// 1's buffers, the host keeping one copy of its positions, and no message.
TEST_F(ImportSet, AStaticMeshIsWrittenOnceAndLoadsForEveryFrame) {
    fs::create_directory("walk");
    for (int k = 1; k <= 2; ++k) {
        FixtureMesh pose = kCube;
        pose.positions[3 * 6] += 0.25f * k;
        Write("walk/step_" + std::to_string(k) + ".obj", ObjText(pose));
    }
    Write("c.pcd", PcdBytes(RoomCloud(12.0f, 3000, 8), PcdData::kAscii, false));
    ASSERT_EQ(Import("--frames 'walk/step_*.obj' --cloud c.pcd").status, 0);
    ASSERT_TRUE(fs::exists("models/elephant/elephant-48.ply"));
    Write("m.obj", ObjText(kCube));
    const ToolRun run = Import("--mesh m.obj --cloud c.pcd");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(fs::exists("models/elephant/elephant-01.ply"));
    for (int f = 2; f <= 48; ++f) EXPECT_FALSE(fs::exists("models/" + ElephFrameFileName(f))) << f;
    for (int f = 2; f <= 48; ++f)
        EXPECT_FALSE(fs::exists("models/elephant/" + ElephFrameFileName(f))) << f;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ElephStatic);
    EXPECT_EQ(ElephFramePositions.size(), 1u);
    for (int f = 1; f < 48; ++f) {
        EXPECT_EQ(ElephFrameBuffers[f][0], ElephFrameBuffers[0][0]) << f;
        EXPECT_EQ(ElephFrameBuffers[f][1], ElephFrameBuffers[0][1]) << f;
        for (int a = 0; a < 3; ++a) EXPECT_EQ(ElephFrameBoundsMax[f][a], ElephFrameBoundsMax[0][a]);
    }
    // The reference reads the set as the program does: every frame answers as frame 1.
    RefScene scene;
    ASSERT_TRUE(LoadRefModels("models", scene));
    const float pose[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const RefAnswer one = ComputeReferenceAnywhere(scene, 1, pose);
    const RefAnswer last = ComputeReferenceAnywhere(scene, 48, pose);
    ASSERT_TRUE(one.valid);
    ASSERT_TRUE(last.valid);
    EXPECT_EQ(last.clearance, one.clearance);
}

TEST_F(ImportSet, TheDefaultHouseComesBackWhereItWas) {
    // The default house fills the box and stands on its floor: importing it changes nothing.
    const std::string small = std::string(SMALL_MODELS) + "/";
    const ToolRun run = Import("--mesh " + small + "elephant/elephant-01.ply --cloud " + small +
                               "HangHausPolished.ply");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("normals from the file"), std::string::npos) << run.out;
    RefScene original, imported;
    ASSERT_TRUE(LoadRefModels(small, original));
    ASSERT_TRUE(LoadRefModels("models", imported));
    ASSERT_EQ(RefHousePoints(imported).size(), RefHousePoints(original).size());
    for (size_t i = 0; i < RefHousePoints(original).size(); ++i)
        ASSERT_NEAR(RefHousePoints(imported)[i], RefHousePoints(original)[i], 1e-4) << i;
}

// layercd --mesh/--cloud hands the loaders in memory exactly what they read back from the set
// import_models writes of the same files: the same floats, axes and colours, frame by frame.
TEST_F(ImportSet, TheModelsOpenedInMemoryAreTheWrittenSet) {
    Write("m.obj", ObjText(kCube));
    Write("c.pcd", PcdBytes(RoomCloud(12.0f, 3000, 11), PcdData::kBinary, true));
    const ToolRun run = Import("--mesh m.obj --cloud c.pcd");
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    ImportRequest request;
    request.meshPath = "m.obj";
    request.cloudPath = "c.pcd";
    ::testing::internal::CaptureStdout();
    const bool imported = ImportGivenModels(request);
    const std::string report = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(imported);
    EXPECT_NE(report.find("house: "), std::string::npos) << report;
    ASSERT_EQ(Load(), "");
    EXPECT_TRUE(GivenModelData.housePositions.empty() && GivenModelData.elephPositions.empty())
        << "the loaders took what they were given";
    const std::vector<std::vector<float>> frames = ElephFramePositions;
    const std::vector<int32_t> faces = ElephFaces;
    const std::vector<float> house = HHPositions;
    const std::vector<uint8_t> colors = HHColors;
    const std::vector<float> normals = ReadBuffer(ElephFrameBuffers[47][1]);

    ASSERT_EQ(Load(), "");  // now from models/, which the tool wrote
    ASSERT_EQ(frames.size(), 48u);
    // The tool wrote the one pose once, which the loader takes as a static elephant.
    ASSERT_TRUE(ElephStatic);
    for (int f = 0; f < 48; ++f) ASSERT_EQ(frames[f], ElephFramePositions[0]) << "frame " << f + 1;
    EXPECT_EQ(normals, ReadBuffer(ElephFrameBuffers[47][1]));
    EXPECT_EQ(faces, ElephFaces);
    EXPECT_EQ(house, HHPositions);
    EXPECT_EQ(colors, HHColors);
}

TEST_F(ImportSet, BadInputNamesTheFileAndWritesNothing) {
    Write("m.obj", ObjText(kCube));
    Write("c.pcd", PcdBytes(RoomCloud(12.0f, 3000, 9), PcdData::kBinary, true));
    ASSERT_EQ(Import("--mesh m.obj --cloud c.pcd --out kept").status, 0);
    const std::string keptHouse = ReadText("kept/HangHausPolished.ply");
    const std::string keptFrame = ReadText("kept/elephant/elephant-07.ply");
    Write("empty.obj", "");
    Write("empty.pcd", "");
    Write("lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n");
    fs::create_directory("walk");
    struct Bad {
        std::string args, file, reason;
    };
    const Bad cases[] = {
        {"--mesh missing.obj --cloud c.pcd", "missing.obj", "No such file"},
        {"--mesh empty.obj --cloud c.pcd", "empty.obj", "the file is empty"},
        {"--mesh lines.obj --cloud c.pcd", "lines.obj", "not a readable mesh"},
        {"--mesh m.obj --cloud walk", "walk", "a directory, not a file"},
        {"--mesh m.obj --cloud empty.pcd", "empty.pcd", "the file is empty"},
        {"--mesh m.obj --cloud missing.pcd", "missing.pcd", "No such file"},
        {"--frames 'nothing_*.obj' --cloud c.pcd", "nothing_*.obj", "no such directory"},
    };
    for (const Bad& bad : cases) {
        for (const char* out : {"kept", "fresh"}) {
            const ToolRun run = Import(bad.args + " --out " + out);
            EXPECT_EQ(run.status, 1) << bad.args;
            EXPECT_NE(run.err.find(bad.file + ": " + bad.reason), std::string::npos)
                << bad.args << ": " << run.err;
            EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
        }
        EXPECT_FALSE(fs::exists("fresh")) << bad.args;
        EXPECT_EQ(ReadText("kept/HangHausPolished.ply"), keptHouse) << bad.args;
        EXPECT_EQ(ReadText("kept/elephant/elephant-07.ply"), keptFrame) << bad.args;
    }
    EXPECT_EQ(Import("--mesh m.obj").status, 2) << "no cloud: the usage";
}

}  // namespace
