// The text the driver compiles for a shader file: the common GLSL of its stage joined in, so
// that helpers, host inputs and constants that several shaders share are written once.
#pragma once

#include <string>

// Where the common source of a stage (a GLenum such as GL_VERTEX_SHADER) lives:
// "shaders/common/vertex.glsl" or "shaders/common/fragment.glsl", taken in ShaderDataDir.
// No GL header is needed here, so that code built against another GL's headers (an OpenGL ES
// context of its own) can join sources too.
std::string CommonShaderPath(unsigned int stage);

// Shader files carry no #version: every one is compiled as GLSL 3.30 core on the desktop and
// as GLSL ES 3.00 on OpenGL ES and WebGL 2, which share the language the shaders are
// written in.
std::string ShaderVersionLine(bool es);
// The precision statements ES needs before any code (none on the desktop).
std::string ShaderPrecision(bool es);

// The version line, the file's leading #extension lines (which must precede all code), the
// precision statements, the defines (what the context decides, as "#define" lines), the
// common source, then the rest of the file. #line directives keep
// the driver's line numbers those of each file: source string 0 is the shader file, 1 the
// common source.
std::string JoinShaderSource(const std::string& file, const std::string& common, bool es,
                             const std::string& defines = "");
