// --units: the mesh and the cloud keep their sizes to each other, and the start view shows
// the elephant among its surroundings however large the cloud is at that scale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <glm/glm.hpp>

#include "import/import_run.h"
#include "import_fixtures.h"
#include "model/model_geometry.h"
#include "render/camera.h"
#include "scratch_files_test.h"

namespace fs = std::filesystem;

namespace {

class ImportUnits : public ScratchFilesTest {};

struct UnitsCase {
    const char* name;
    float roomSize;    // of the cloud, in its units
    float boxLength;   // longest side of the mesh, in its units
    double meshScale;  // cloud units per mesh unit
};

void PrintTo(const UnitsCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportUnitsCases : public ImportUnits, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(ImportUnitsCases, SizesKeepTheirRatioAndTheElephantIsInView) {
    const UnitsCase& c = GetParam();
    ImportRequest request;
    request.meshPath = Write(
        "m.obj", ObjText(BoxMesh(0.5f * c.boxLength, 0.3f * c.boxLength, 0.25f * c.boxLength)));
    request.cloudPath =
        Write("c.pcd", PcdBytes(RoomCloud(c.roomSize, 20000, 5), PcdData::kBinary, false));
    request.units = true;
    request.meshScale = c.meshScale;
    request.startPose = StartElephPose();
    ImportedModels models;
    std::string error;
    ::testing::internal::CaptureStdout();
    const bool ok = ImportModels(request, &models, &error);
    const std::string report = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << error;
    EXPECT_NE(report.find("units: 1 file unit = "), std::string::npos) << report;

    // World sizes: the house's x extent and the elephant's longest side at the start pose.
    float houseMin[3], houseMax[3], houseCenter[3];
    HouseBounds(models.housePoints, houseMin, houseMax, houseCenter);
    const StartSpace elephant = ElephantStartSpace(models.elephant.positions[0], StartElephPose());
    const glm::vec3 size = elephant.boxMax - elephant.boxMin;
    const double longest = std::max(size.x, std::max(size.y, size.z));
    const double ratio = (houseMax[0] - houseMin[0]) / longest;
    EXPECT_NEAR(ratio, c.roomSize / (c.boxLength * c.meshScale), 1e-3 * ratio);
    EXPECT_NEAR(models.unitScale * c.roomSize, houseMax[0] - houseMin[0], 1e-3 * c.roomSize);

    // The start view: every corner of the elephant's box inside the picture, and the elephant
    // at least a twentieth of the picture wide.
    const std::vector<float>& frame = models.elephant.positions[0];
    float frameMin[3] = {frame[0], frame[1], frame[2]},
          frameMax[3] = {frame[0], frame[1], frame[2]};
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        for (int a = 0; a < 3; ++a) {
            frameMin[a] = std::min(frameMin[a], frame[i + a]);
            frameMax[a] = std::max(frameMax[a], frame[i + a]);
        }
    }
    const glm::mat4 toClip =
        StartProjection(1024, 1024) *
        StartView(models.housePoints, houseMin, houseMax, houseCenter, frameMin, frameMax);
    float left = 1, right = -1;
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 p((k & 1) ? elephant.boxMax.x : elephant.boxMin.x,
                          (k & 2) ? elephant.boxMax.y : elephant.boxMin.y,
                          (k & 4) ? elephant.boxMax.z : elephant.boxMin.z);
        const glm::vec4 clip = toClip * glm::vec4(p, 1.0f);
        ASSERT_GT(clip.w, 0.0f) << k;
        for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs(clip[a]), clip.w) << k << " axis " << a;
        left = std::min(left, clip.x / clip.w);
        right = std::max(right, clip.x / clip.w);
    }
    EXPECT_GT(right - left, 2.0f / 20) << "the elephant is a speck in the start view";
}

const UnitsCase kCases[] = {
    {"RoomOfTenElephants", 12.0f, 1.2f, 1.0},
    {"MeshInCentimetres", 12.0f, 120.0f, 0.01},
    {"SurveyOfAThousandElephants", 1200.0f, 1.2f, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Units, ImportUnitsCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UnitsCase>& info) {
                             return std::string(info.param.name);
                         });

// Without a cloud the mesh is taken in the default house's world units.
TEST_F(ImportUnits, AMeshAloneKeepsItsWorldSize) {
    ImportRequest request;
    request.meshPath = Write("m.obj", ObjText(BoxMesh(3.0f, 1.0f, 1.0f)));
    request.units = true;
    request.meshScale = 0.5;
    request.startPose = StartElephPose();
    ImportedModels models;
    std::string error;
    ::testing::internal::CaptureStdout();
    const bool ok = ImportModels(request, &models, &error);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << error;
    EXPECT_FALSE(models.hasHouse);
    const StartSpace elephant = ElephantStartSpace(models.elephant.positions[0], StartElephPose());
    const glm::vec3 size = elephant.boxMax - elephant.boxMin;
    EXPECT_NEAR(std::max(size.x, std::max(size.y, size.z)), 6.0f * 0.5f, 1e-4);
}

}  // namespace
