/*
 * Compares elephant and house layers on the GPU and turns the resulting pixels into flags and a
 * contact depth for the CPU. An Issue function applies a pass state, sets the uniforms and draws;
 * the matching Read function later fetches the pixels, waiting for the GPU if need be. The
 * two-layer and peel checks share one decision target and one pixel reader, so each result has to
 * be read before the next check pass overwrites it.
 */
#include "cd/checkers.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/binding.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"

// The two-layer checker adds its red bits and alpha mark to what the house capture left in
// green and blue (which it cleared first); the peel checker clears the target itself.
// clang-format off
//                                    program              target           buffers                 clear  clear depth   depth     depth  mask    blend  own read
//                                                                                                  colour               test      write
static const PassState Checker     = {&CheckerProgram,     TargetCollision, {GL_COLOR_ATTACHMENT7}, false, NoDepthClear, DepthOff, false, "ra",   BlendOff, OwnReadNone};
// All points blend into the same pixel, so the target is cleared first and no depth test may drop
// a point.
static const PassState PenetrationSum = {&PenetrationProgram, TargetPenetration, {GL_COLOR_ATTACHMENT0}, true, NoDepthClear, DepthOff, false, "rgba", BlendSumMax, OwnReadNone};
static const PassState PeelChecker = {&PeelCheckerProgram, TargetCollision, {GL_COLOR_ATTACHMENT7}, true,  NoDepthClear, DepthOff, false, "rgba", BlendOff, OwnReadNone};
// clang-format on

void SetElephantLayerUniforms(int keptFront) {
    // Takes no program argument, so callers apply their pass first.
    SetUniformInt("ElephFront", 3);
    SetUniformInt("ElephBack", 5);
    SetUniformInt("Kept", KeptUnit);
    SetUniformInt("KeptFront", keptFront);
    SetUniformFloat("KeepNear", KeepNear);
    SetUniformFloat("KeepSpan", KeepSpan);
}

int IssueTwoLayerChecks(int keptFront) {
    ApplyPass(Checker);
    SetUniformInt("HouseFront", 2);
    SetUniformInt("HouseBack", 4);
    SetElephantLayerUniforms(keptFront);
    DrawCollisionObject(QuadObject);
    return 1;
}

int IssuePenetration(int keptFront) {
    ApplyPass(PenetrationSum);
    SetElephantLayerUniforms(keptFront);
    DrawCollisionHousePoints();
    return 1;
}

void ReadPenetration(Penetration* penetration) {
    const auto start = std::chrono::steady_clock::now();
    float pixel[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, PenetrationFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ReadBackMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    *penetration = Penetration();
    // The colour channels hold the summed vectors and alpha the largest distance. A pixel of (0,
    // 3, 4, 0.2) has length 5, giving depth 0.2 and normal (0, 0.6, 0.8).
    const float length = std::sqrt(pixel[0] * pixel[0] + pixel[1] * pixel[1] + pixel[2] * pixel[2]);
    // Written as negated comparisons so that NaN also leaves the zero result, and no division by a
    // zero length can follow.
    if (!(pixel[3] > 0.0f) || !(length > 0.0f)) return;
    penetration->depth = pixel[3];
    for (int i = 0; i < 3; ++i) penetration->normal[i] = pixel[i] / length;
}

int IssuePeelChecks() {
    ApplyPass(PeelChecker);
    SetUniformInt("ElephLyrA", 4);
    SetUniformInt("ElephLyrB", 5);
    SetUniformInt("HouseLyr", 6);
    DrawCollisionObject(QuadObject);
    return 1;
}

// What a read-back found over the rectangle: the union of the red bits, whether any green or
// blue was set, and whether every pixel carried the checker's mark.
struct DecisionPixels {
    unsigned bits = 0;
    bool green = false;
    bool blue = false;
    bool allChecked = true;
};

double ReadBackMs = 0.0;

static void ReadDecisionPixels(DecisionPixels* found) {
    const auto start = std::chrono::steady_clock::now();
    int x = 0, y = 0, w = CollisionLayerWidth, h = CollisionLayerHeight;
    if (CollisionScissorOn) {
        x = CollisionScissor[0];
        y = CollisionScissor[1];
        w = CollisionScissor[2];
        h = CollisionScissor[3];
    }
    // Kept between calls: a test reads the same rectangle size again and again.
    static std::vector<uint8_t> texels;
    // Zero-filling means that a read which writes nothing leaves alpha at 0 and fails the mark
    // check.
    texels.assign(4 * static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, DecisionFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ReadBackMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Red, green and blue are ORed, so one pixel is enough to set a bit; alpha is ANDed, so one
    // unmarked pixel is enough to clear it. Reds 1 and 4 give 5, alphas 255 and 0 give 0.
    unsigned bits = 0;
    unsigned green = 0;
    unsigned blue = 0;
    unsigned alpha = 255;
    for (size_t i = 0; i < texels.size(); i += 4) {
        bits |= texels[i];
        green |= texels[i + 1];
        blue |= texels[i + 2];
        alpha &= texels[i + 3];
    }
    found->bits = bits;
    found->green = green != 0;
    found->blue = blue != 0;
    // An empty rectangle would leave alpha at 255, so it is counted as unchecked.
    found->allChecked = alpha == 255 && !texels.empty();
}

// Must pass before any bit is interpreted: the rejectors read a clear bit as separation, which an
// undrawn pixel would also show.
static bool Checked(const DecisionPixels& found, const char* pass, std::string* error) {
    if (found.allChecked) return true;
    *error = std::string("the ") + pass + " pass did not check every pixel of its rectangle";
    return false;
}

bool ReadTwoLayerChecks(TwoLayerChecks* checks, std::string* error) {
    DecisionPixels found;
    ReadDecisionPixels(&found);
    if (!Checked(found, "checker", error)) return false;
    // Checker bits mean contact when set, while rejector bits mark overlap and so are inverted.
    // Bits 50 (2 + 16 + 32) give no contact, no front rejection, a back rejection and both house
    // layers covered.
    checks->frontChecker = (found.bits & 1u) != 0;
    checks->frontRejector = (found.bits & 2u) == 0;
    checks->backChecker = (found.bits & 4u) != 0;
    checks->backRejector = (found.bits & 8u) == 0;
    checks->houseFrontCovers = (found.bits & 16u) != 0;
    checks->houseBackCovers = (found.bits & 32u) != 0;
    // Green marks a ball within the elephant's depth span; blue tells a pass that found none from
    // one that drew nothing.
    checks->frontBack = !found.green;
    checks->frontBackDrew = found.blue;
    return true;
}

bool ReadPeelChecks(PeelChecks* checks, std::string* error) {
    DecisionPixels found;
    ReadDecisionPixels(&found);
    if (!Checked(found, "peel checker", error)) return false;
    // No bit is inverted here: 21 (1 + 4 + 16) means slot 4 touches the house and both cover some
    // pixel.
    checks->touchA = (found.bits & 1u) != 0;
    checks->touchB = (found.bits & 2u) != 0;
    checks->coversA = (found.bits & 4u) != 0;
    checks->coversB = (found.bits & 8u) != 0;
    checks->coversHouse = (found.bits & 16u) != 0;
    return true;
}
