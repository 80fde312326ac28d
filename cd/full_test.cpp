/*
 * Decides by depth peeling whether the elephant and the house touch. FullTest keeps two
 * consecutive elephant layers in slots 4 and 5, walks the house layer by layer through slot 6 and
 * runs the checker on each pairing. Each peel is six GL passes that hand results on through slots
 * 0 to 3 and the mark buffer, so their order is fixed. The passes also share GL state: several
 * rely on masks, tests or clears left by the one before.
 */
#include "cd/full_test.h"

#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/render_state.h"
#include "cd/capture.h"
#include "cd/checkers.h"
#include "cd/timer.h"
#include "render/programs.h"

// Reset when FullTest starts. Only the counted wrappers below add to it, so direct calls of
// PeelLayer or PeelHHLayer leave the counts alone.
FullTestRecord LastFullTest;

// Draw buffers of the accumulation pass of a peel.
static const GLenum AccumDrawBuffers[2] = {GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};

// CountSamples takes a draw function without arguments, so the object travels through this
// variable, which must be set before the call.
static int CountedDrawObj = HHObject;
static void DrawCountedModel() {
    DrawModelPoints(CountedDrawObj);
}

// The six passes of one peel. houseOnly is PeelHHLayer: Vis2FullProgram, no object numbers.
static void PeelPasses(int obj, int layer, bool& done, int lyrA, int lyrB, bool houseOnly) {
    if (!houseOnly) {
        for (GLuint program :
             {VisFullProgram, LyrFullProgram, BackFullProgram, BlenderFullProgram}) {
            SelectProgram(program);
            SetUniformInt("obj", obj);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo);
    glViewport(0, 0, WindowWidth, WindowHeight);

    // Pass 1: the layer's near side, counted; no fragment means no further layer.
    SelectProgram(houseOnly ? Vis2FullProgram : VisFullProgram);
    if (!houseOnly) SetUniformInt("Obj", obj);
    SetUniformInt("UseTexture", layer == 0 ? 0 : 1);
    if (houseOnly) {
        SetUniformInt("PrevLyr", 6);
    } else if (obj == HHObject) {
        SetUniformInt("Obj1LyrA", lyrA);
        SetUniformInt("Obj1LyrB", lyrB);
        SetUniformInt("PrevLyr", 6);
    } else if (layer > 0) {
        // The previous layer lies in the slot of opposite parity: layer 3 reads slot 4, where
        // layer 2 was written.
        SetUniformInt("PrevLyr", layer % 2 == 0 ? 5 : 4);
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // glClear obeys the colour and depth masks, so both are opened before clearing and narrowed
    // afterwards. Blue and alpha then stay zero until pass 4 fills them.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    BindModel(obj);
    StartTimer();
    CountedDrawObj = obj;
    const GLuint samples = CountSamples(DrawCountedModel);
    if (SyncTiming) glFinish();
    const double t1 = ElapsedMs();
    // Leaving here keeps slots 4 to 6 as they were. After an empty second elephant peel, slot 4
    // still holds the first layer for the house-only walk.
    if (samples == 0) {
        done = true;
        return;
    }

    // Pass 2: one bit per depth step behind the near side, OR-merged per pixel.
    glBindFramebuffer(GL_FRAMEBUFFER, CountFbo);
    glViewport(0, 0, WindowWidth, WindowHeight);
    SelectProgram(LyrFullProgram);
    SetUniformInt("FrontLyr", 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColorIuiEXT(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // OR keeps the marks of all fragments in a pixel whatever their order: marks 1 and 4 give 5,
    // and a repeated 4 changes nothing. The depth test is off so that no fragment is dropped.
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_OR);
    glBindFragDataLocation(LyrFullProgram, 0, "out_color");
    BindModel(obj);
    const double t2 = TimedModelDraw(obj);
    // While the logic op is enabled GL performs no blending, which pass 5 depends on.
    glDisable(GL_COLOR_LOGIC_OP);

    // Pass 3: the marks become the layer's thickness.
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo);
    glViewport(0, 0, WindowWidth, WindowHeight);
    SelectProgram(CtrFullProgram);
    SetUniformInt("LayersMap", 7);
    glDrawBuffer(GL_COLOR_ATTACHMENT1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    const double t3 = TimedScreenQuad();

    // Pass 4: the farthest fragment within the thickness is the layer's far side.
    SelectProgram(BackFullProgram);
    SetUniformInt("FrontLyr", 0);
    SetUniformInt("Counts", 1);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glDepthMask(GL_TRUE);
    // Clearing to 0 with GL_GEQUAL makes the farthest fragment win: of depths 0.3 and 0.5, 0.5
    // remains in either drawing order.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Slot 0 is not cleared here, and red and green are masked, because they hold the near side
    // from pass 1.
    glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    glDisable(GL_BLEND);
    BindModel(obj);
    const double t4 = TimedModelDraw(obj);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);

    // Pass 5: sums over the layer's fragments into slots 2 and 3.
    SelectProgram(BlenderFullProgram);
    SetUniformInt("FrontLyr", 0);
    glDrawBuffers(2, AccumDrawBuffers);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Both factors are one, so each fragment is added in full; with the depth test off, hidden
    // fragments count too.
    glBlendFunc(GL_ONE, GL_ONE);
    BindModel(obj);
    const double t5 = TimedModelDraw(obj);

    // Pass 6: the finished layer in its slot.
    SelectProgram(NormalizerFullProgram);
    SetUniformInt("Accm1", 2);
    SetUniformInt("Accm2", 3);
    if (obj == HHObject) {
        glDrawBuffer(GL_COLOR_ATTACHMENT6);
    } else {
        glDrawBuffer(layer % 2 == 0 ? GL_COLOR_ATTACHMENT4 : GL_COLOR_ATTACHMENT5);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    const double t6 = TimedScreenQuad();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);

    // Without SyncTiming there is no glFinish after the counted draw, so the times are logged only
    // when it is set.
    if (LogEnabled && SyncTiming) {
        if (houseOnly) {
            TimeLog << "full Obj=1";
        } else {
            TimeLog << "full Obj=" << obj;
        }
        TimeLog << ": " << t1 << " " << t2 << " " << t3 << " " << t4 << " " << t5 << " " << t6
                << " "
                << "sum=" << t1 + t2 + t3 + t4 + t5 + t6 << "\n";
    }
}

// done is only ever set to true, never cleared, so the caller starts it at false.
void PeelLayer(int obj, int layer, bool& done, int lyrA, int lyrB) {
    PeelPasses(obj, layer, done, lyrA, lyrB, false);
}

void PeelHHLayer(int layer, bool& done) {
    PeelPasses(HHObject, layer, done, 0, 0, true);
}

// Counted peels, so that no walk can run away.
static bool ElephPeel(int layer, bool& done) {
    if (LastFullTest.elephPeels >= MaxPeelsPerModel) return false;
    ++LastFullTest.elephPeels;
    PeelLayer(ElephObject, layer, done, 0, 0);
    return true;
}

static bool HousePeel(int layer, bool& done, int lyrA, int lyrB, bool houseOnly) {
    // The count runs over the whole test, not one walk: a house of 3 layers costs 4 peels per
    // walk, the last one empty.
    if (LastFullTest.hhPeels >= MaxPeelsPerModel) return false;
    ++LastFullTest.hhPeels;
    if (houseOnly) {
        PeelHHLayer(layer, done);
    } else {
        PeelLayer(HHObject, layer, done, lyrA, lyrB);
    }
    return true;
}

// Reaching the cap leaves contact possible, so the answer is true and the record tells it from a
// contact that was seen.
static bool CappedAnswer() {
    LastFullTest.capped = true;
    return true;
}

bool FullTest() {
    LastFullTest = FullTestRecord();
    bool collided = false;
    bool elephDone = false;
    ElephPeel(0, elephDone);
    ElephPeel(1, elephDone);
    int k = 2;

    if (elephDone) {
        bool hhDone = false;
        for (int i = 0; !collided; ++i) {
            if (!HousePeel(i, hhDone, 0, 0, true)) return CappedAnswer();
            if (hhDone) break;
            if (RunChecker(4, 6)) collided = true;
        }
        return collided;
    }

    for (;;) {
        bool hhDone = false;
        // lyrA is the older layer. At k = 2 slots 4 and 5 hold layers 0 and 1; at k = 3 slot 4 has
        // been overwritten by layer 2, so the older one is in slot 5.
        const int lyrA = k % 2 == 0 ? 4 : 5;
        const int lyrB = k % 2 == 0 ? 5 : 4;
        for (int i = 0;; ++i) {
            if (collided) return true;
            if (!HousePeel(i, hhDone, lyrA, lyrB, false)) return CappedAnswer();
            if (hhDone) break;
            if (RunChecker(4, 6) || RunChecker(5, 6)) collided = true;
        }
        // Layer k replaces layer k - 2, which has by now been compared with the whole house. If
        // layer k is empty, no pair is left to compare.
        if (!ElephPeel(k, elephDone)) return CappedAnswer();
        if (elephDone) return false;
        ++k;
    }
}
