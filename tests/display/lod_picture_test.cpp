// The house's level of detail in the picture: a dense house (the test house with sixteen
// points about each of its own) drawn with a budget of an eighth of its points covers every
// surface the whole house covers, without growing far beyond them, in the house's colours;
// and it is drawn whole again, pixel for pixel, once the budget holds it.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "model/model_files.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/display.h"
#include "render/house_lod.h"
#include "render/readback.h"
#include "render/render_state.h"

namespace fs = std::filesystem;

namespace {

uint32_t Rgb(const std::vector<unsigned char>& p, size_t i) {
    return uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
}

// DIR/models/HangHausPolished.ply: every point of the test house with fifteen more within a
// tenth of a unit, so that its splats (0.225 wide) close its surfaces.
void WriteDenseHouse(const fs::path& dir) {
    std::vector<float> positions;
    std::vector<uint8_t> colors;
    ASSERT_TRUE(ReadHouseFile(HHModelFile(), &positions, &colors));
    const size_t n = positions.size() / 3;
    const size_t copies = 16;
    fs::create_directories(dir / "models");
    std::ofstream out(dir / "models" / "HangHausPolished.ply", std::ios::binary);
    out << "ply\nformat binary_little_endian 1.0\nelement vertex " << n * copies
        << "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
           "property uchar green\nproperty uchar blue\nend_header\n";
    std::mt19937 random(26);
    std::uniform_real_distribution<float> offset(-0.1f, 0.1f);
    for (size_t i = 0; i < n; ++i) {
        unsigned char rgb[3];
        for (int k = 0; k < 3; ++k) rgb[k] = colors[4 * i + k];
        for (size_t c = 0; c < copies; ++c) {
            float p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = positions[3 * i + k] + (c == 0 ? 0.0f : offset(random));
            out.write(reinterpret_cast<const char*>(p), sizeof p);
            out.write(reinterpret_cast<const char*>(rgb), sizeof rgb);
        }
    }
}

std::vector<unsigned char> HouseWithBudget(int budget) {
    HousePointBudget = budget;
    PrepareHH();
    UploadHH();
    DisplayFrame();
    glFinish();
    return ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
}

// The most frequent colour of a picture: its background.
uint32_t Background(const std::vector<unsigned char>& p) {
    std::map<uint32_t, int> counts;
    for (size_t i = 0; i + 2 < p.size(); i += 3) ++counts[Rgb(p, i)];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

struct Coverage {
    double holes = 0.0;  // of the pixels the whole house covers, the share the coarse leaves open
    double grown = 0.0;  // pixels the coarse covers beyond the whole's, over the whole's
    double meanLevels = 0.0;  // mean largest channel difference where both cover
};

Coverage Compare(const std::vector<unsigned char>& whole,
                 const std::vector<unsigned char>& coarse) {
    Coverage c;
    if (whole.size() != coarse.size() || whole.empty()) return {1.0, 1.0, 255.0};
    const uint32_t background = Background(whole);
    long covered = 0, holes = 0, grown = 0, both = 0;
    double sum = 0.0;
    for (size_t i = 0; i + 2 < whole.size(); i += 3) {
        const bool a = Rgb(whole, i) != background;
        const bool b = Rgb(coarse, i) != background;
        covered += a;
        holes += a && !b;
        grown += b && !a;
        if (!a || !b) continue;
        ++both;
        int worst = 0;
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(whole[i + k]) - int(coarse[i + k])));
        sum += worst;
    }
    if (covered == 0 || both == 0) return {1.0, 1.0, 255.0};
    c.holes = double(holes) / double(covered);
    c.grown = double(grown) / double(covered);
    c.meanLevels = sum / double(both);
    return c;
}

TEST(HouseLodPicture, AnEighthOfThePointsShowsTheSameClosedSurfaces) {
    char pattern[] = "/tmp/layercd-lod-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    WriteDenseHouse(dir);
    const std::string dataDir = ModelDataDir;
    const int budget = HousePointBudget;
    ModelDataDir = dir.string() + "/";

    const std::vector<unsigned char> whole = HouseWithBudget(1 << 30);
    const int points = HHPointCount;
    ASSERT_GT(points, 100000);
    ASSERT_FALSE(HouseLodOn());
    const std::vector<unsigned char> coarse = HouseWithBudget(points / 8);
    ASSERT_TRUE(HouseLodOn());
    const HouseLodChoice& choice = CurrentHouseLod();
    EXPECT_LE(choice.kept, points / 8);
    EXPECT_GT(choice.reach, 0.0f);
    const Coverage c = Compare(whole, coarse);
    std::printf(
        "level of detail: %lld of %d points kept; %.2f%% holes, %.2f%% grown, %.1f levels\n",
        static_cast<long long>(choice.kept), points, 100.0 * c.holes, 100.0 * c.grown,
        c.meanLevels);
    EXPECT_LT(c.holes, 0.01) << "the fewer splats leave the surfaces open";
    EXPECT_LT(c.grown, 0.25) << "the splats grow far beyond the surfaces";
    EXPECT_LT(c.meanLevels, 24.0) << "the colours are not the house's";
    // Within the budget again: no level of detail, the picture drawn whole as before.
    const std::vector<unsigned char> again = HouseWithBudget(1 << 30);
    EXPECT_FALSE(HouseLodOn());
    EXPECT_EQ(again, whole);

    ModelDataDir = dataDir;
    HouseWithBudget(budget);
    fs::remove_all(dir);
}

}  // namespace
