// The up axis guessed for a file given without --cloud-up or --up: from the format, a floor
// layer, a flat tile or a base, and the default (z for clouds, y for meshes) when nothing is
// clear.
#include "import/up_guess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "import/cloud_read.h"
#include "import_fixtures.h"

namespace {

constexpr float kPi = 3.14159265f;

// Points given z up, turned so that their up is `up`: the up coordinate on that axis (negated
// for a negative one), the others on the next two axes.
std::vector<float> Oriented(const std::vector<float>& zUp, const char* up) {
    UpAxis axis;
    EXPECT_TRUE(ParseUpAxis(up, &axis));
    std::vector<float> out(zUp.size());
    for (size_t i = 0; i + 2 < zUp.size(); i += 3) {
        out[i + axis.axis] = axis.negative ? -zUp[i + 2] : zUp[i + 2];
        out[i + (axis.axis + 1) % 3] = zUp[i];
        out[i + (axis.axis + 2) % 3] = zUp[i + 1];
    }
    return out;
}

std::vector<float> Room() {
    std::vector<float> out;
    for (const FixturePoint& p : RoomCloud(10.0f, 20000, 5)) out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

// Terrain 100 by 80 with heights spread evenly over 0 ... 3: flat, but no dense layer.
std::vector<float> Tile() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> out;
    for (int i = 0; i < 20000; ++i)
        out.insert(out.end(), {100 * u(random), 80 * u(random), 3 * u(random)});
    return out;
}

// The surface of a sphere of radius 1, or only its upper half (a dome standing on its rim):
// evenly over the area, so no height band is denser than another.
std::vector<float> Sphere(bool dome) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> out;
    for (int i = 0; i < 20000; ++i) {
        const float z = dome ? u(random) : 2 * u(random) - 1, a = 2 * kPi * u(random);
        const float r = std::sqrt(1 - z * z);
        out.insert(out.end(), {r * std::cos(a), r * std::sin(a), z});
    }
    return out;
}

struct CloudCase {
    const char* name;
    std::vector<float> (*points)();  // z up
    const char* turnedTo;            // the up axis the points are turned to
    const char* format;              // the reader's format
    const char* up;                  // the up axis expected
    bool guessed;                    // false: the default, nothing clear
    const char* because;             // a part of the reason
};

const CloudCase kCloudCases[] = {
    {"roomZ", Room, "z", "PLY", "z", true, "floor layer across x-y"},
    {"roomY", Room, "y", "PLY", "y", true, "floor layer across x-z"},
    {"roomMinusY", Room, "-y", "PCD", "-y", true, "floor layer"},
    {"roomX", Room, "x", "text", "x", true, "floor layer"},
    {"roomMinusZ", Room, "-z", "PLY", "-z", true, "floor layer"},
    {"tileZ", Tile, "z", "text", "z", true, "flat along z"},
    {"tileX", Tile, "x", "PCD", "x", true, "flat along x"},
    {"domeOnItsRimY", [] { return Sphere(true); }, "y", "PLY", "y", true, "a base"},
    {"domeOnItsRimMinusX", [] { return Sphere(true); }, "-x", "PLY", "-x", true, "a base"},
    {"sphereKeepsTheDefault", [] { return Sphere(false); }, "y", "PLY", "z", false, "stands out"},
    {"lasIsZUpWhateverItsShape", Room, "y", "LAS", "z", true, "LAS"},
};

TEST(UpGuess, CloudsStandOnTheirFloorTileOrBase) {
    for (const CloudCase& c : kCloudCases) {
        SCOPED_TRACE(c.name);
        ImportedCloud cloud;
        cloud.positions = Oriented(c.points(), c.turnedTo);
        const UpGuess guess = GuessCloudUp(cloud, c.format);
        EXPECT_EQ(UpAxisName(guess.up), c.up) << guess.reason;
        EXPECT_EQ(guess.guessed, c.guessed) << guess.reason;
        EXPECT_NE(guess.reason.find(c.because), std::string::npos) << guess.reason;
    }
}

TEST(UpGuess, ADepthCameraImageStandsOnMinusY) {
    ImportedCloud cloud;
    cloud.positions = Oriented(Room(), "z");  // whatever the points say
    cloud.cameraImage = true;
    EXPECT_EQ(UpAxisName(GuessCloudUp(cloud, "PCD").up), "-y");
}

// Public clouds: a bunny scan (y up, on its base) and a terrain grid (z up, flat).
TEST(UpGuess, PublicClouds) {
    struct File {
        const char* path;
        const char* up;
        const char* because;
    };
    const File files[] = {{UP_DATA "/bun0.pcd", "y", "a base"},
                          {UP_DATA "/data.xyz", "z", "flat along z"},
                          {LAS_DATA "/simple.las", "z", "LAS"}};
    for (const File& f : files) {
        SCOPED_TRACE(f.path);
        ImportedCloud cloud;
        std::string error;
        ASSERT_TRUE(ReadCloudFile(f.path, &cloud, &error)) << error;
        const UpGuess guess = GuessCloudUp(cloud, cloud.format);
        EXPECT_EQ(UpAxisName(guess.up), f.up) << guess.reason;
        EXPECT_NE(guess.reason.find(f.because), std::string::npos) << guess.reason;
    }
}

ImportedMesh ToMesh(const FixtureMesh& fixture, const char* up) {
    ImportedMesh mesh;
    mesh.positions = Oriented(fixture.positions, up);
    for (const std::vector<int>& face : fixture.faces)
        for (size_t k = 1; k + 1 < face.size(); ++k)
            mesh.triangles.insert(mesh.triangles.end(), {face[0], face[k], face[k + 1]});
    return mesh;
}

// A square pyramid, z up: its base 2 by 2 at z = 0, its apex at height 1.5.
FixtureMesh Pyramid() {
    FixtureMesh m;
    m.positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, 0, 1.5f};
    m.faces = {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    return m;
}

struct MeshCase {
    const char* name;
    FixtureMesh (*mesh)();  // z up
    const char* turnedTo;
    const char* file;
    const char* up;
    bool guessed;
    const char* because;
};

const MeshCase kMeshCases[] = {
    {"pyramidOnItsBaseZ", Pyramid, "z", "m.obj", "z", true, "flat base across x-y"},
    {"pyramidOnItsBaseMinusX", Pyramid, "-x", "m.ply", "-x", true, "flat base across y-z"},
    {"pyramidOnItsBaseY", Pyramid, "y", "m.off", "y", true, "flat base"},
    {"plateLiesFlat", [] { return BoxMesh(2.0f, 1.5f, 0.1f); }, "x", "m.obj", "x", true,
     "flat along x"},
    {"cubeKeepsTheDefault", [] { return BoxMesh(1, 1, 1); }, "z", "m.obj", "y", false,
     "stands out"},
    {"stlIsZUp", Pyramid, "y", "m.STL", "z", true, "STL"},
    {"gltfIsYUp", Pyramid, "z", "m.glb", "y", true, "glTF"},
};

TEST(UpGuess, MeshesByTheirFormatFlatSideOrBase) {
    for (const MeshCase& c : kMeshCases) {
        SCOPED_TRACE(c.name);
        const UpGuess guess = GuessMeshUp(ToMesh(c.mesh(), c.turnedTo), c.file);
        EXPECT_EQ(UpAxisName(guess.up), c.up) << guess.reason;
        EXPECT_EQ(guess.guessed, c.guessed) << guess.reason;
        EXPECT_NE(guess.reason.find(c.because), std::string::npos) << guess.reason;
    }
}

}  // namespace
