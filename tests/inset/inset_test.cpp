// The layers inset in a real GL context on the small models. For a table of poses, one per way
// a test ends, the inset's panels are compared pixel by pixel with the collision layers read
// back: the elephant's hue where its capture layer covers, the house where the test's house
// layer covers, the marks where the check bits are set, the background elsewhere. With the
// inset off the frame is the frame without the overlay, also after it was on; no GL error.
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/layers_view.h"
#include "cd/capture.h"
#include "cd/dispatch.h"
#include "cd/kept_layers.h"
#include "gl_fixture.h"
#include "reference/poses.h"
#include "render/display.h"
#include "render/layers_inset.h"
#include "render/readback.h"
#include "render/render_state.h"

namespace {

struct InsetCase {
    const char* name;
    const char* pose;   // as the pose files write it: frame, model matrix
    const char* stage;  // how the test of the small models ends
    bool contact;
};

// Poses of cdposes 300 7 on the small models whose tests end in these stages.
const InsetCase Cases[] = {
    {"contact by the front checker",
     "47 -0.174085423 0 -1.99240911 0 0 2 0 0 1.99240911 0 -0.174085423 0 -147.950699 "
     "-18.9134178 107.45845 1",
     "front-checker", true},
    // After a contact: the house's slots still hold it, and must not show.
    {"nothing near",
     "4 -0.331904769 0 1.97226751 0 0 2 0 0 -1.97226751 0 -0.331904769 0 -149.954269 "
     "-8.26302528 118.784607 1",
     "nothing-near", false},
    {"apart by the back rejector",
     "30 -1.51094747 0 1.31035793 0 0 2 0 0 -1.31035793 0 -1.51094747 0 -153.615082 "
     "-8.58258343 126.915253 1",
     "back-rejector", false},
    {"contact by the full test",
     "30 -0.323842257 0 -1.97360742 0 0 2 0 0 1.97360742 0 -0.323842257 0 -126.171516 "
     "-14.5750866 107.946083 1",
     "full", true},
};

void PrintTo(const InsetCase& c, std::ostream* os) {
    *os << c.name;
}

CollisionPose PoseOf(const char* line) {
    RefPose ref;
    std::string problem;
    EXPECT_TRUE(ParseRefPose(line, ref, &problem)) << problem;
    CollisionPose pose;
    pose.frame = ref.frame;
    std::memcpy(pose.model, ref.model, sizeof(pose.model));
    return pose;
}

// The pose tested as the program tests a move: the record goes to the inset.
CollisionTestRecord TestPose(const CollisionPose& pose) {
    ElephFrame = pose.frame;
    std::memcpy(ElephModelMatrix, pose.model, sizeof(pose.model));
    const CollisionTestRecord record = RunCollisionTest(pose);
    Collided = record.answer;
    NoteInsetTest(record, pose.frame);
    return record;
}

std::vector<unsigned char> DrawWindow() {
    DisplayFrame();
    return ReadWindowPixels(GL_BACK, WindowWidth, WindowHeight);
}

struct Rgb {
    int r, g, b;
};

Rgb WindowPixel(const std::vector<unsigned char>& window, int x, int y) {
    const size_t k = 3 * (static_cast<size_t>(WindowHeight - 1 - y) * WindowWidth + x);
    return {window[k], window[k + 1], window[k + 2]};
}

bool Near(const Rgb& c, int r, int g, int b) {
    return std::abs(c.r - r) <= 1 && std::abs(c.g - g) <= 1 && std::abs(c.b - b) <= 1;
}
bool IsBackground(const Rgb& c) {
    return Near(c, 26, 26, 31);
}
bool IsContact(const Rgb& c) {
    return Near(c, 255, 0, 0);
}
bool IsOverlap(const Rgb& c) {
    return Near(c, 0, 140, 0);
}

// What the collision layers hold for the inset at one layer pixel, read back.
struct LayerTruth {
    std::vector<float> elephant[2];  // front capture, back capture (layer encoding)
    std::vector<float> house[2];     // the house's sums of its nearest, farthest surface
    std::vector<unsigned char> bits;
};

bool Covered(const std::vector<float>& layer, size_t pixel) {
    return layer[4 * pixel + 1] > 0.5f;
}
bool Summed(const std::vector<float>& sums, size_t pixel) {
    return sums[4 * pixel + 1] > 0.0f;
}

std::vector<float> CollisionLayer(int slot) {
    return ReadTextureFloat(CollisionTextures[slot], CollisionLayerWidth, CollisionLayerHeight);
}

std::vector<float> ElephantLayer(int frame, bool front) {
    EXPECT_TRUE(RestoreElephLayer(frame, front));
    return CollisionLayer(front ? 3 : 5);
}

// The house passes of the two-layer test drawn again for the pose: the sums the full test
// drew over, which the inset must still show.
void RedrawHouseSums(const CollisionPose& pose, const CollisionTestRecord& record) {
    PrepareCollisionCamera(pose);
    CollisionScissorOn = true;
    std::memcpy(CollisionScissor, record.layerRect, sizeof(CollisionScissor));
    CaptureHouse(record.keptFront);
    CollisionScissorOn = false;
    glDisable(GL_SCISSOR_TEST);
}

struct Tally {
    int mismatches = 0;
    int elephant[2] = {0, 0};
    int house = 0;
    int contact = 0;
    std::string first;
};

void Expect(bool ok, const char* what, int x, int y, const Rgb& c, Tally* tally) {
    if (ok) return;
    if (tally->mismatches++ < 5) {
        char text[160];
        std::snprintf(text, sizeof text, "window (%d, %d) = (%d, %d, %d): expected %s\n", x, y, c.r,
                      c.g, c.b, what);
        tally->first += text;
    }
}

Tally CompareInset(const std::vector<unsigned char>& window, const LayerTruth& truth,
                   const CollisionTestRecord& record, bool houseShown) {
    const InsetGeometry g = LayersInsetGeometry();
    const int* rect = record.layerRect;
    Tally tally;
    for (int panel = 0; panel < 2; ++panel) {
        const bool front = panel == 0;
        const int left = front ? g.origin[0] : g.backX;
        for (int j = 0; j < g.panel[1]; ++j) {
            for (int i = 0; i < g.panel[0]; ++i) {
                const int lx =
                    std::min(i * CollisionLayerWidth / g.panel[0], CollisionLayerWidth - 1);
                const int ly =
                    std::min(j * CollisionLayerHeight / g.panel[1], CollisionLayerHeight - 1);
                const size_t p = static_cast<size_t>(ly) * CollisionLayerWidth + lx;
                const int x = left + i;
                const int y = g.origin[1] + j;
                const Rgb c = WindowPixel(window, x, y);
                const bool inRect = houseShown && lx >= rect[0] && ly >= rect[1] &&
                                    lx < rect[0] + rect[2] && ly < rect[1] + rect[3];
                const int bits = inRect ? truth.bits[4 * p] : 0;
                const bool contact =
                    record.fullTestRan ? (bits & 3) != 0 : (bits & (front ? 1 : 4)) != 0;
                const bool overlap = !record.fullTestRan && (bits & (front ? 2 : 8)) != 0;
                const bool house = inRect && Summed(truth.house[panel], p);
                const bool elephant = Covered(truth.elephant[panel], p);
                if (contact) {
                    ++tally.contact;
                    Expect(IsContact(c), "a contact mark", x, y, c, &tally);
                } else if (overlap) {
                    Expect(IsOverlap(c), "an overlap mark", x, y, c, &tally);
                } else if (house) {
                    ++tally.house;
                    Expect(!IsBackground(c) && !IsContact(c) && !IsOverlap(c), "a house point", x,
                           y, c, &tally);
                } else if (elephant) {
                    ++tally.elephant[panel];
                    // Blue for the front capture, orange for the back one.
                    const bool hue =
                        front ? c.b > c.r + 10 && c.b > c.g : c.r > c.b + 10 && c.r >= c.g;
                    Expect(hue && !IsContact(c),
                           front ? "the front capture's blue" : "the back capture's orange", x, y,
                           c, &tally);
                } else {
                    Expect(IsBackground(c), "the background", x, y, c, &tally);
                }
            }
        }
    }
    return tally;
}

class LayersInset : public ::testing::TestWithParam<InsetCase> {};

TEST_P(LayersInset, ShowsTheCollisionLayersAndMarksTheDecidingPixels) {
    if (!CollisionCameraFitted) GTEST_SKIP() << "the view camera keeps no layers to show";
    const InsetCase& c = GetParam();
    const CollisionPose pose = PoseOf(c.pose);
    const CollisionTestRecord record = TestPose(pose);
    ASSERT_FALSE(record.error) << record.errorText;
    ASSERT_STREQ(CollisionStageName(record.stage), c.stage);
    ASSERT_EQ(record.answer, c.contact);
    ASSERT_GE(record.keptFront, 0);

    while (glGetError() != GL_NO_ERROR) {
    }
    LayersInsetOn = true;
    OverlayHook = DrawLayersOverlay;
    const std::vector<unsigned char> window = DrawWindow();
    OverlayHook = nullptr;
    LayersInsetOn = false;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    LayerTruth truth;
    truth.bits = ReadTextureRgba8(DecisionTexture, CollisionLayerWidth, CollisionLayerHeight);
    if (record.fullTestRan) RedrawHouseSums(pose, record);
    truth.house[0] = CollisionLayer(2);
    truth.house[1] = CollisionLayer(4);
    truth.elephant[0] = ElephantLayer(pose.frame, true);
    truth.elephant[1] = ElephantLayer(pose.frame, false);

    const bool houseShown = record.stage != StageNothingNear;
    const Tally tally = CompareInset(window, truth, record, houseShown);
    EXPECT_EQ(tally.mismatches, 0) << tally.first;
    // The elephant stands in both panels; the house shows wherever passes ran.
    EXPECT_GT(tally.elephant[0], 500);
    EXPECT_GT(tally.elephant[1], 500);
    EXPECT_EQ(tally.house > 0, houseShown);
    EXPECT_EQ(tally.contact > 0, c.contact);
}

INSTANTIATE_TEST_SUITE_P(Stages, LayersInset, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<InsetCase>& info) {
                             std::string name;
                             for (const char* s = info.param.stage; *s; ++s) {
                                 if (std::isalnum(static_cast<unsigned char>(*s))) name += *s;
                             }
                             return name;
                         });

