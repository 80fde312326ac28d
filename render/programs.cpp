#include "render/programs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/model_state.h"
#include "render/layers_inset.h"
#include "render/render_state.h"
#include "render/shader_source.h"
#include "render/text.h"

void SelectProgram(GLuint program) {
    ActiveProgram = program;
    glUseProgram(program);
}

// Locations never change after a link, so each is asked of the driver once per program.
// Written only here; a handle that LoadProgram links anew starts with no entries.
static std::unordered_map<GLuint, std::unordered_map<std::string, GLint>> UniformLocations;

GLint UniformLocation(const char* name) {
    auto& locations = UniformLocations[ActiveProgram];
    const auto found = locations.find(name);
    if (found != locations.end()) return found->second;
    const GLint location = glGetUniformLocation(ActiveProgram, name);
    locations.emplace(name, location);
    return location;
}

void SetUniformInt(const char* name, int value) {
    glUniform1i(UniformLocation(name), value);
}

void SetUniformFloat(const char* name, float value) {
    glUniform1f(UniformLocation(name), value);
}

// Only a regular file has a length: seeking to the end of a directory gives a huge offset, and
// opening a pipe would wait for a writer. -1 for anything else, like a missing file.
static long RegularFileLength(const char* path) {
    long length = -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd >= 0) {
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            length = static_cast<long>(lseek(fd, 0, SEEK_END));
        }
        close(fd);
    }
    return length;
}

// Why ReadTextFile gave no text for path.
static std::string TextFileProblem(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::string("cannot open: ") + std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return std::string("cannot open: ") + std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode)) return "cannot open: not a regular file";
    if (info.st_size == 0) return "the file is empty";
    if (access(path.c_str(), R_OK) != 0) return std::string("cannot open: ") + std::strerror(errno);
    return "cannot read";
}

char* ReadTextFile(const char* path) {
    if (path == nullptr) return nullptr;
    const long length = RegularFileLength(path);
    if (length < 0) return nullptr;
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
        std::fprintf(stderr, "%s: missing or empty shader file (%s)\n", path.c_str(),
                     TextFileProblem(path).c_str());
        return;
    }
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    GLint stage = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &stage);
    std::fprintf(stderr, "%s: compile failed (in the log, source 0 is this file, 1 is %s)\n%s\n",
                 path.c_str(), CommonShaderPath(static_cast<GLenum>(stage)).c_str(), log.data());
}

// The text the driver compiles for one shader file: its stage's common source joined in. A
// missing file stays empty, so that it fails to compile and is reported as missing.
static std::string ShaderText(GLenum stage, const char* source) {
    if (source == nullptr) return "";
    const std::string commonPath = CommonShaderPath(stage);
    char* common = ReadTextFile(commonPath.c_str());
    if (common == nullptr)
        std::fprintf(stderr, "%s: missing or empty shader file (%s)\n", commonPath.c_str(),
                     TextFileProblem(commonPath).c_str());
    std::string text = JoinShaderSource(source, common != nullptr ? common : "", GlesContext,
                                        "#define MARK_TARGETS " + std::to_string(MarkTargets));
    delete[] common;
    return text;
}

static bool ReportProgram(GLuint program, const std::string& name) {
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::fprintf(stderr, "%s: link failed\n%s\n", name.c_str(), log.data());
    return false;
}

std::vector<std::string> FailedPrograms;
std::vector<LoadedProgram> LoadedPrograms;

bool LoadProgram(const char* name, const char* directory, GLuint* handle) {
    GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    const std::string stem = ShaderDataDir + ShaderRoot + directory + name;
    const std::string vertexPath = stem + "Sh.vert";
    const std::string fragmentPath = stem + "Sh.frag";
    char* vertexSource = ReadTextFile(vertexPath.c_str());
    char* fragmentSource = ReadTextFile(fragmentPath.c_str());
    // A missing file gives an empty text (a null source would crash some drivers inside
    // glShaderSource), which fails to compile and is reported below.
    const std::string vertexJoined = ShaderText(GL_VERTEX_SHADER, vertexSource);
    const std::string fragmentJoined = ShaderText(GL_FRAGMENT_SHADER, fragmentSource);
    const char* vertexText = vertexJoined.c_str();
    const char* fragmentText = fragmentJoined.c_str();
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
    // Every program finds a stream at the same place, so binding a model looks nothing up.
    glBindAttribLocation(*handle, AttribPosition, "in_position");
    glBindAttribLocation(*handle, AttribColor, "color");
    glBindAttribLocation(*handle, AttribNormal, "nvec");
    glBindAttribLocation(*handle, AttribSplatRadius, "SplatRad");
    glBindAttribLocation(*handle, AttribLodRank, "LodRank");
    glLinkProgram(*handle);
    UniformLocations.erase(*handle);
    // The shaders can be deleted now: the program keeps what it linked.
    glDetachShader(*handle, vertexShader);
    glDetachShader(*handle, fragmentShader);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    const bool linked = ReportProgram(*handle, stem);
    if (!linked) FailedPrograms.push_back(stem);
    return linked;
}

