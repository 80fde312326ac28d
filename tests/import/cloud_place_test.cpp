// Placing an imported cloud: one scale into the house's box, the lowest dense layer on the
// floor, and the elephant's start pose free, on the floor and in view.
#include "import/cloud_place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <random>

#include "import/import_run.h"
#include "import_fixtures.h"
#include "render/camera.h"

namespace {

ImportedCloud ToCloud(const std::vector<FixturePoint>& points) {
    ImportedCloud cloud;
    for (const FixturePoint& p : points)
        cloud.positions.insert(cloud.positions.end(), {p.x, p.y, p.z});
    return cloud;
}

// The default elephant's start space: a box of its size (2.4 long, soles at -0.8).
StartSpace Elephant() {
    std::vector<float> corners;
    for (int k = 0; k < 8; ++k)
        corners.insert(corners.end(),
                       {(k & 1) ? 0.47f : -0.47f, (k & 2) ? 0.74f : -0.8f, (k & 4) ? 1.2f : -1.2f});
    return ElephantStartSpace(corners, StartElephPose());
}

size_t PointsIn(const std::vector<float>& world, const glm::vec3& lo, const glm::vec3& hi) {
    size_t inside = 0;
    for (size_t i = 0; i + 2 < world.size(); i += 3) {
        const glm::vec3 p(world[i], world[i + 1], world[i + 2]);
        inside += glm::all(glm::greaterThanEqual(p, lo)) && glm::all(glm::lessThanEqual(p, hi));
    }
    return inside;
}

TEST(CloudPlace, RoomFillsTheBoxWithItsFloorAtTheBottom) {
    std::vector<FixturePoint> room = RoomCloud(10.0f, 20000, 1);
    // Stray points below the floor, as scanners leave them: not the floor.
    std::mt19937 random(2);
    std::uniform_real_distribution<float> along(0.0f, 10.0f), below(-1.5f, -0.1f);
    for (int i = 0; i < 40; ++i)
        room.push_back({along(random), along(random), below(random), 0, 0, 0});
    const ImportedCloud cloud = ToCloud(room);
    CloudPlacement place;
    std::string error;
    ASSERT_TRUE(PlaceCloud(cloud, CloudOptions(), Elephant(), &place, &error)) << error;
    EXPECT_TRUE(place.floorFound);
    EXPECT_NEAR(place.floor, 0.0, 1e-3);
    EXPECT_GE(place.floorPoints, 8000u);
    // 10 x 10 x 3: the 11.95 high box decides the scale.
    EXPECT_NEAR(place.scale, (kWorldTopY - kWorldFloorY) / 3.0, 2e-3);
    EXPECT_TRUE(place.startFree);
    EXPECT_EQ(place.moved, glm::dvec2(0.0));
    const std::vector<float> world = PlacedPoints(cloud, place);
    glm::vec3 lo(1e30f), hi(-1e30f);
    size_t floorPoints = 0;
    for (size_t i = 0; i < world.size(); i += 3) {
        const glm::vec3 p(world[i], world[i + 1], world[i + 2]);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        floorPoints += std::fabs(p.y - kWorldFloorY) < 1e-3f;
    }
    EXPECT_NEAR(hi.x - lo.x, 10.0 * place.scale, 1e-3);
    EXPECT_NEAR(0.5f * (lo.x + hi.x), 0.5f * (kWorldMinX + kWorldMaxX), 1e-3);
    EXPECT_NEAR(0.5f * (lo.z + hi.z), 0.5f * (kWorldMinZ + kWorldMaxZ), 1e-3);
    EXPECT_NEAR(hi.y, kWorldTopY, 1e-3);
    EXPECT_GE(floorPoints, 8000u);
    EXPECT_LT(lo.y, kWorldFloorY - 1.0f) << "strays stay below the floor";
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(place.boxMin[k], lo[k], 1e-3);
        EXPECT_NEAR(place.boxMax[k], hi[k], 1e-3);
    }
    // z up: the file's far wall (y = 10) lies at the far end of the view, small world z.
    const size_t farWall =
        PointsIn(world, glm::vec3(-200, -19, lo.z - 0.01f), glm::vec3(-100, 0, lo.z + 0.01f));
    EXPECT_GT(farWall, 3000u);
}

