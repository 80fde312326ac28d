#include "app/startup.h"
#include "gl_fixture.h"
#include "render/render_state.h"

// The line shows whatever the collision test did; through the display's camera the table's
// pose around a column still needs the full test's peels, which the fitted camera's exact
// elephant layers settle without.
// The line is drawn with bitmaps of the fixed pipeline, which only a compatibility context has.
int main(int argc, char** argv) {
    CollisionCameraFitted = false;
    RequestCompatibilityContext();
    return RunGLTests(argc, argv, InitScene);
}
