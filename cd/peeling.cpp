#include "cd/peeling.h"

#include "cd/cd_state.h"
#include "cd/checkers.h"
#include "cd/timer.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"


FullTestRecord LastFullTest;

// The passes of one peel. Visibility keeps the nearest fragment behind the previous layer
// (red, green: its near side); marks set one bit per depth step behind that side in the mark
// layers, MarkTargets layers per pass; thickness counts them; back keeps the farthest fragment
// within the thickness (blue, alpha of slot 0: the far side); accumulate sums the layer's splats;
// normalize writes the finished layer into the model's slot (the row's draw buffer is replaced by
// the slot).
// clang-format off
//                                         program                 target                buffers           clear  clear depth   depth          depth  mask    blend  own read
//                                                                                                         colour               test           write
static const PassState PeelVis          = {&VisFullProgram,        TargetCollision,      {ColorAttachment(0)},         true,  1.0f,         DepthNearest,  true,  "rg",   BlendOff, OwnReadNone};
static const PassState PeelVisHouseOnly = {&Vis2FullProgram,       TargetCollision,      {ColorAttachment(0)},         true,  1.0f,         DepthNearest,  true,  "rg",   BlendOff, OwnReadNone};
static const PassState PeelMarks        = {&LyrFullProgram,        TargetMarks,          {},               true,  NoDepthClear, DepthOff,      false, "rgba", BlendMax, OwnReadNone};
static const PassState PeelThickness    = {&CtrFullProgram,        TargetCollision,      {ColorAttachment(1)},         true,  NoDepthClear, DepthOff,      false, "r",    BlendOff, OwnReadNone};
static const PassState PeelBack         = {&BackFullProgram,       TargetCollision,      {ColorAttachment(0)},         false, 0.0f,         DepthFarthest, true,  "ba",   BlendOff, OwnReadShared};
static const PassState PeelAccumulate   = {&BlenderFullProgram,    TargetCollision,      {ColorAttachment(2), ColorAttachment(3)}, true,  NoDepthClear, DepthOff,      false, "rgb",  BlendAdd, OwnReadNone};
static const PassState PeelNormalize    = {&NormalizerFullProgram, TargetCollision,      {ColorAttachment(6)},         true,  NoDepthClear, DepthOff,      true,  "rgba", BlendOff, OwnReadNone};
static const PassState PeelFaces        = {&MeshFullProgram,       TargetCollision,      {ColorAttachment(4)},         true,  1.0f,         DepthNearest,  true,  "rgba", BlendOff, OwnReadNone};
// clang-format on

// Slot of the finished layer: the house has one, the elephant alternates two so that the
// previous layer stays readable while the next is made.
static GLenum PeelSlot(int obj, int layer) {
    if (obj == HHObject) return ColorAttachment(6);
    return layer % 2 == 0 ? ColorAttachment(4) : ColorAttachment(5);
}

// The passes of one peel of obj; the visibility program's uniforms are set by the caller.
// Whether the peel found a layer is read later, from its finished slot (PeelChecks).
static void PeelPasses(const PassState& visibility, int obj, int layer) {
    ApplyPass(visibility);
    const double t1 = TimedDraw(obj);

    double t2 = 0.0;
    const int markGroups = MarkLayerCount / MarkTargets;
    for (int group = 0; group < markGroups; ++group) {
        ApplyPass(WithMarkGroup(PeelMarks, group));
        SetUniformInt("FrontLyr", 0);
        SetUniformInt("MarkFirstBit", 4 * MarkTargets * group);
        t2 += TimedDraw(obj);
    }

    ApplyPass(PeelThickness);
    SetUniformInt("MarkLayers", 7);
    const double t3 = TimedDraw(QuadObject);

    // Every splat of the layer reads the near side in red and green of slot 0 while others
    // write its far side into blue and alpha: the pass reads a copy of the slot.
    ApplyPass(PeelBack);
    SetUniformInt("FrontLyr", LayerUnit(PeelBack, 0));
    SetUniformInt("Counts", 1);
    const double t4 = TimedDraw(obj);

    ApplyPass(PeelAccumulate);
    SetUniformInt("FrontLyr", 0);
    const double t5 = TimedDraw(obj);

    ApplyPass(WithDrawBuffer(PeelNormalize, PeelSlot(obj, layer)));
    SetUniformInt("Accm1", 2);
    SetUniformInt("Accm2", 3);
    const double t6 = TimedDraw(QuadObject);
    LastFullTest.passes += 5 + markGroups;

    if (LogEnabled && SyncTiming) {
        TimeLog << "full Obj=" << obj << ": " << t1 << " " << t2 << " " << t3 << " " << t4 << " "
                << t5 << " " << t6 << " "
                << "sum=" << t1 + t2 + t3 + t4 + t5 + t6 << "\n";
    }
}

