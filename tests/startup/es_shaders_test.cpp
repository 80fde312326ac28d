// Every shader pair of the program, joined as the loader joins it for OpenGL ES, compiled and
// linked in a real OpenGL ES 3.0 context (Mesa's, through EGL without a window). The desktop
// tests run the same sources as GLSL 3.30 core; this one catches what ES alone refuses:
// implicit conversions, missing precision, outputs past the draw-buffer minimum, built-ins
// that ES lacks.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/shader_source.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An ES 3.0 context current on this thread, or a reason why there is none.
struct EsContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::string problem;

    EsContext() {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            problem = "no eglGetPlatformDisplayEXT";
            return;
        }
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            problem = "no surfaceless EGL display";
            return;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
            problem = "no ES 3 configuration";
            return;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION,
                                            0, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            problem = "no ES 3.0 context";
        }
    }
    ~EsContext() {
        if (display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        eglTerminate(display);
    }
};

// The compile log of the stage, empty when it compiled.
std::string Compile(GLuint shader, const std::string& text) {
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return "";
    char log[4096] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    return std::string("compile failed: ") + log;
}

// "" when the pair compiles and links as GLSL ES 3.00, else what the driver said.
std::string BuildEsProgram(const fs::path& vertexFile, const fs::path& fragmentFile,
                           int markTargets) {
    const std::string defines = "#define MARK_TARGETS " + std::to_string(markTargets);
    const fs::path common = fs::path("shaders") / "common";
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    std::string problem = Compile(
        vertex, JoinShaderSource(Slurp(vertexFile), Slurp(common / "vertex.glsl"), true, defines));
    if (problem.empty()) {
        problem = Compile(
            fragment,
            JoinShaderSource(Slurp(fragmentFile), Slurp(common / "fragment.glsl"), true, defines));
    }
    const GLuint program = glCreateProgram();
    if (problem.empty()) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[4096] = "";
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            problem = std::string("link failed: ") + log;
        }
    }
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return problem;
}

// Every "<name>Sh.vert" under shaders/ with its "<name>Sh.frag".
std::vector<fs::path> ShaderStems() {
    std::vector<fs::path> stems;
    for (const auto& entry : fs::recursive_directory_iterator("shaders")) {
        const std::string name = entry.path().filename().string();
        const std::string suffix = "Sh.vert";
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            stems.push_back(entry.path().parent_path() /
                            name.substr(0, name.size() - suffix.size()));
        }
    }
    return stems;
}

TEST(EsShaders, EveryProgramCompilesAndLinksAsGlslEs300) {
    EsContext es;
    ASSERT_EQ(es.problem, "") << "Mesa's EGL (libegl-dev, libgles-dev) gives every machine one";
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_EQ(version.rfind("OpenGL ES", 0), 0u) << version;
    const std::vector<fs::path> stems = ShaderStems();
    ASSERT_GE(stems.size(), 20u) << "run from the test data directory, beside shaders/";
    // Four draw buffers is all ES promises; eight is what the desktop drivers here offer.
    for (int markTargets : {4, 8}) {
        for (const fs::path& stem : stems) {
            const fs::path vertex = stem.string() + "Sh.vert";
            const fs::path fragment = stem.string() + "Sh.frag";
            ASSERT_TRUE(fs::exists(fragment)) << fragment;
            EXPECT_EQ(BuildEsProgram(vertex, fragment, markTargets), "")
                << stem << " with " << markTargets << " mark targets";
        }
    }
}

}  // namespace
