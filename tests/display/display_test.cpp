// The displayed frame on the small models at the start view: coverage of the splatted
// surfaces against the elephant's own mesh and a fixed part of the hall, depth order between
// the models, the collision tint, the frame's end state, the picture after a resize, reading
// copies where no texture barrier is offered, and the start views of the other drivers.
#include "render/display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "gl_fixture.h"
#include "image/png_read.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/readback.h"
#include "render/render_state.h"

namespace {

constexpr int W = 1024;
constexpr int H = 1024;

// Pixel rectangle in GL window coordinates (origin bottom left), inclusive bounds.
struct Rect {
    const char* name;
    int x0, y0, x1, y1;
};

// Parts of the hall in the start view where the small house keeps its full point density:
// the floor between the camera and the elephant, and the shaft of the column at x = -138.5,
// z = 129 at the right edge of the image.
const Rect HouseRegions[] = {
    {"floor", 260, 25, 800, 180},
    {"column", 986, 330, 1010, 720},
};

std::vector<float> ReadTexture(GLuint texture) {
    return ReadTextureFloat(texture, W, H);
}

std::vector<float> ReadLayer(int k) {
    return ReadTexture(SceneTextures[k]);
}

struct Frame {
    std::vector<float> houseDepth;   // kept house layer 0: eye distance in r, coverage in a
    std::vector<float> houseColor;   // kept house layer 1
    std::vector<float> elephDepth;   // layer 4
    std::vector<float> elephColor;   // layer 5
    std::vector<unsigned char> rgb;  // the window, rows bottom-up like the layers

    bool House(int i) const { return houseDepth[4 * i + 3] > 0.0f; }
    bool Eleph(int i) const { return elephDepth[4 * i + 3] > 0.0f; }
    // The elephant is what the pixel must show.
    bool ElephInFront(int i) const {
        return Eleph(i) && (!House(i) || elephDepth[4 * i] <= houseDepth[4 * i]);
    }
    bool ShowsColor(int i, const std::vector<float>& layer) const {
        for (int c = 0; c < 3; ++c) {
            const float expected = layer[4 * i + c] * 255.0f;
            if (std::abs(expected - rgb[3 * i + c]) > 1.01f) return false;
        }
        return true;
    }
    bool SameWindowPixel(const Frame& other, int i) const {
        return std::equal(rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3, other.rgb.begin() + 3 * i);
    }
};

// Two frames: the second starts from the state the first leaves, like every redisplay after
// the first.
Frame DrawFrame(bool collided) {
    Collided = collided;
    DisplayFrame();
    DisplayFrame();
    Frame frame;
    frame.houseDepth = ReadTexture(HouseTextures[0]);
    frame.houseColor = ReadTexture(HouseTextures[1]);
    frame.elephDepth = ReadLayer(4);
    frame.elephColor = ReadLayer(5);
    const std::vector<unsigned char> topDown = ReadWindowPixels(GL_BACK, W, H);
    frame.rgb.resize(topDown.size());
    for (int y = 0; y < H; ++y) {
        std::copy(topDown.begin() + 3 * W * (H - 1 - y), topDown.begin() + 3 * W * (H - y),
                  frame.rgb.begin() + 3 * W * y);
    }
    return frame;
}

// The elephant's triangles rasterised with the same matrices into layer 6: the silhouette
// the splats must fill.
std::vector<bool> MeshSilhouette() {
    // clang-format off
    static const PassState mesh = {&ElephMeshProgram, TargetScene, {GL_COLOR_ATTACHMENT6}, true, 1.0f, DepthNearest, true, "rgba", BlendOff, OwnReadNone};
    // clang-format on
    ApplyPass(mesh);
    BindElephWithModel();
    glDrawElements(GL_TRIANGLES, 3 * ElephFaceCount, GL_UNSIGNED_INT, nullptr);
    glFinish();
    SelectProgram(0);
    glDisable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::vector<float> layer = ReadLayer(6);
    std::vector<bool> mask(W * H);
    for (int i = 0; i < W * H; ++i) mask[i] = layer[4 * i + 3] > 0.0f;
    return mask;
}

// Pixels at least `margin` pixels inside the mask, where the answer does not hinge on how a
// silhouette edge is rasterised.
std::vector<bool> Interior(const std::vector<bool>& mask, int margin) {
    std::vector<bool> inner(mask.size(), false);
    for (int y = margin; y < H - margin; ++y) {
        for (int x = margin; x < W - margin; ++x) {
            bool all = true;
            for (int d = -margin; d <= margin && all; ++d) {
                all = mask[y * W + x + d] && mask[(y + d) * W + x];
            }
            inner[y * W + x] = all;
        }
    }
    return inner;
}

int Count(const std::vector<bool>& mask) {
    return static_cast<int>(std::count(mask.begin(), mask.end(), true));
}

// The start view and the elephant's silhouette in it, drawn once per process: the tests that
// only look at the start view share them (each frame costs seconds on a slow driver).
const Frame& StartFrame() {
    static const Frame frame = DrawFrame(false);
    return frame;
}

const std::vector<bool>& StartSilhouette() {
    static const std::vector<bool> mesh = MeshSilhouette();
    return mesh;
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::copy(ElephModelMatrix, ElephModelMatrix + 16, savedPose_);
        savedFrame_ = ElephFrame;
    }
    void TearDown() override {
        std::copy(savedPose_, savedPose_ + 16, ElephModelMatrix);
        ElephFrame = savedFrame_;
        Collided = false;
    }

private:
    float savedPose_[16];
    int savedFrame_ = 1;
};

