#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    if (version == nullptr) return false;
    // "OpenGL ES 3.0 ..." on ES and WebGL, "3.3 ..." on the desktop.
    const char* es = "OpenGL ES ";
    if (std::strncmp(version, es, std::strlen(es)) == 0) version += std::strlen(es);
    return std::sscanf(version, "%d.%d", major, minor) == 2;
}

static bool Offers(const char* extension) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (name != nullptr && std::strcmp(name, extension) == 0) return true;
    }
    return false;
}

// The one GL path is what OpenGL 3.3 core and ES 3.0 share; the float layers need drawing into
// and blending on ES as well, which two extensions give. Without them a pass would draw
// nothing, or call through a null pointer, so this is the check start-up makes first.
static void RequireGL33(GLenum glewStatus) {
    int major = 0;
    int minor = 0;
    const bool known = ReadGLVersion(&major, &minor);
    const bool es = GlesContext;
    const int needMinor = es ? 0 : 3;
    std::string missing;
    if (known && es) {
        for (const char* extension : {"GL_EXT_color_buffer_float", "GL_EXT_float_blend"}) {
            if (!Offers(extension)) missing += std::string(" ") + extension;
        }
    }
    if (glewStatus == GLEW_OK && known && (major > 3 || (major == 3 && minor >= needMinor)) &&
        missing.empty())
        return;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::printf(
        "layercd needs OpenGL 3.3 or OpenGL ES 3.0 with EXT_color_buffer_float and "
        "EXT_float_blend; found %s%s%s%s\n",
        version != nullptr ? version : "no OpenGL version", missing.empty() ? "" : ", without",
        missing.c_str(), glewStatus == GLEW_OK ? "" : " (GLEW could not load the entry points)");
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
    const GLenum glewStatus = glewInit();
    // GLEW's experimental loader may leave an enum error of its own probing behind.
    while (glGetError() != GL_NO_ERROR) {
    }
    DetectContextProfile();
    RequireGL33(glewStatus);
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