// LoadProgram for the program set, which LoadedPrograms lists.
static void LoadBuiltProgram(const char* name, const char* directory, GLuint* handle) {
    LoadProgram(name, directory, handle);
    LoadedPrograms.push_back({ShaderDataDir + ShaderRoot + directory + name, handle});
}

void BuildPrograms() {
    FailedPrograms.clear();
    LoadedPrograms.clear();
    LoadBuiltProgram("Checker", "CD/checkers/", &CheckerProgram);
    LoadBuiltProgram("Distance", "CD/checkers/", &DistanceProgram);
    LoadBuiltProgram("Penetration", "CD/depth/", &PenetrationProgram);
    LoadBuiltProgram("VisFront", "CD/front/", &VisFrontProgram);
    LoadBuiltProgram("BlenderFront", "CD/front/", &BlenderFrontProgram);
    LoadBuiltProgram("NormalizerFront", "CD/front/", &NormalizerFrontProgram);
    LoadBuiltProgram("HouseVis", "CD/front/", &HouseVisProgram);
    LoadBuiltProgram("HouseBlend", "CD/front/", &HouseBlendProgram);
    LoadBuiltProgram("VisFull", "CD/full/", &VisFullProgram);
    LoadBuiltProgram("LyrFull", "CD/full/", &LyrFullProgram);
    LoadBuiltProgram("CtrFull", "CD/full/", &CtrFullProgram);
    LoadBuiltProgram("BackFull", "CD/full/", &BackFullProgram);
    LoadBuiltProgram("BlenderFull", "CD/full/", &BlenderFullProgram);
    LoadBuiltProgram("NormalizerFull", "CD/full/", &NormalizerFullProgram);
    LoadBuiltProgram("Vis2Full", "CD/full/", &Vis2FullProgram);
    LoadBuiltProgram("PeelChecker", "CD/full/", &PeelCheckerProgram);
    LoadBuiltProgram("Vis", "Render/HH/", &HHVisProgram);
    LoadBuiltProgram("Blnd", "Render/HH/", &HHBlndProgram);
    LoadBuiltProgram("Nrm", "Render/HH/", &HHNrmProgram);
    LoadBuiltProgram("Vis", "Render/Eleph/", &ElephVisProgram);
    LoadBuiltProgram("Blnd", "Render/Eleph/", &ElephBlndProgram);
    LoadBuiltProgram("Nrm", "Render/Eleph/", &ElephNrmProgram);
    LoadBuiltProgram("Mesh", "Render/Eleph/", &ElephMeshProgram);
    LoadBuiltProgram("Mrg", "Render/", &MrgProgram);
    LoadBuiltProgram("KeepLyr", "CD/front/", &KeepLyrProgram);
    LoadBuiltProgram("RestoreLyr", "CD/front/", &RestoreLyrProgram);
    LoadBuiltProgram("VisMesh", "CD/front/", &VisMeshProgram);
    LoadBuiltProgram("MeshFull", "CD/full/", &MeshFullProgram);
    LoadBuiltProgram("Text", "Render/", &TextProgram);
    LoadBuiltProgram("Inset", "Render/", &InsetProgram);
}

void SetRatioUniform() {
    // Every program that compares depths of the two models reads the one tolerance.
    const GLuint programs[] = {HouseBlendProgram, VisFullProgram, DistanceProgram,
                               PeelCheckerProgram, CheckerProgram};
    for (GLuint program : programs) {
        SelectProgram(program);
        SetUniformFloat("ratio", CheckerRatio);
    }
}

static void SetTargetSize(const GLuint* programs, int count, int width, int height) {
    for (int i = 0; i < count; ++i) {
        SelectProgram(programs[i]);
        SetUniformInt("WidthV", width);
        SetUniformInt("HeightV", height);
        SetUniformInt("WidthF", width);
        SetUniformInt("HeightF", height);
        SetUniformFloat("PointSizeMax", PointSizeLimit);
    }
}

void SetSizeUniforms() {
    const GLuint collision[] = {HouseVisProgram,     HouseBlendProgram, VisFrontProgram,
                                BlenderFrontProgram, VisFullProgram,    Vis2FullProgram,
                                LyrFullProgram,      BackFullProgram,   BlenderFullProgram};
    const GLuint display[] = {HHVisProgram, HHBlndProgram, ElephVisProgram, ElephBlndProgram};
    SetTargetSize(collision, 9, CollisionLayerWidth, CollisionLayerHeight);
    SetTargetSize(display, 4, LayerWidth, LayerHeight);
    SelectProgram(0);
}