TEST(CloudPlace, FarPointsTakeTheirColourAndIntensityWithThem) {
    // Each point's colour and intensity name its index: after the far ones are left out, every
    // kept point must still carry its own.
    ImportedCloud cloud = ToCloud(RoomCloud(12.0f, 400, 3));
    const size_t n = PointCount(cloud);
    for (size_t i = 0; i < n; ++i) {
        cloud.colors.insert(cloud.colors.end(), {uint8_t(i), uint8_t(i >> 8), 7});
        cloud.intensity.push_back(static_cast<float>(i));
    }
    for (size_t far : {5u, 100u, 333u}) cloud.positions[3 * far] = 1e6f;
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = cloud.positions[3 * i];
    ASSERT_EQ(LeaveOutFarPoints(&cloud), 3u);
    ASSERT_EQ(PointCount(cloud), n - 3);
    ASSERT_EQ(cloud.colors.size(), 3 * (n - 3));
    ASSERT_EQ(cloud.intensity.size(), n - 3);
    for (size_t j = 0; j < n - 3; ++j) {
        const size_t i = static_cast<size_t>(cloud.intensity[j]);
        EXPECT_EQ(cloud.colors[3 * j], uint8_t(i)) << j;
        EXPECT_EQ(cloud.colors[3 * j + 1], uint8_t(i >> 8)) << j;
        EXPECT_EQ(cloud.positions[3 * j], x[i]) << j;
    }
}

TEST(CloudPlace, GivenScaleAndFloorAreKept) {
    const ImportedCloud cloud = ToCloud(RoomCloud(10.0f, 5000, 3));
    CloudOptions options;
    options.scale = 2.0;
    options.floorGiven = true;
    options.floor = 1.0;
    CloudPlacement place;
    std::string error;
    ASSERT_TRUE(PlaceCloud(cloud, options, Elephant(), &place, &error)) << error;
    EXPECT_EQ(place.scale, 2.0);
    EXPECT_EQ(place.floor, 1.0);
    EXPECT_NEAR(place.boxMin.y, kWorldFloorY - 2.0f, 1e-3) << "file height 0 is 2 units below";
    EXPECT_NEAR(place.boxMax.x - place.boxMin.x, 20.0f, 1e-3);
}

TEST(CloudPlace, AnObstacleAtTheStartMovesTheCloudToTheNearestFreeSpot) {
    std::vector<FixturePoint> room = RoomCloud(10.0f, 40000, 4);
    // A thick pillar in the middle of the room, where the elephant would stand.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> around(4.6f, 5.4f), up(0.0f, 3.0f);
    for (int i = 0; i < 4000; ++i)
        room.push_back({around(random), around(random), up(random), 0, 0, 0});
    const ImportedCloud cloud = ToCloud(room);
    const StartSpace elephant = Elephant();
    CloudPlacement place;
    std::string error;
    ASSERT_TRUE(PlaceCloud(cloud, CloudOptions(), elephant, &place, &error)) << error;
    ASSERT_TRUE(place.startFree);
    EXPECT_GT(glm::length(place.moved), 0.0);
    EXPECT_LT(glm::length(place.moved), 8.0) << "the pillar is 3.5 wide in the world";
    const std::vector<float> world = PlacedPoints(cloud, place);
    EXPECT_EQ(PointsIn(world, elephant.boxMin - glm::vec3(0.2f, 0.02f, 0.2f),
                       elephant.boxMax + glm::vec3(0.2f)),
              0u);
    // And the unmoved placement was blocked.
    CloudPlacement centred = place;
    centred.translation -= glm::dvec3(place.moved.x, 0.0, place.moved.y);
    EXPECT_GT(PointsIn(PlacedPoints(cloud, centred), elephant.boxMin, elephant.boxMax), 100u);
}

// A scanned object without the ground it stood on, dense through the elephant's height
// wherever it would stand in it (a shrub, a parcel): the start is beside it, not in it.
TEST(CloudPlace, ADenseObjectLeavesTheStartBesideIt) {
    std::mt19937 random(6);
    std::uniform_real_distribution<float> along(0.0f, 4.0f);
    std::vector<FixturePoint> block;
    for (int i = 0; i < 30000; ++i) block.push_back({along(random), along(random), along(random)});
    const ImportedCloud cloud = ToCloud(block);
    const StartSpace elephant = Elephant();
    CloudPlacement place;
    std::string error;
    ASSERT_TRUE(PlaceCloud(cloud, CloudOptions(), elephant, &place, &error)) << error;
    EXPECT_TRUE(place.startFree);
    EXPECT_TRUE(place.startBeside);
    const std::vector<float> world = PlacedPoints(cloud, place);
    EXPECT_EQ(PointsIn(world, elephant.boxMin - glm::vec3(0.2f, 0.02f, 0.2f),
                       elephant.boxMax + glm::vec3(0.2f)),
              0u);
    // Beside it, not far off: the elephant's box is within its own length of the block's.
    const float gap =
        std::max({place.boxMin.x - elephant.boxMax.x, elephant.boxMin.x - place.boxMax.x,
                  place.boxMin.z - elephant.boxMax.z, elephant.boxMin.z - place.boxMax.z});
    EXPECT_LT(gap, 1.0f);
}

}  // namespace

