#include <cstring>

#include "app/startup.h"
#include "gl_fixture.h"
#include "render/render_state.h"

// The line shows whatever the collision test did; through the display's camera the table's
// pose around a column still needs the full test's peels, which the fitted camera's exact
// elephant layers settle without. The tests run in an OpenGL 3.3 core context; "--compat"
// runs them in a compatibility context, whose fixed pipeline draws bitmaps to compare with.
bool CompatRun = false;

int main(int argc, char** argv) {
    CollisionCameraFitted = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compat") == 0) {
            RequestCompatibilityContext();
            CompatRun = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    return RunGLTests(kept, argv, InitScene);
}