TEST_F(DisplayTest, ElephantSplatsFillItsMeshSilhouette) {
    const Frame& frame = StartFrame();
    const std::vector<bool>& mesh = StartSilhouette();
    const int area = Count(mesh);
    ASSERT_GT(area, 3000) << "the elephant must be well in view at the start";
    int empty = 0;
    int background = 0;
    int backgroundPixel = -1;
    for (int i = 0; i < W * H; ++i) {
        if (!frame.House(i) && !frame.Eleph(i)) backgroundPixel = i;
    }
    ASSERT_GE(backgroundPixel, 0) << "the start view shows some background";
    for (int i = 0; i < W * H; ++i) {
        if (!mesh[i]) continue;
        if (!frame.Eleph(i)) ++empty;
        if (std::equal(frame.rgb.begin() + 3 * i, frame.rgb.begin() + 3 * i + 3,
                       frame.rgb.begin() + 3 * backgroundPixel)) {
            ++background;
        }
    }
    std::printf("elephant silhouette %d px: %d without elephant splats (%.3f%%), %d background\n",
                area, empty, 100.0 * empty / area, background);
    EXPECT_LE(empty, 0.005 * area);
    EXPECT_LE(background, 0.005 * area);
}

TEST_F(DisplayTest, HouseSplatsFillFloorAndColumnRegions) {
    const Frame& frame = StartFrame();
    for (const Rect& r : HouseRegions) {
        SCOPED_TRACE(r.name);
        int area = 0;
        int empty = 0;
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                const int i = y * W + x;
                if (frame.ElephInFront(i)) continue;
                ++area;
                if (!frame.House(i)) ++empty;
            }
        }
        std::printf("house %s region %d px: %d empty (%.3f%%)\n", r.name, area, empty,
                    100.0 * empty / area);
        ASSERT_GT(area, 5000);
        EXPECT_LE(empty, 0.005 * area);
    }
}

TEST_F(DisplayTest, ElephantHidesTheHallBehindIt) {
    const Frame& frame = StartFrame();
    const std::vector<bool> inner = Interior(StartSilhouette(), 3);
    const int area = Count(inner);
    ASSERT_GT(area, 2000);
    int houseBehind = 0;
    int showsEleph = 0;
    for (int i = 0; i < W * H; ++i) {
        if (!inner[i]) continue;
        if (frame.House(i) && frame.ElephInFront(i)) ++houseBehind;
        if (frame.ElephInFront(i) && frame.ShowsColor(i, frame.elephColor)) ++showsEleph;
    }
    EXPECT_GE(houseBehind, area / 2) << "floor and far wall lie behind the elephant";
    EXPECT_GE(showsEleph, 0.995 * area);
}

