// The GPU program set: building the 22 programs from their shader files, making one
// current, and the uniforms that never change after start-up.
#pragma once

#include <GL/glew.h>

// Stores the program in ActiveProgram and makes it current; the only way programs change.
void SelectProgram(GLuint program);

// The whole file as a NUL-terminated heap buffer (caller frees with delete[]), or null when
// the file is missing, unreadable, empty or not a regular file (a directory, a pipe).
char* ReadTextFile(const char* path);

// Builds ShaderDataDir + "shaders/" + directory + name + "Sh.vert"/"Sh.frag", each with its
// stage's common source joined in (JoinShaderSource), into one program stored in *handle.
// Compile and link failures are reported on standard error; start-up goes on.
void LoadProgram(const char* name, const char* directory, GLuint* handle);

// The 25 LoadProgram calls in build order.
void BuildPrograms();

// "ratio" = CheckerRatio in every program that reads the depth tolerance: FrontBackProgram,
// VisFullProgram, DistanceProgram, RejectorProgram, CheckerProgram (left current).
void SetRatioUniform();

// "WidthV", "HeightV", "WidthF", "HeightF" in the twelve model-drawing programs that need
// them: the collision layer size in the eight collision programs, the layer size in the four
// display programs; then no program is current.
void SetSizeUniforms();

// Sets an integer (or sampler) uniform of ActiveProgram, looked up by name now.
void SetUniformInt(const char* name, int value);
