// soak [EVENTS] [SEED] [--no-reference]
// A long random session through the input handlers, each event followed by the frame it asks
// for: key presses (elephant steps and walks, camera moves, R, P) and drags. It checks that
// no event leaves a GL error, that every collision answer agrees with the exact CPU reference
// where the pose's clearance is at least 0.25 from contact, and that resident memory at the
// end is within 2 MB of its value after the first 100 events. Run where shaders/ and models/
// lie, under an X server. Exit status 1 when a check fails. --no-reference leaves the CPU
// reference out, to see the program's own memory without the checker's.
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "app/globals.h"
#include "app/input.h"
#include "app/startup.h"
#include "app/window.h"
#include "cd/dispatch.h"
#include "cd/reference/reference.h"
#include "render/display.h"

static long ResidentKb() {
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The elephant wanders off in a long random walk; bring it back when it leaves the hall.
static bool ElephantInHall() {
    const float x = ElephModelMatrix[12];
    const float y = ElephModelMatrix[13];
    const float z = ElephModelMatrix[14];
    return x > HHBoundsMin[0] - 2 && x < HHBoundsMax[0] + 2 && y > HHBoundsMin[1] - 2 &&
           y < HHBoundsMax[1] + 2 && z > HHBoundsMin[2] - 2 && z < HHBoundsMax[2] + 2;
}

int main(int argc, char** argv) {
    const int events = argc > 1 ? std::atoi(argv[1]) : 5000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    const bool checkAnswers = !(argc > 3 && std::string(argv[3]) == "--no-reference");
    OpenWindow(&argc, argv, "soak");
    InitScene();
    RefScene scene;
    if (checkAnswers && !LoadRefModels("models", scene)) return 1;
    // The reference keeps one tree per animation frame once built: build all of them now, so
    // that the memory check sees the program and not the checker's cache.
    for (int frame = 1; checkAnswers && frame <= RefFrameCount; ++frame)
        ComputeReference(scene, frame, ElephModelMatrix, ViewMatrix, ProjectionMatrix);
    // HandleKey asks glutGetModifiers, which warns on every call from outside a real input
    // callback; the answer (no modifier) is what the soak wants.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
    DisplayFrame();
    while (glGetError() != GL_NO_ERROR) {
    }

    std::mt19937 random(seed);
    const char keys[] = "adexws ";
    int glErrors = 0;
    int compared = 0;
    int disagreements = 0;
    int nearContact = 0;
    long residentAt100 = 0;
    for (int event = 1; event <= events; ++event) {
        const int tests = TestCount;
        const int kind = static_cast<int>(random() % 100);
        if (kind < 60) {
            HandleKey(static_cast<unsigned char>(keys[random() % 7]), 0, 0);
        } else if (kind < 75) {
            // Camera moves as Shift would make them: glutGetModifiers only answers inside
            // a real input callback.
            const float h = StepSize;
            const float moves[6][3] = {{h, 0, 0},  {-h, 0, 0}, {0, h, 0},
                                       {0, -h, 0}, {0, 0, h},  {0, 0, -h}};
            MoveView(moves[random() % 6]);
        } else if (kind < 95) {
            DragTurnsView = random() % 4 == 0;
            LastMouseX = 500;
            HandleMouseDrag(500 + static_cast<int>(random() % 21) - 10, 300);
        } else if (kind < 99) {
            HandleKey('r', 0, 0);
        } else {
            HandleKey('p', 0, 0);
        }
        if (!ElephantInHall()) HandleKey('r', 0, 0);
        DisplayFrame();
        for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
            if (glErrors++ < 10) std::printf("event %d: GL error 0x%x\n", event, error);
        }
        if (checkAnswers && TestCount != tests) {
            const RefAnswer truth =
                ComputeReference(scene, ElephFrame, ElephModelMatrix, ViewMatrix, ProjectionMatrix);
            if (std::fabs(truth.clearance) >= 0.25f) {
                ++compared;
                if (truth.collide != Collided) {
                    if (disagreements++ < 10)
                        std::printf("event %d: GPU %d, reference %d, clearance %g, stage %s\n",
                                    event, Collided, truth.collide, truth.clearance,
                                    CollisionStageName(LastCollisionTest.stage));
                }
            } else {
                ++nearContact;
            }
        }
        if (event == 100) residentAt100 = ResidentKb();
        if (event % 500 == 0) {
            std::printf("%d events, %d answers compared, %d disagreements, %d GL errors\n", event,
                        compared, disagreements, glErrors);
            std::fflush(stdout);
        }
    }
    const long residentEnd = ResidentKb();
    std::printf(
        "events %d, tests %d, compared %d (|clearance| >= 0.25), near contact %d, "
        "disagreements %d, GL errors %d, resident %ld kB after 100 events, %ld kB at "
        "the end (%+ld kB)\n",
        events, TestCount, compared, nearContact, disagreements, glErrors, residentAt100,
        residentEnd, residentEnd - residentAt100);
    const bool ok = disagreements == 0 && glErrors == 0 &&
                    (events < 100 || residentEnd - residentAt100 <= 2048);
    std::printf(ok ? "soak passed\n" : "soak FAILED\n");
    return ok ? 0 : 1;
}
