#include "render/layers_inset.h"

#include <algorithm>

#include "render/font_9x15.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/targets.h"
#include "render/text.h"

GLuint InsetProgram = 0;

// The inset's copy of the house's capture sums, for a test that went on to the full test,
// whose passes draw over slots 2 and 4; and the framebuffers the copy is blitted through.
// Made by the first SaveTestHouseLayers at the collision layer size, written only here.
static GLuint SavedHouse[2] = {0, 0};
static GLuint SavedFbo = 0;
static GLuint SourceFbo = 0;
static int SavedWidth = 0;
static int SavedHeight = 0;

// A unit that no pass binds: the copy is made and bound there, so making it leaves every
// pass's unit as it was.
constexpr int SavedHouseUnit = 15;

constexpr int InsetMargin = 8;  // from the window's corner
constexpr int InsetPad = 4;     // black around and between the panels
constexpr int CaptionBand = FontCellHeight + 4;

static void PanelSize(int* width, int* height) {
    const int layerWidth = std::max(CollisionLayerWidth, 1);
    const int layerHeight = std::max(CollisionLayerHeight, 1);
    // Two panels take at most 60% of the window's width and 40% of its height.
    *width = std::max(
        1, std::min(WindowWidth * 3 / 10, WindowHeight * 2 / 5 * layerWidth / layerHeight));
    *height = std::max(1, *width * layerHeight / layerWidth);
}

InsetGeometry LayersInsetGeometry() {
    InsetGeometry g{};
    PanelSize(&g.panel[0], &g.panel[1]);
    g.rect[0] = InsetMargin;
    g.rect[1] = InsetMargin;
    g.rect[2] = 2 * g.panel[0] + 3 * InsetPad;
    g.rect[3] = g.panel[1] + 2 * InsetPad + CaptionBand;
    g.origin[0] = g.rect[0] + InsetPad;
    g.origin[1] = g.rect[1] + InsetPad;
    g.backX = g.origin[0] + g.panel[0] + InsetPad;
    return g;
}

static void CreateSavedHouse() {
    if (SavedFbo == 0) {
        glGenFramebuffers(1, &SavedFbo);
        glGenFramebuffers(1, &SourceFbo);
        glGenTextures(2, SavedHouse);
    }
    glActiveTexture(GL_TEXTURE0 + SavedHouseUnit);
    for (GLuint texture : SavedHouse) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, CollisionLayerWidth, CollisionLayerHeight, 0,
                     GL_RGBA, GL_FLOAT, nullptr);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, SavedFbo);
    for (int i = 0; i < 2; ++i) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D,
                               SavedHouse[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SavedWidth = CollisionLayerWidth;
    SavedHeight = CollisionLayerHeight;
}

void SaveTestHouseLayers(const int rect[4]) {
    if (SavedWidth != CollisionLayerWidth || SavedHeight != CollisionLayerHeight) {
        CreateSavedHouse();
    }
    if (rect[2] <= 0 || rect[3] <= 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, SourceFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, SavedFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const int x0 = rect[0], y0 = rect[1], x1 = rect[0] + rect[2], y1 = rect[1] + rect[3];
    for (int i = 0; i < 2; ++i) {
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               CollisionTextures[2 + 2 * i], 0);
        // ES takes draw buffer i only as attachment i or none.
        const GLenum draw[2] = {i == 0 ? GLenum(GL_COLOR_ATTACHMENT0) : GLenum(GL_NONE),
                                i == 1 ? GLenum(GL_COLOR_ATTACHMENT1) : GLenum(GL_NONE)};
        glDrawBuffers(2, draw);
        glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Units 0 to 2 get the inset's layers for its draw: every pass binds its own layers there
// (ApplyPass), so no later draw reads what the inset left.
static void BindInsetUnits(GLuint houseFront, GLuint houseBack) {
    const GLuint textures[3] = {houseFront, houseBack, DecisionTexture};
    for (int k = 0; k < 3; ++k) {
        glActiveTexture(GL_TEXTURE0 + k);
        glBindTexture(GL_TEXTURE_2D, textures[k]);
    }
    glActiveTexture(GL_TEXTURE0 + KeptUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, KeptTexture);
    glActiveTexture(GL_TEXTURE0);
}

void DrawLayersInset(const InsetLayers& layers) {
    if (InsetProgram == 0) return;
    const InsetGeometry g = LayersInsetGeometry();
    const int* rect = g.rect;
    // With the view camera the collision layers are SceneFbo's, which the frame has just
    // drawn the picture into: nothing of the test is left to show.
    const bool fitted = CollisionCameraFitted && CollisionFbo != SceneFbo;
    const bool elephant = fitted && layers.keptFront >= 0 && KeptTexture != 0;
    const bool house = fitted && layers.house && (!layers.fullTest || SavedFbo != 0);

    SelectProgram(InsetProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(rect[0], rect[1], rect[2], rect[3]);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool saved = layers.fullTest && SavedFbo != 0;
    BindInsetUnits(saved ? SavedHouse[0] : CollisionTextures[2],
                   saved ? SavedHouse[1] : CollisionTextures[4]);
    // Every sampler on a unit of its own type: two types on one unit fail the draw.
    SetUniformInt("HouseFront", 0);
    SetUniformInt("HouseBack", 1);
    SetUniformInt("Decision", 2);
    SetUniformInt("ElephFront", 3);
    SetUniformInt("ElephBack", 5);
    SetUniformInt("Kept", KeptUnit);
    SetUniformInt("KeptFront", elephant ? layers.keptFront : -1);
    SetUniformFloat("KeepNear", KeepNear);
    SetUniformFloat("KeepSpan", KeepSpan > 0.0f ? KeepSpan : 1.0f);
    glUniform2i(UniformLocation("InsetOrigin"), g.origin[0], g.origin[1]);
    glUniform2i(UniformLocation("PanelSize"), g.panel[0], g.panel[1]);
    SetUniformInt("PanelGap", g.backX - g.origin[0] - g.panel[0]);
    glUniform2i(UniformLocation("LayerSize"), std::max(CollisionLayerWidth, 1),
                std::max(CollisionLayerHeight, 1));
    SetUniformInt("ShowElephant", elephant ? 1 : 0);
    SetUniformInt("ShowHouse", house ? 1 : 0);
    SetUniformInt("PeelMarks", layers.fullTest ? 1 : 0);
    glUniform4i(UniformLocation("Rect"), layers.rect[0], layers.rect[1], layers.rect[2],
                layers.rect[3]);
    DrawScreenQuad();
    glBindVertexArray(0);
    glViewport(0, 0, WindowWidth, WindowHeight);

    static const float white[3] = {1.0f, 1.0f, 1.0f};
    const std::string caption =
        fitted ? layers.caption : std::string("layers: the view camera keeps none to show");
    const int baseline = rect[1] + rect[3] - InsetPad - FontCellHeight + FontDescent;
    DrawWindowText(caption, rect[0] + InsetPad, baseline, white);
    SelectProgram(0);
}
