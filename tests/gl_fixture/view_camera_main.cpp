#include <cstring>

#include "app/startup.h"
#include "gl_fixture.h"
#include "render/render_state.h"

// The main of the GL suites that run under either collision camera (the collision and inset
// tests): "--view-camera" runs them with the collision passes looking through the display's
// camera, whatever the build's default.
int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--view-camera") == 0) {
            CollisionCameraFitted = false;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argv[kept] = nullptr;
    return RunGLTests(kept, argv, InitScene);
}