// Under the fitted camera the elephant's capture layers come from its faces, and so do its
// peels: a splat sheet reaches past the outline and behind the surface by up to a ball's
// radius, and together with the house balls, which reach sideways as far as the tolerance,
// it met house points up to three times the tolerance away. One pass makes the layer.
static void PeelFaceLayer(int layer) {
    ApplyPass(WithDrawBuffer(PeelFaces, PeelSlot(ElephObject, layer)));
    SetUniformInt("UseTexture", layer == 0 ? 0 : 1);
    SetUniformInt("PrevLyr", layer % 2 == 0 ? 5 : 4);
    StartTimer();
    BindCollisionModel(ElephObject);
    glDrawElements(GL_TRIANGLES, 3 * ElephFaceCount, GL_UNSIGNED_INT, nullptr);
    if (SyncTiming) glFinish();
    const double t = ElapsedMs();
    LastFullTest.passes += 1;
    if (LogEnabled && SyncTiming) {
        // The line keeps its six pass times; the faces need no further pass.
        TimeLog << "full Obj=" << ElephObject << ": " << t << " 0 0 0 0 0 sum=" << t << "\n";
    }
}

void PeelLayer(int obj, int layer, int lyrA, int lyrB) {
    if (obj == ElephObject && CollisionCameraFitted) {
        PeelFaceLayer(layer);
        return;
    }
    for (GLuint program : {VisFullProgram, LyrFullProgram, BackFullProgram, BlenderFullProgram}) {
        SelectProgram(program);
        SetUniformInt("obj", obj);
    }
    SelectProgram(VisFullProgram);
    SetUniformInt("Obj", obj);
    SetUniformInt("UseTexture", layer == 0 ? 0 : 1);
    if (obj == HHObject) {
        SetUniformInt("Obj1LyrA", lyrA);
        SetUniformInt("Obj1LyrB", lyrB);
        SetUniformInt("PrevLyr", 6);
    } else if (layer > 0) {
        SetUniformInt("PrevLyr", layer % 2 == 0 ? 5 : 4);
    }
    PeelPasses(PeelVis, obj, layer);
}

// No object numbers are set: the later programs keep the "obj" set last.
void PeelHHLayer(int layer) {
    SelectProgram(Vis2FullProgram);
    SetUniformInt("UseTexture", layer == 0 ? 0 : 1);
    SetUniformInt("PrevLyr", 6);
    PeelPasses(PeelVisHouseOnly, HHObject, layer);
}

// The checks of what the peels so far left in slots 4 to 6: the full test's one wait per step.
static bool Check(PeelChecks* checks) {
    LastFullTest.passes += IssuePeelChecks();
    ++LastFullTest.waits;
    if (ReadPeelChecks(checks, &LastFullTest.errorText)) return true;
    LastFullTest.error = true;
    return false;
}

// Counted peels, so that no walk can run away.
static bool ElephPeel(int layer) {
    if (LastFullTest.elephPeels >= MaxPeelsPerModel) return false;
    ++LastFullTest.elephPeels;
    PeelLayer(ElephObject, layer, 0, 0);
    return true;
}

static bool HousePeel(int layer, int lyrA, int lyrB, bool houseOnly) {
    if (LastFullTest.hhPeels >= MaxPeelsPerModel) return false;
    ++LastFullTest.hhPeels;
    if (houseOnly) {
        PeelHHLayer(layer);
    } else {
        PeelLayer(HHObject, layer, lyrA, lyrB);
    }
    return true;
}

static bool CappedAnswer() {
    LastFullTest.capped = true;
    return true;
}

// An elephant peel that finds no layer leaves its slot empty, a house peel likewise slot 6: a
// check after each peel (one read-back) tells whether the model went on, and whether the pair
// touched.
bool FullTest() {
    LastFullTest = FullTestRecord();
    PeelChecks checks;
    ElephPeel(0);
    ElephPeel(1);
    if (!Check(&checks)) return false;
    if (!checks.coversA || !checks.coversB) {
        // One elephant layer (or none): the house alone, against slot 4.
        for (int i = 0;; ++i) {
            if (!HousePeel(i, 0, 0, true)) return CappedAnswer();
            if (!Check(&checks)) return false;
            if (!checks.coversHouse) return false;
            if (checks.touchA) return true;
        }
    }

    for (int k = 2;; ++k) {
        const int lyrA = k % 2 == 0 ? 4 : 5;
        const int lyrB = k % 2 == 0 ? 5 : 4;
        for (int i = 0;; ++i) {
            if (!HousePeel(i, lyrA, lyrB, false)) return CappedAnswer();
            if (!Check(&checks)) return false;
            if (!checks.coversHouse) break;
            if (checks.touchA || checks.touchB) return true;
        }
        if (!ElephPeel(k)) return CappedAnswer();
        // Nothing of the elephant left behind its last layer: nothing left to touch.
        if (!Check(&checks)) return false;
        if (!(k % 2 == 0 ? checks.coversA : checks.coversB)) return false;
    }
}
