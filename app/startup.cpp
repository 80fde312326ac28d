#include "app/startup.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/camera.h"
#include "render/collision_camera.h"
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

void InitScene() {
    if (LogEnabled) TimeLog.open(TimeLogPath, std::ios::out | std::ios::trunc);
    glewExperimental = GL_TRUE;
    RequireGL30(glewInit());
    glGenQueries(1, &OcclusionQuery);
    glClearColor(0.0f, 1.0f, 1.0f, 0.0f);
    glClearDepth(1.0);
    BuildPrograms();
    SetRatioUniform();
    CreateScreenQuad();
    CreateElephBuffers();
    PrepareHH();
    UploadHH();
    ReleaseHHHostArrays();
    FitCollisionCamera();  // the collision layers' size comes from the models
    SetSizeUniforms();
    CreateRenderTargets();
    DetectTextureBarrier();
    InitCamera();
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glEnable(GL_POINT_SPRITE);
    glEnable(GL_DEPTH_TEST);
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
