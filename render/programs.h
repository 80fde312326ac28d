// The GPU program set: building the programs from their shader files, making one
// current, and the uniforms that never change after start-up.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

// Stores the program in ActiveProgram and makes it current; the only way programs change.
void SelectProgram(GLuint program);

// The whole file as a NUL-terminated heap buffer (caller frees with delete[]), or null when
// the file is missing, unreadable, empty or not a regular file (a directory, a pipe).
char* ReadTextFile(const char* path);

// Where every program finds the model streams (bound before each link).
constexpr GLuint AttribPosition = 0;     // "in_position"
constexpr GLuint AttribColor = 1;        // "color"
constexpr GLuint AttribNormal = 2;       // "nvec"
constexpr GLuint AttribSplatRadius = 3;  // "SplatRad"
constexpr GLuint AttribLodRank = 5;      // "LodRank": the house's level of detail (house_lod.h)

// Builds ShaderDataDir + "shaders/" + directory + name + "Sh.vert"/"Sh.frag", each with its
// stage's common source joined in (JoinShaderSource), into one program stored in *handle.
// Compile and link failures are reported on standard error, and the program's path stem is
// added to FailedPrograms; returns whether it linked.
bool LoadProgram(const char* name, const char* directory, GLuint* handle);

// Path stems of the programs that failed to link since BuildPrograms began (written by
// LoadProgram; BuildPrograms clears it).
extern std::vector<std::string> FailedPrograms;
// The program set BuildPrograms made, linked or not, in load order: each program's path stem
// (ShaderDataDir + "shaders/CD/checkers/Checker") and the global that holds its handle
// (&CheckerProgram). For whatever must reach every program of the set.
struct LoadedProgram {
    std::string stem;
    GLuint* handle;
};
extern std::vector<LoadedProgram> LoadedPrograms;

// The LoadProgram calls in build order.
void BuildPrograms();

// "ratio" = CheckerRatio in every program that reads the depth tolerance: HouseBlendProgram,
// VisFullProgram, DistanceProgram, PeelCheckerProgram, CheckerProgram (left current).
void SetRatioUniform();

// "WidthV", "HeightV", "WidthF", "HeightF" in the model-drawing programs that need them: the
// collision layer size in the programs that draw collision layers, the layer size in those
// that draw the display's; and "PointSizeMax" = PointSizeLimit in all of them, so that a plain
// point draw draws every splat a point can hold (the model draws set it again, in case a test
// lowered it); then no program is current.
void SetSizeUniforms();

// The location of a uniform of ActiveProgram, asked of the driver once per program and name.
GLint UniformLocation(const char* name);
// Set a uniform of ActiveProgram by name (an integer or sampler, a float).
void SetUniformInt(const char* name, int value);
void SetUniformFloat(const char* name, float value);