namespace {

TEST(FarPoints, ColoursAndIntensitiesStayWithTheirPoints) {
    // Points numbered by their intensity and colour; two strays at the float range's ends.
    ImportedCloud cloud = ToCloud(RoomCloud(12.0f, 300, 5));
    const size_t n = PointCount(cloud);
    for (size_t i = 0; i < n; ++i) {
        cloud.intensity.push_back(static_cast<float>(i));
        cloud.colors.insert(cloud.colors.end(), {uint8_t(i), uint8_t(i >> 8), 0});
    }
    const std::vector<float> kept = cloud.positions;
    cloud.positions.insert(cloud.positions.begin() + 30, {3e38f, 1, 1});
    cloud.intensity.insert(cloud.intensity.begin() + 10, -1.0f);
    cloud.colors.insert(cloud.colors.begin() + 30, {9, 9, 9});
    cloud.positions.insert(cloud.positions.end(), {1, -3e38f, 1});
    cloud.intensity.push_back(-2.0f);
    cloud.colors.insert(cloud.colors.end(), {9, 9, 9});
    ASSERT_EQ(LeaveOutFarPoints(&cloud), 2u);
    EXPECT_EQ(cloud.positions, kept);
    ASSERT_EQ(cloud.intensity.size(), n);
    ASSERT_EQ(cloud.colors.size(), 3 * n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(cloud.intensity[i], static_cast<float>(i));
        EXPECT_EQ(cloud.colors[3 * i], uint8_t(i));
    }
}

}  // namespace

namespace {

// A room as a depth camera sees it: x right, y down, z ahead, in rows of 200 points.
struct CameraCase {
    const char* name;
    int rows;             // the PCD's HEIGHT: 1 is a plain list of points
    bool pointBehind;     // one point at z < 0, as an organized lidar sweep has below it
    const char* cloudUp;  // --cloud-up, or nullptr
    const char* up;       // the up axis the report names
};

const CameraCase kCameraCases[] = {
    {"imageStandsUp", 100, false, nullptr, "-y"},
    // Not an image, but the floor layer still says which way is up.
    {"listStandsOnItsFloor", 1, false, nullptr, "-y"},
    {"sweepStandsOnItsFloor", 100, true, nullptr, "-y"},
    {"givenAxisWins", 100, false, "z", "z"},
};

TEST(CloudPlace, ADepthCameraImageStandsOnItsFloor) {
    std::vector<FixturePoint> room = RoomCloud(10.0f, 20000, 3);
    for (FixturePoint& p : room) p = {p.x - 5.0f, 1.5f - p.z, p.y + 1.0f, p.r, p.g, p.b};
    char dir[] = "/tmp/layercd-camera-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::vector<float> corners;
    for (int k = 0; k < 8; ++k)
        corners.insert(corners.end(),
                       {(k & 1) ? 0.47f : -0.47f, (k & 2) ? 0.74f : -0.8f, (k & 4) ? 1.2f : -1.2f});
    auto import = [&](const std::string& file, const char* cloudUp, std::string* report) {
        ImportRequest request;
        request.cloudPath = std::string(dir) + "/" + file;
        request.startPose = StartElephPose();
        request.defaultElephantFrame = corners;
        std::string problem;
        if (cloudUp) EXPECT_EQ(TakeImportOption("--cloud-up", cloudUp, &request, &problem), 1);
        ImportedModels models;
        std::string error;
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(ImportModels(request, &models, &error)) << error;
        *report = ::testing::internal::GetCapturedStdout();
        return models.housePoints;
    };
    for (const CameraCase& c : kCameraCases) {
        SCOPED_TRACE(c.name);
        std::vector<FixturePoint> points = room;
        if (c.pointBehind) points[7].z = -0.5f;
        std::string bytes = PcdBytes(points, PcdData::kBinary, false);
        const std::string plain = "WIDTH 20000\nHEIGHT 1\n";
        const std::string rows =
            "WIDTH " + std::to_string(20000 / c.rows) + "\nHEIGHT " + std::to_string(c.rows) + "\n";
        bytes.replace(bytes.find(plain), plain.size(), rows);
        WriteFile(std::string(dir) + "/" + c.name + ".pcd", bytes);
        std::string report, givenReport;
        const std::vector<float> placed = import(std::string(c.name) + ".pcd", c.cloudUp, &report);
        EXPECT_NE(report.find(std::string("up ") + c.up + ", floor"), std::string::npos) << report;
        // Placed exactly as with the axis given.
        EXPECT_EQ(placed, import(std::string(c.name) + ".pcd", c.up, &givenReport));
        // Stood up, the room's floor is its lowest dense layer and the start is free on it.
        if (std::string(c.up) == "-y") {
            EXPECT_NE(report.find("dense layer of"), std::string::npos) << report;
            EXPECT_EQ(report.find("no free spot"), std::string::npos) << report;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
