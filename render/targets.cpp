#include "render/targets.h"

#include <string>
#include <vector>

#include "model/model_state.h"
#include "render/programs.h"
#include "render/render_state.h"

void CreateScreenQuad() {
    static const float corners[12] = {-1.0f, -1.0f, 0.5f, -1.0f, 1.0f,  0.5f,
                                      1.0f,  1.0f,  0.5f, 1.0f,  -1.0f, 0.5f};
    glGenVertexArrays(1, &QuadVao);
    glBindVertexArray(QuadVao);
    glGenBuffers(1, &QuadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, QuadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glVertexAttribPointer(AttribPosition, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(AttribPosition);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    SelectProgram(0);
}

// Nearest filtering: every pass reads exactly the texel of its own pixel.
static void SetLayerSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A float layer of the given size on texture unit `unit`, attached to the bound framebuffer.
static void CreateFloatLayer(GLuint texture, int unit, GLenum attachment, int width = LayerWidth,
                             int height = LayerHeight) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    SetLayerSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
}

// Seven float layers on units 0 to 6 with a depth buffer.
static void CreateLayerSet(int width, int height, GLuint* fbo, GLuint textures[7], GLuint* depth) {
    glGenFramebuffers(1, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    glGenTextures(7, textures);
    for (int k = 0; k < 7; ++k) {
        CreateFloatLayer(textures[k], k, GL_COLOR_ATTACHMENT0 + k, width, height);
    }
    glGenRenderbuffers(1, depth);
    glBindRenderbuffer(GL_RENDERBUFFER, *depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
}

// The mark layers of the collision set, on unit 7. Unsigned normalised channels of 0 or 1
// merge exactly by GL_MAX blending, which every GL and ES 3.0 has (integer layers have no
// blending and ES no logic operation).
static void CreateMarkLayers(int width, int height) {
    glGenFramebuffers(1, &MarkFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, MarkFbo);
    glGenTextures(1, &MarkTexture);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D_ARRAY, MarkTexture);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, width, height, MarkLayerCount, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    for (int i = 0; i < MarkTargets; ++i) {
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, MarkTexture, 0, i);
    }
}

// Two compact layers per animation frame, of the collision layer size.
static void CreateKeptLayers() {
    glGenFramebuffers(1, &KeptFbo);
    glGenTextures(1, &KeptTexture);
    glActiveTexture(GL_TEXTURE0 + KeptUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, KeptTexture);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // 16-bit unsigned integers: ES can draw into them (it has no 16-bit normalised format).
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RG16UI, CollisionLayerWidth, CollisionLayerHeight,
                 2 * 48, 0, GL_RG_INTEGER, GL_UNSIGNED_SHORT, nullptr);
}

// Bits are read back exactly: an 8-bit unsigned layer, which every GL can draw into and read.
static void CreateDecisionTarget() {
    glGenFramebuffers(1, &DecisionFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, DecisionFbo);
    glGenTextures(1, &DecisionTexture);
    glActiveTexture(GL_TEXTURE0 + DecisionUnit);
    glBindTexture(GL_TEXTURE_2D, DecisionTexture);
    SetLayerSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, CollisionLayerWidth, CollisionLayerHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, DecisionTexture, 0);
}

void CreateRenderTargets() {
    if (CollisionCameraFitted) {
        CreateLayerSet(CollisionLayerWidth, CollisionLayerHeight, &CollisionFbo, CollisionTextures,
                       &CollisionDepthBuffer);
        CreateKeptLayers();
    }
    // Created after the collision set, so units 0 to 6 hold the display's layers until a
    // collision pass.
    CreateLayerSet(LayerWidth, LayerHeight, &SceneFbo, SceneTextures, &SceneDepthBuffer);
    if (!CollisionCameraFitted) {
        CollisionFbo = SceneFbo;
        for (int k = 0; k < 7; ++k) CollisionTextures[k] = SceneTextures[k];
        CollisionDepthBuffer = SceneDepthBuffer;
    }
    CreateMarkLayers(CollisionLayerWidth, CollisionLayerHeight);
    glGenFramebuffers(1, &PenetrationFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, PenetrationFbo);
    glGenTextures(1, &PenetrationTexture);
    CreateFloatLayer(PenetrationTexture, DecisionUnit, GL_COLOR_ATTACHMENT0, 1, 1);

    glGenFramebuffers(1, &HouseFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, HouseFbo);
    glGenTextures(2, HouseTextures);
    for (int i = 0; i < 2; ++i) {
        CreateFloatLayer(HouseTextures[i], HouseUnit + i, GL_COLOR_ATTACHMENT0 + i);
    }
    HouseLayersKept = false;

    glGenFramebuffers(1, &CopyFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, CopyFbo);
    glGenTextures(2, CopyTextures);
    for (int i = 0; i < 2; ++i) {
        CreateFloatLayer(CopyTextures[i], CopyUnit + i, GL_COLOR_ATTACHMENT0 + i);
    }
    CreateDecisionTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

static bool Complete(GLuint fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::vector<std::string> IncompleteRenderTargets() {
    std::vector<std::string> incomplete;
    const struct {
        const char* name;
        GLuint fbo;
    } targets[] = {{"SceneFbo", SceneFbo}, {"CollisionFbo", CollisionFbo},
                   {"MarkFbo", MarkFbo},   {"HouseFbo", HouseFbo},
                   {"CopyFbo", CopyFbo},   {"DecisionFbo", DecisionFbo},
                   {"PenetrationFbo", PenetrationFbo}};
    for (const auto& target : targets) {
        if (!Complete(target.fbo)) incomplete.push_back(target.name);
    }
    if (KeptFbo != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, KeptFbo);
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, KeptTexture, 0, 0);
        if (!Complete(KeptFbo)) incomplete.push_back("KeptFbo");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return incomplete;
}

// Two triangles of a fan: every pixel of the target once, in every profile (quads exist only
// in a full context).
void DrawScreenQuad() {
    glBindVertexArray(QuadVao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}