// Off, the overlay draws nothing: the frame is the one without it, pixel for pixel, also
// right after a frame with the inset on and after a full test (which copies the house's sums
// for it). On, only its rectangle changes.
TEST(LayersInsetOff, FrameIsTheFrameWithoutIt) {
    for (const InsetCase& c : Cases) {
        SCOPED_TRACE(c.name);
        TestPose(PoseOf(c.pose));
        OverlayHook = nullptr;
        DisplayFrame();
        const std::vector<unsigned char> without = DrawWindow();

        OverlayHook = DrawLayersOverlay;
        LayersInsetOn = false;
        EXPECT_TRUE(DrawWindow() == without);
        LayersInsetOn = true;
        const std::vector<unsigned char> on = DrawWindow();
        LayersInsetOn = false;
        const std::vector<unsigned char> after = DrawWindow();
        OverlayHook = nullptr;
        EXPECT_TRUE(after == without);
        EXPECT_TRUE(DrawWindow() == without);

        const InsetGeometry g = LayersInsetGeometry();
        int changed = 0;
        int outside = 0;
        for (int y = 0; y < WindowHeight; ++y) {
            for (int x = 0; x < WindowWidth; ++x) {
                const Rgb a = WindowPixel(on, x, y);
                const Rgb b = WindowPixel(without, x, y);
                if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
                ++changed;
                const bool inside = x >= g.rect[0] && y >= g.rect[1] && x < g.rect[0] + g.rect[2] &&
                                    y < g.rect[1] + g.rect[3];
                if (!inside) ++outside;
            }
        }
        EXPECT_GT(changed, g.panel[0] * g.panel[1]);
        EXPECT_EQ(outside, 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With the view camera the collision layers are the display's, which hold the picture when
// the overlay draws: the panels stay empty, whatever the test found.
TEST(LayersInsetViewCamera, PanelsStayEmpty) {
    if (CollisionCameraFitted) GTEST_SKIP() << "run with --view-camera";
    const CollisionTestRecord record = TestPose(PoseOf(Cases[0].pose));
    ASSERT_TRUE(record.answer);
    LayersInsetOn = true;
    OverlayHook = DrawLayersOverlay;
    const std::vector<unsigned char> window = DrawWindow();
    OverlayHook = nullptr;
    LayersInsetOn = false;
    const InsetGeometry g = LayersInsetGeometry();
    int notBackground = 0;
    for (const int left : {g.origin[0], g.backX}) {
        for (int j = 0; j < g.panel[1]; ++j) {
            for (int i = 0; i < g.panel[0]; ++i) {
                if (!IsBackground(WindowPixel(window, left + i, g.origin[1] + j))) ++notBackground;
            }
        }
    }
    EXPECT_EQ(notBackground, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// L toggles the inset, in either case.
TEST(LayersInsetKey, LTogglesIt) {
    LayersInsetOn = false;
    HandleKey('l', 0, 0);
    EXPECT_TRUE(LayersInsetOn);
    HandleKey('L', 0, 0);
    EXPECT_FALSE(LayersInsetOn);
}

}  // namespace
