#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/collision_camera.h"
#include "render/gl_debug.h"
#include "render/pass.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/targets.h"

bool ReadGLVersion(int* major, int* minor) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr && std::sscanf(version, "%d.%d", major, minor) == 2;
}

// Without the 3.0 entry points every pass would call through null pointers, so this is the
// one check start-up makes.
static void RequireGL30(GLenum glewStatus) {
    int major = 0;
    int minor = 0;
    const bool known = ReadGLVersion(&major, &minor);
    if (glewStatus == GLEW_OK && known && major >= 3) return;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::printf("layercd needs OpenGL 3.0 or later; found %s%s\n",
                version != nullptr ? version : "no OpenGL version",
                glewStatus == GLEW_OK ? "" : " (GLEW could not load the entry points)");
    std::exit(1);
}

// Nothing may be drawn, let alone answered, with a program that did not link or a target the
// GL cannot draw into: start-up stops and names them.
static void RequirePrograms() {
    if (FailedPrograms.empty()) return;
    std::fprintf(
        stderr, "layercd cannot start: %zu GPU program(s) failed to build:", FailedPrograms.size());
    for (const std::string& stem : FailedPrograms) std::fprintf(stderr, " %s", stem.c_str());
    std::fprintf(stderr, "\n");
    std::exit(1);
}

static void RequireCompleteTargets() {
    const std::vector<std::string> incomplete = IncompleteRenderTargets();
    if (incomplete.empty()) return;
    std::fprintf(stderr, "layercd cannot start: render target(s) incomplete:");
    for (const std::string& name : incomplete) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    std::exit(1);
}

void InitScene() {
    if (LogEnabled) TimeLog.open(TimeLogPath, std::ios::out | std::ios::trunc);
    glewExperimental = GL_TRUE;
    RequireGL30(glewInit());
    // GLEW's experimental loader may leave an enum error of its own probing behind.
    while (glGetError() != GL_NO_ERROR) {
    }
    DetectContextProfile();
    DetectDrawLimits();  // before the uniforms that carry the limit
    EnableDebugOutput();
    glClearColor(0.0f, 1.0f, 1.0f, 0.0f);
    glClearDepth(1.0);
    BuildPrograms();
    RequirePrograms();
    SetRatioUniform();
    CreateScreenQuad();
    CreateElephBuffers();
    PrepareHH();
    UploadHH();
    ReleaseHHHostArrays();
    FitCollisionCamera();  // the collision layers' size comes from the models
    SetSizeUniforms();
    CreateRenderTargets();
    RequireCompleteTargets();
    DetectTextureBarrier();
    InitCamera();
    // Desktop GL takes point sizes from the vertex stage only when asked; ES always does and has
    // no such switch. No program reads a point's sprite coordinate: splats find their pixels'
    // places in their own squares.
    if (!GlesContext) glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_DEPTH_TEST);
    InitCollisionDetection();
    ForwardAxis[0] = 0.0f;
    ForwardAxis[1] = 0.0f;
    ForwardAxis[2] = 1.0f;
    ForwardAxis[3] = 0.0f;
}

void ReshapeWindow(int width, int height) {
    WindowWidth = width;
    WindowHeight = height;
    glViewport(0, 0, width, height);
}
