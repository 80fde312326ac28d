// soak [EVENTS] [SEED] [--no-reference]
// A long random session through the input handlers, each event followed by the frame it asks
// for: key presses (elephant steps and walks, camera moves, R, P) and drags. It checks that
// no event leaves a GL error, that every collision answer agrees with the exact CPU reference
// of the question the program answers (anywhere under the fitted collision camera, in the
// display's view under the view camera) where the pose's clearance is at least 0.25 from
// contact, and (for a session of 1,000 events or more) that resident memory at the end is
// within 2 MB of its value after the first 100 events: a shorter one still compiles the
// driver's variants of its passes, which grow memory by about as much, once. Run where shaders/ and models/
// lie, under an X server. Exit status 1 when a check fails. The reference runs in a child
// process of its own, so that the memory check measures the program and not the reference;
// --no-reference leaves it out.
#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "app/app_state.h"
#include "app/input.h"
#include "app/startup.h"
#include "app/status_line.h"
#include "app/window.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "model/model_state.h"
#include "reference/reference.h"
#include "render/display.h"
#include "render/render_state.h"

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

// One pose for the reference process, and its answer.
struct PoseRequest {
    int anywhere;  // the collision camera is the fitted one: the view plays no part
    int frame;
    float model[16];
    float view[16];
    float projection[16];
};
struct PoseAnswer {
    int collide;
    float clearance;
};

static bool ReadFully(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, p, size);
        if (got <= 0) return false;
        p += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

static bool WriteFully(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = write(fd, p, size);
        if (put <= 0) return false;
        p += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// The reference process: loads the models as the reference reads them and answers poses until the
// program closes its end of the pipe.
static void ServeReference(int requests, int answers) {
    RefScene scene;
    if (!LoadRefModels("models", scene)) _exit(1);
    PoseRequest pose;
    while (ReadFully(requests, &pose, sizeof(pose))) {
        const RefAnswer truth =
            pose.anywhere
                ? ComputeReferenceAnywhere(scene, pose.frame, pose.model)
                : ComputeReference(scene, pose.frame, pose.model, pose.view, pose.projection);
        const PoseAnswer answer = {truth.collide ? 1 : 0, truth.clearance};
        if (!WriteFully(answers, &answer, sizeof(answer))) break;
    }
    _exit(0);
}

static int Usage() {
    std::fprintf(stderr, "usage: soak [EVENTS] [SEED] [--no-reference]\n");
    return 2;
}

// The whole of text as a decimal number in [low, high].
static bool ParseNumber(const char* text, long long low, long long high, long long* out) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < low || value > high) return false;
    *out = value;
    return true;
}

int main(int argc, char** argv) {
    long long eventsArg = 5000;
    long long seedArg = 1;
    if (argc > 4 || (argc > 1 && !ParseNumber(argv[1], 1, 100000000, &eventsArg)) ||
        (argc > 2 && !ParseNumber(argv[2], 0, 0xFFFFFFFFLL, &seedArg)) ||
        (argc > 3 && std::string(argv[3]) != "--no-reference")) {
        return Usage();
    }
    const int events = static_cast<int>(eventsArg);
    const unsigned seed = static_cast<unsigned>(seedArg);
    const bool checkAnswers = argc <= 3;
    // Fork before any window or GL context exists: the reference needs neither.
    int toReference[2] = {-1, -1};
    int fromReference[2] = {-1, -1};
    pid_t reference = -1;
    if (checkAnswers) {
        if (pipe(toReference) != 0 || pipe(fromReference) != 0) return 1;
        reference = fork();
        if (reference < 0) return 1;
        if (reference == 0) {
            close(toReference[1]);
            close(fromReference[0]);
            ServeReference(toReference[0], fromReference[1]);
        }
        close(toReference[0]);
        close(fromReference[1]);
    }
    OpenWindow(&argc, argv, "soak");
    InitScene();
    // HandleKey asks glutGetModifiers, which warns on every call from outside a real input
    // callback; the answer (no modifier) is what the soak wants.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
    DrawProgramFrame();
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
        DrawProgramFrame();
        for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
            if (glErrors++ < 10) std::printf("event %d: GL error 0x%x\n", event, error);
        }
        if (checkAnswers && TestCount != tests) {
            PoseRequest pose;
            pose.anywhere = CollisionCameraFitted ? 1 : 0;
            pose.frame = ElephFrame;
            std::memcpy(pose.model, ElephModelMatrix, sizeof(pose.model));
            std::memcpy(pose.view, ViewMatrix, sizeof(pose.view));
            std::memcpy(pose.projection, ProjectionMatrix, sizeof(pose.projection));
            PoseAnswer truth;
            if (!WriteFully(toReference[1], &pose, sizeof(pose)) ||
                !ReadFully(fromReference[0], &truth, sizeof(truth))) {
                std::printf("the reference process ended\n");
                return 1;
            }
            if (std::fabs(truth.clearance) >= 0.25f) {
                ++compared;
                if ((truth.collide != 0) != Collided) {
                    if (disagreements++ < 10)
                        std::printf("event %d: GPU %d, reference %d, clearance %g, stage %s\n",
                                    event, Collided, truth.collide, truth.clearance,
                                    CurrentStatus().stage);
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
    if (reference > 0) {
        close(toReference[1]);
        waitpid(reference, nullptr, 0);
    }
    std::printf(
        "events %d, tests %d, compared %d (|clearance| >= 0.25), near contact %d, "
        "disagreements %d, GL errors %d, resident %ld kB after 100 events, %ld kB at "
        "the end (%+ld kB)\n",
        events, TestCount, compared, nearContact, disagreements, glErrors, residentAt100,
        residentEnd, residentEnd - residentAt100);
    const bool ok = disagreements == 0 && glErrors == 0 &&
                    (events < 1000 || residentEnd - residentAt100 <= 2048);
    std::printf(ok ? "soak passed\n" : "soak FAILED\n");
    return ok ? 0 : 1;
}
