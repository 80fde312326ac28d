#include "app/startup.h"
#include "gl_fixture.h"
#include "render/render_state.h"

// The line shows whatever the collision test did; through the display's camera the table's
// pose around a column still needs the full test's peels, which the fitted camera's exact
// elephant layers settle without.
int main(int argc, char** argv) {
    CollisionCameraFitted = false;
    return RunGLTests(argc, argv, InitScene);
}