TEST_F(DisplayTest, ColumnInFrontHidesPartOfTheElephant) {
    // On the line from the eye through the column at x = -138.5, z = 122, about four units
    // beyond it, on the floor: the column's shaft cuts a strip out of the elephant.
    ElephModelMatrix[12] = -136.49f;
    ElephModelMatrix[14] = 118.54f;
    const Frame frame = DrawFrame(false);
    const std::vector<bool> inner = Interior(MeshSilhouette(), 3);
    const int area = Count(inner);
    ASSERT_GT(area, 1000);
    int hidden = 0;
    int hiddenShowsHouse = 0;
    int visibleShowsEleph = 0;
    int empty = 0;
    for (int i = 0; i < W * H; ++i) {
        if (!inner[i]) continue;
        empty += !frame.Eleph(i);
        // A surface a unit or more in front of the elephant there: the column, not the floor.
        if (frame.House(i) && frame.houseDepth[4 * i] < frame.elephDepth[4 * i] - 1.0f) {
            ++hidden;
            if (frame.ShowsColor(i, frame.houseColor)) ++hiddenShowsHouse;
        } else if (frame.ElephInFront(i) && frame.ShowsColor(i, frame.elephColor)) {
            ++visibleShowsEleph;
        }
    }
    std::printf("behind the column: %d of %d inner elephant px hidden\n", hidden, area);
    EXPECT_LE(empty, 0.005 * area);
    EXPECT_GE(hidden, area / 20);
    EXPECT_LE(hidden, area / 2);
    EXPECT_EQ(hiddenShowsHouse, hidden);
    EXPECT_GE(visibleShowsEleph + hidden, 0.995 * area);
}

TEST_F(DisplayTest, CollisionTintChangesOnlyTheElephant) {
    const Frame calm = DrawFrame(false);
    GLint occ = -1;
    glGetUniformiv(ElephNrmProgram, glGetUniformLocation(ElephNrmProgram, "Occ"), &occ);
    EXPECT_EQ(occ, 0);
    const Frame hit = DrawFrame(true);
    glGetUniformiv(ElephNrmProgram, glGetUniformLocation(ElephNrmProgram, "Occ"), &occ);
    EXPECT_EQ(occ, 1);
    glGetUniformiv(MrgProgram, glGetUniformLocation(MrgProgram, "Occ"), &occ);
    EXPECT_EQ(occ, 1);

    int elephant = 0;
    int changedElephant = 0;
    int changedElsewhere = 0;
    double red = 0;
    double other = 0;
    for (int i = 0; i < W * H; ++i) {
        const bool changed = !calm.SameWindowPixel(hit, i);
        if (!calm.ElephInFront(i)) {
            changedElsewhere += changed;
            continue;
        }
        ++elephant;
        changedElephant += changed;
        red += hit.rgb[3 * i];
        other += 0.5 * (hit.rgb[3 * i + 1] + hit.rgb[3 * i + 2]);
    }
    ASSERT_GT(elephant, 3000);
    EXPECT_EQ(changedElsewhere, 0);
    EXPECT_GE(changedElephant, 0.99 * elephant);
    EXPECT_GT(red / elephant, 2.5 * other / elephant) << "the tint must read as red";
}

TEST_F(DisplayTest, RedisplayDrawsTheSamePicture) {
    // The second frame takes the house from its kept layers: the picture must not change.
    DisplayFrame();
    const std::vector<unsigned char> first = ReadWindowPixels(GL_BACK, W, H);
    DisplayFrame();
    const std::vector<unsigned char> second = ReadWindowPixels(GL_BACK, W, H);
    EXPECT_TRUE(first == second);
}

TEST_F(DisplayTest, LastAnimationFrameChangesOnlyTheElephant) {
    const Frame& start = StartFrame();
    ElephFrame = 48;
    const Frame last = DrawFrame(false);
    int changedElephant = 0;
    int changedElsewhere = 0;
    for (int i = 0; i < W * H; ++i) {
        const bool changed = !start.SameWindowPixel(last, i);
        if (start.Eleph(i) || last.Eleph(i)) {
            changedElephant += changed;
        } else {
            changedElsewhere += changed;
        }
    }
    EXPECT_GT(changedElephant, 500) << "frame 48 shows another pose";
    EXPECT_EQ(changedElsewhere, 0);
}

TEST_F(DisplayTest, FrameEndsWithWindowBound) {
    DisplayFrame();
    GLint value = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ActiveProgram, 0u);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(DisplayTest, ResizeMovesViewportButKeepsLayers) {
    ReshapeWindow(640, 480);
    DisplayFrame();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    for (int k = 0; k < 7; ++k) {
        glActiveTexture(GL_TEXTURE0 + k);
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 1024) << "layer " << k;
        EXPECT_EQ(height, 1024) << "layer " << k;
    }
    ReshapeWindow(W, H);
}

