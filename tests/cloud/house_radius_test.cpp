// The house loader's radii: the "radius" property the importer writes comes back per point, a
// file without it gets the default house's radius, a radius that would draw nothing leaves
// its point out with a message naming the file, and "density" is not taken for a radius.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/models.h"
#include "model/ply_write.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a directory of its own, so the file names used in the tests cannot clash between
// runs.
class HouseRadius : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/layercd-radius-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    // Runs after a failed assertion too, so the files go away in either case.
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    // ReadHouseFile with what it prints on standard error.
    bool Read(const std::string& path, std::vector<float>* positions, std::vector<float>* radii,
              std::string* messages) {
        // The reader also returns colours, which no test here looks at.
        std::vector<uint8_t> colors;
        ::testing::internal::CaptureStderr();
        // The result is kept until the capture has been ended; returning straight from the call
        // would leave standard error captured.
        const bool ok = ReadHouseFile(path, positions, &colors, radii);
        *messages = ::testing::internal::GetCapturedStderr();
        return ok;
    }
    fs::path dir_;
};

TEST_F(HouseRadius, TheImportersRadiiComeBackPerPoint) {
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    // Three different values, so that radii given to the wrong points would show.
    const std::vector<float> radii = {0.01f, 0.2f, 0.03f};
    const std::string path = Write("house.ply", SplatPointsPlyBytes(positions, {}, 160, radii));
    std::vector<float> readPositions, readRadii;
    std::string messages;
    ASSERT_TRUE(Read(path, &readPositions, &readRadii, &messages));
    EXPECT_EQ(messages, "");
    // Exact equality: positions and radii must survive the file without any rounding.
    EXPECT_EQ(readPositions, positions);
    EXPECT_EQ(readRadii, radii);
}

TEST_F(HouseRadius, AFileWithoutRadiiOrWithDensityGetsTheDefaultRadius) {
    const std::string plain =
        Write("plain.ply", ColoredPointsPlyBytes({0, 0, 0, 1, 0, 0}, {}, 160));
    // The densities 7 and 9 would be valid radii, so only the property's name can keep them from
    // being used.
    const std::string density = Write("density.ply",
                                      "ply\nformat ascii 1.0\nelement vertex 2\n"
                                      "property float x\nproperty float y\nproperty float z\n"
                                      "property float density\nend_header\n"
                                      "0 0 0 7\n1 0 0 9\n");
    for (const std::string& path : {plain, density}) {
        std::vector<float> positions, radii;
        std::string messages;
        ASSERT_TRUE(Read(path, &positions, &radii, &messages)) << path;
        EXPECT_EQ(messages, "") << path;
        EXPECT_EQ(radii, std::vector<float>(2, HHPointRadius)) << path;
    }
}

TEST_F(HouseRadius, ARadiusThatDrawsNothingLeavesItsPointOut) {
    const float nan = std::nanf("");
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
    // The middle three are zero, not a number and negative. NaN needs its own case because every
    // ordered comparison with it is false, so a test for "r <= 0" alone would let it through.
    const std::vector<float> radii = {0.01f, 0.0f, nan, -0.5f, 0.02f};
    const std::string path = Write("bad.ply", SplatPointsPlyBytes(positions, {}, 160, radii));
    std::vector<float> readPositions, readRadii;
    std::string messages;
    // Bad radii do not make the read fail; the remaining points are still returned.
    ASSERT_TRUE(Read(path, &readPositions, &readRadii, &messages));
    // Points 0 and 4 remain, in file order, and each keeps its own radius: position and radius
    // must be dropped together.
    EXPECT_EQ(readPositions, (std::vector<float>{0, 0, 0, 4, 0, 0}));
    EXPECT_EQ(readRadii, (std::vector<float>{0.01f, 0.02f}));
    EXPECT_NE(messages.find(path), std::string::npos) << messages;
    EXPECT_NE(messages.find("3 of 5 points left out: a radius is not a finite number above 0"),
              std::string::npos)
        << messages;
}

}  // namespace
