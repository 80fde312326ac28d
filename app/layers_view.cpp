#include "app/layers_view.h"

#include <string>

#include "app/status_line.h"
#include "cd/kept_layers.h"
#include "render/layers_inset.h"
#include "render/render_state.h"

bool LayersInsetOn = false;

// The last test's layers, written by NoteInsetTest and NoteInsetReset only. Tested is false
// until a test of the current pose ran: the inset then shows the current frame's elephant.
static InsetLayers Shown;
static bool Tested = false;

void NoteInsetTest(const CollisionTestRecord& record, int frame) {
    Tested = true;
    Shown = InsetLayers();
    Shown.keptFront = record.keptFront;
    const bool housePassesRan = record.layerRect[2] > 0 && record.layerRect[3] > 0;
    std::string caption = "layers of frame " + std::to_string(frame) + ": ";
    if (record.error) {
        caption += "test failed, elephant only";
    } else if (record.stage == StageNothingNear) {
        caption += "nothing near, elephant only";
    } else {
        Shown.house = housePassesRan;
        Shown.fullTest = record.fullTestRan;
        for (int i = 0; i < 4; ++i) Shown.rect[i] = record.layerRect[i];
        caption += std::string(record.answer ? "contact" : "free") + " by " +
                   CollisionStageName(record.stage);
        if (record.fullTestRan) caption += ", last peel's marks";
    }
    Shown.caption = caption;
}

void NoteInsetReset() {
    Tested = false;
    Shown = InsetLayers();
}

void DrawLayersOverlay() {
    if (!LayersInsetOn) return;
    if (!Tested) {
        // The frame's layers are kept while idle: shown as soon as they are.
        Shown.keptFront = KeptFrontLayer(ElephFrame);
        Shown.caption = "layers of frame " + std::to_string(ElephFrame) + ": no test yet";
    }
    DrawLayersInset(Shown);
}

void DrawProgramOverlay() {
    DrawLayersOverlay();
    DrawStatusOverlay();
}