// The window's pixels, rows from the bottom like the layers.
std::vector<unsigned char> WindowPixelsBottomUp(int width, int height) {
    const std::vector<unsigned char> topDown = ReadWindowPixels(GL_BACK, width, height);
    std::vector<unsigned char> rgb(topDown.size());
    const size_t row = static_cast<size_t>(3) * width;
    for (int y = 0; y < height; ++y) {
        std::copy(topDown.begin() + row * (height - 1 - y), topDown.begin() + row * (height - y),
                  rgb.begin() + row * y);
    }
    return rgb;
}

// The start-view columns (or rows) that window pixel p of n may show: the one under its centre,
// and its neighbour too when the centre lies within rounding of a texel border.
std::vector<int> SourceTexels(int p, int n, int layer) {
    const double at = (p + 0.5) * layer / n;
    const int texel = static_cast<int>(std::floor(at));
    std::vector<int> texels = {texel};
    if (at - texel < 1e-3 && texel > 0) texels.push_back(texel - 1);
    if (texel + 1 - at < 1e-3 && texel + 1 < layer) texels.push_back(texel + 1);
    return texels;
}

struct WindowSize {
    int width, height;
};

class ReshapedDisplay : public DisplayTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    void TearDown() override {
        EXPECT_TRUE(ResizeWindow(W, H));
        DisplayTest::TearDown();
    }
};

// The layers keep their size, so the picture is the start picture scaled to the window (the
// projection keeps its aspect until R): every window pixel shows the start-view pixel at its
// place, the elephant included, with no crop and no empty band.
TEST_P(ReshapedDisplay, ShowsTheStartPictureScaledToTheWindow) {
    const WindowSize size = GetParam();
    const Frame& start = StartFrame();
    ASSERT_TRUE(ResizeWindow(size.width, size.height));
    DisplayFrame();
    DisplayFrame();
    const std::vector<unsigned char> rgb = WindowPixelsBottomUp(size.width, size.height);
    int differing = 0;
    int elephant = 0;
    double elephantX = 0.0;
    double elephantY = 0.0;
    for (int y = 0; y < size.height; ++y) {
        const std::vector<int> rows = SourceTexels(y, size.height, H);
        for (int x = 0; x < size.width; ++x) {
            const unsigned char* shown = &rgb[3 * (static_cast<size_t>(y) * size.width + x)];
            bool found = false;
            bool showsElephant = false;
            for (int ty : rows) {
                for (int tx : SourceTexels(x, size.width, W)) {
                    const int i = ty * W + tx;
                    if (std::equal(shown, shown + 3, start.rgb.begin() + 3 * i)) {
                        found = true;
                        showsElephant = showsElephant || start.ElephInFront(i);
                    }
                }
            }
            differing += !found;
            if (showsElephant) {
                ++elephant;
                elephantX += x;
                elephantY += y;
            }
        }
    }
    int startElephant = 0;
    double startX = 0.0;
    double startY = 0.0;
    for (int i = 0; i < W * H; ++i) {
        if (!start.ElephInFront(i)) continue;
        ++startElephant;
        startX += i % W;
        startY += i / W;
    }
    ASSERT_GT(startElephant, 3000);
    ASSERT_GT(elephant, 0);
    const double scaleX = static_cast<double>(size.width) / W;
    const double scaleY = static_cast<double>(size.height) / H;
    std::printf(
        "%dx%d: %d pixels unlike the start picture; elephant %d px (start %d scaled %.0f)\n",
        size.width, size.height, differing, elephant, startElephant,
        startElephant * scaleX * scaleY);
    EXPECT_EQ(differing, 0);
    EXPECT_NEAR(elephantX / elephant, (startX / startElephant + 0.5) * scaleX - 0.5, 1.0);
    EXPECT_NEAR(elephantY / elephant, (startY / startElephant + 0.5) * scaleY - 0.5, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReshapedDisplay,
                         ::testing::Values(WindowSize{1024, 700}, WindowSize{800, 600},
                                           WindowSize{1280, 1024}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Where the context offers no texture barrier, the normalisations read copies of their layers
// instead of the layers themselves: on a context that offers one, both ways must agree exactly.
TEST_F(DisplayTest, CopiesInPlaceOfTheBarrierDrawTheSameLayersAndPicture) {
    ASSERT_TRUE(TextureBarrierOffered) << "this test compares against the barrier";
    const Frame& withBarrier = StartFrame();
    TextureBarrierOffered = false;
    const Frame withCopies = DrawFrame(false);
    TextureBarrierOffered = true;
    EXPECT_TRUE(withCopies.houseDepth == withBarrier.houseDepth);
    EXPECT_TRUE(withCopies.houseColor == withBarrier.houseColor);
    EXPECT_TRUE(withCopies.elephDepth == withBarrier.elephDepth);
    EXPECT_TRUE(withCopies.elephColor == withBarrier.elephColor);
    EXPECT_TRUE(withCopies.rgb == withBarrier.rgb);
}

// Pixels of picture a (3 bytes each, width x height) that differ from picture b by more than a
// tenth of the full scale in some channel; with `slack`, only those that so differ from every
// pixel of b within one pixel of them.
int DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                    int width, int height, bool slack) {
    auto close = [&](int i, int j) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(a[3 * i + c] - b[3 * j + c]) > 25) return false;
        }
        return true;
    };
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            bool found = close(i, i);
            const int reach = slack ? 1 : 0;
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    found = close(i, ny * width + nx);
                }
            }
            differing += !found;
        }
    }
    return differing;
}

