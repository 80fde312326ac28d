// Clouds without colours: shaded by height, or by intensity where it varies, in colours that
// vary along the values and all stand out from the background the display draws behind the
// house (read from the merge shader, so a new background is checked too).
#include "cloud/point_shading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace {

struct Rgb {
    float r, g, b;
};

Rgb MergeShaderBackground() {
    std::ifstream in(LAYERCD_MERGE_SHADER);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string source = text.str();
    const std::regex background(
        "BACKGROUND\\s*=\\s*vec3\\(\\s*([0-9.]+)\\s*,\\s*([0-9.]+)\\s*,\\s*([0-9.]+)\\s*\\)");
    if (!std::regex_search(source, m, background)) {
        ADD_FAILURE() << "no BACKGROUND in " << LAYERCD_MERGE_SHADER;
        return {0, 0, 0};
    }
    return {std::stof(m[1]), std::stof(m[2]), std::stof(m[3])};
}

Rgb At(const std::vector<uint8_t>& colors, size_t i) {
    return {colors[3 * i] / 255.0f, colors[3 * i + 1] / 255.0f, colors[3 * i + 2] / 255.0f};
}

float Distance(Rgb a, Rgb b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

float Luma(Rgb c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// How far apart two colours must be to tell them at a glance: the grey background and the
// ramp's nearest colour differ by at least this much.
constexpr float kStandsOut = 0.3f;

TEST(Shading, EveryRampColourStandsOutFromTheBackgroundAndBrightensAlongIt) {
    const Rgb background = MergeShaderBackground();
    float previous = -1;
    for (int i = 0; i <= 200; ++i) {
        float rgb[3];
        RampColor(i / 200.0f, rgb);
        const Rgb c{rgb[0], rgb[1], rgb[2]};
        EXPECT_GE(Distance(c, background), kStandsOut) << "at " << i / 200.0f;
        EXPECT_GT(Luma(c), previous) << "at " << i / 200.0f;
        previous = Luma(c);
    }
}

TEST(Shading, AnUncolouredCloudIsShadedByHeightInVariedColours) {
    // A room: floor, walls 3 high, a few points far above (a stray return) that must not
    // squeeze every other height into one colour.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> along(0.0f, 10.0f), up(0.0f, 3.0f);
    std::vector<float> positions;
    for (int i = 0; i < 5000; ++i) {
        const bool floor = i % 3 == 0;
        positions.insert(positions.end(), {along(rng), floor ? 0.0f : up(rng), 0.0f});
    }
    for (int i = 0; i < 10; ++i) positions.insert(positions.end(), {1.0f, 1000.0f, 1.0f});
    ShadeSource source;
    const std::vector<uint8_t> colors = ShadeCloud(positions, {}, &source);
    EXPECT_EQ(source, ShadeSource::kHeight);
    ASSERT_EQ(colors.size(), positions.size());
    const Rgb background = MergeShaderBackground();
    std::set<uint32_t> distinct;
    for (size_t i = 0; i < colors.size() / 3; ++i) {
        ASSERT_GE(Distance(At(colors, i), background), kStandsOut) << i;
        distinct.insert(colors[3 * i] << 16 | colors[3 * i + 1] << 8 | colors[3 * i + 2]);
    }
    EXPECT_GE(distinct.size(), 50u);
    // Higher is brighter: the floor darkest, the top of the walls near the brightest.
    const float floor = Luma(At(colors, 0));
    float top = 0;
    for (size_t i = 0; i < 5000; ++i)
        if (positions[3 * i + 1] > 2.9f) top = std::max(top, Luma(At(colors, i)));
    EXPECT_GT(top - floor, 0.5f);
    for (size_t i = 0; i + 1 < 5000; ++i) {
        const float a = positions[3 * i + 1], b = positions[3 * i + 4];
        if (a + 0.1f < b) EXPECT_LT(Luma(At(colors, i)), Luma(At(colors, i + 1))) << i;
    }
}

TEST(Shading, IntensityWinsOverHeightOnlyWhereItVaries) {
    // A flat floor whose intensity rises along x: height would give one colour.
    std::vector<float> positions, rising, unfilled;
    for (int i = 0; i < 1000; ++i) {
        positions.insert(positions.end(), {i * 0.01f, 0.0f, 0.0f});
        rising.push_back(static_cast<float>(i % 250));
        unfilled.push_back(0.0f);
    }
    positions[4] = 1.0f;  // one point higher, so that height varies at all
    struct Case {
        const char* name;
        const std::vector<float>* intensity;
        ShadeSource source;
    };
    const std::vector<float> none;
    const std::vector<float> wrongCount(rising.begin(), rising.begin() + 10);
    const Case cases[] = {
        {"varying intensity", &rising, ShadeSource::kIntensity},
        {"intensity all 0", &unfilled, ShadeSource::kHeight},
        {"no intensity", &none, ShadeSource::kHeight},
        {"intensity of other points", &wrongCount, ShadeSource::kHeight},
    };
    for (const Case& c : cases) {
        ShadeSource source;
        const std::vector<uint8_t> colors = ShadeCloud(positions, *c.intensity, &source);
        EXPECT_EQ(source, c.source) << c.name;
        ASSERT_EQ(colors.size(), positions.size()) << c.name;
    }
    ShadeSource source;
    const std::vector<uint8_t> colors = ShadeCloud(positions, rising, &source);
    for (size_t i = 2; i + 1 < 250; ++i)
        EXPECT_LT(Luma(At(colors, i)), Luma(At(colors, i + 1)) + 1e-6f) << i;
    EXPECT_GT(Luma(At(colors, 249)) - Luma(At(colors, 2)), 0.5f);
}

}  // namespace
