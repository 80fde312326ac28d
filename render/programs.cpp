#include "render/programs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/model_state.h"
#include "render/render_state.h"

void SelectProgram(GLuint program) {
    ActiveProgram = program;
    glUseProgram(program);
}

void SetUniformInt(const char* name, int value) {
    glUniform1i(glGetUniformLocation(ActiveProgram, name), value);
}

char* ReadTextFile(const char* path) {
    if (path == nullptr) return nullptr;
    long length = -1;
    int fd = open(path, O_RDONLY);
    if (fd >= 0) {
        length = static_cast<long>(lseek(fd, 0, SEEK_END));
        close(fd);
    }
    FILE* stream = std::fopen(path, "rt");
    if (stream == nullptr) return nullptr;
    char* text = nullptr;
    if (length >= 1) {
        text = new char[length + 1];
        size_t got = std::fread(text, 1, static_cast<size_t>(length), stream);
        text[got] = '\0';
    }
    std::fclose(stream);
    return text;
}

// Compile and link problems are the first thing a shader author needs to see, so they are
// printed with the file they came from; the program handle is kept either way.
static void ReportShader(GLuint shader, const std::string& path, const char* source) {
    if (source == nullptr) {
        std::fprintf(stderr, "%s: missing or empty shader file\n", path.c_str());
        return;
    }
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::fprintf(stderr, "%s: compile failed\n%s\n", path.c_str(), log.data());
}

static void ReportProgram(GLuint program, const std::string& name) {
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::fprintf(stderr, "%s: link failed\n%s\n", name.c_str(), log.data());
}

void LoadProgram(const char* name, const char* directory, GLuint* handle) {
    GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    const std::string stem = std::string(ShaderRoot) + directory + name;
    const std::string vertexPath = stem + "Sh.vert";
    const std::string fragmentPath = stem + "Sh.frag";
    char* vertexSource = ReadTextFile(vertexPath.c_str());
    char* fragmentSource = ReadTextFile(fragmentPath.c_str());
    // A null source would crash some drivers inside glShaderSource; an empty string
    // simply fails to compile, which is reported below.
    const char* vertexText = vertexSource != nullptr ? vertexSource : "";
    const char* fragmentText = fragmentSource != nullptr ? fragmentSource : "";
    glShaderSource(vertexShader, 1, &vertexText, nullptr);
    glShaderSource(fragmentShader, 1, &fragmentText, nullptr);
    glCompileShader(vertexShader);
    glCompileShader(fragmentShader);
    ReportShader(vertexShader, vertexPath, vertexSource);
    ReportShader(fragmentShader, fragmentPath, fragmentSource);
    delete[] vertexSource;
    delete[] fragmentSource;
    *handle = glCreateProgram();
    glAttachShader(*handle, vertexShader);
    glAttachShader(*handle, fragmentShader);
    glLinkProgram(*handle);
    ReportProgram(*handle, stem);
}

void BuildPrograms() {
    LoadProgram("Checker", "CD/checkers/", &CheckerProgram);
    LoadProgram("Rejector", "CD/checkers/", &RejectorProgram);
    LoadProgram("Distance", "CD/checkers/", &DistanceProgram);
    LoadProgram("FrontBack", "CD/checkers/", &FrontBackProgram);
    LoadProgram("VisFront", "CD/front/", &VisFrontProgram);
    LoadProgram("BlenderFront", "CD/front/", &BlenderFrontProgram);
    LoadProgram("NormalizerFront", "CD/front/", &NormalizerFrontProgram);
    LoadProgram("VisFull", "CD/full/", &VisFullProgram);
    LoadProgram("LyrFull", "CD/full/", &LyrFullProgram);
    LoadProgram("CtrFull", "CD/full/", &CtrFullProgram);
    LoadProgram("BackFull", "CD/full/", &BackFullProgram);
    LoadProgram("BlenderFull", "CD/full/", &BlenderFullProgram);
    LoadProgram("NormalizerFull", "CD/full/", &NormalizerFullProgram);
    LoadProgram("Vis2Full", "CD/full/", &Vis2FullProgram);
    LoadProgram("Vis", "Render/HH/", &HHVisProgram);
    LoadProgram("Blnd", "Render/HH/", &HHBlndProgram);
    LoadProgram("Nrm", "Render/HH/", &HHNrmProgram);
    LoadProgram("Vis", "Render/Eleph/", &ElephVisProgram);
    LoadProgram("Blnd", "Render/Eleph/", &ElephBlndProgram);
    LoadProgram("Nrm", "Render/Eleph/", &ElephNrmProgram);
    LoadProgram("Mesh", "Render/Eleph/", &ElephMeshProgram);
    LoadProgram("Mrg", "Render/", &MrgProgram);
}

void SetRatioUniform() {
    const GLuint programs[] = {DistanceProgram, RejectorProgram, CheckerProgram};
    for (GLuint program : programs) {
        SelectProgram(program);
        glUniform1f(glGetUniformLocation(ActiveProgram, "ratio"), CheckerRatio);
    }
}

void SetSizeUniforms() {
    const int width = LayerWidth;
    const int height = LayerHeight;
    const GLuint programs[] = {FrontBackProgram, VisFrontProgram,    BlenderFrontProgram,
                               VisFullProgram,   Vis2FullProgram,    LyrFullProgram,
                               BackFullProgram,  BlenderFullProgram, HHVisProgram,
                               HHBlndProgram,    ElephVisProgram,    ElephBlndProgram};
    for (GLuint program : programs) {
        SelectProgram(program);
        SetUniformInt("WidthV", width);
        SetUniformInt("HeightV", height);
        SetUniformInt("WidthF", width);
        SetUniformInt("HeightF", height);
    }
    SelectProgram(0);
}