// The start view as the screenshot tool draws it on `driver` in a child process (through the
// tests' driver wrapper), 3 bytes a pixel, rows from the top. Empty, with the reason added as
// a failure, when the tool fails or its picture cannot be read.
std::vector<unsigned char> ScreenshotOn(const char* driver) {
    char path[] = "/tmp/layercd-start-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    close(fd);
    const std::string command =
        std::string(OnDriver) + " " + driver + " " + ScreenshotTool + " " + path + " > /dev/null";
    const int status = std::system(command.c_str());
    int width = 0;
    int height = 0;
    std::vector<unsigned char> picture;
    const bool read = ReadPngRgb(path, &width, &height, &picture);
    std::remove(path);
    if (status != 0 || !read || width != W || height != H) {
        ADD_FAILURE() << command << ": status " << status << ", picture " << width << "x" << height;
        return {};
    }
    return picture;
}

// The start view of this process's driver against llvmpipe's, drawn by the screenshot tool in a
// child process. Softpipe widens points into quads offset by an eighth of a pixel, so splat
// edges may move by a pixel; a pixel counts as different when no pixel of llvmpipe's picture
// within one pixel of it is within a tenth of its colour.
TEST(StartView, MatchesLlvmpipesUpToSplatEdges) {
    const std::vector<unsigned char> reference = ScreenshotOn("llvmpipe");
    ASSERT_FALSE(reference.empty());

    Collided = false;
    DisplayFrame();
    DisplayFrame();
    const std::vector<unsigned char> own = ReadWindowPixels(GL_BACK, W, H);
    const int strict = DifferingPixels(own, reference, W, H, false);
    const int beyondEdges = DifferingPixels(own, reference, W, H, true);
    std::printf("%s against llvmpipe: %d pixels (%.3f%%) differ, %d (%.4f%%) beyond splat edges\n",
                glGetString(GL_RENDERER), strict, 100.0 * strict / (W * H), beyondEdges,
                100.0 * beyondEdges / (W * H));
    if (RendererDriver() == "llvmpipe")
        EXPECT_EQ(strict, 0) << "the tool draws what the program draws";
    EXPECT_LE(beyondEdges, 0.005 * W * H);
}

// The start views of the three drivers, each from the screenshot tool in a child process:
// between any two, at most 0.5% of the pixels differ by more than a tenth of the full scale in
// a channel from every pixel of the other picture within one pixel of them. (Pixel for pixel,
// softpipe's splat edges, an eighth of a pixel off, alone make about 1% differ.)
TEST(CrossDriver, StartViewsOfEveryTwoDriversAgree) {
    const char* drivers[] = {"llvmpipe", "softpipe", "zink"};
    std::vector<std::vector<unsigned char>> pictures;
    for (const char* driver : drivers) {
        pictures.push_back(ScreenshotOn(driver));
        ASSERT_FALSE(pictures.back().empty()) << driver;
    }
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            const int strict = DifferingPixels(pictures[a], pictures[b], W, H, false);
            const int beyondEdges = DifferingPixels(pictures[a], pictures[b], W, H, true);
            std::printf(
                "start view, %s against %s: %d pixels (%.3f%%) differ, %d (%.4f%%) "
                "beyond splat edges\n",
                drivers[a], drivers[b], strict, 100.0 * strict / (W * H), beyondEdges,
                100.0 * beyondEdges / (W * H));
            EXPECT_LE(beyondEdges, 0.005 * W * H) << drivers[a] << " against " << drivers[b];
        }
    }
}

}  // namespace
