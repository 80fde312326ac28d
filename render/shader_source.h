// The text the driver compiles for a shader file: the common GLSL of its stage joined in, so
// that helpers, host inputs and constants that several shaders share are written once.
#pragma once

#include <GL/glew.h>

#include <string>

// Where the common source of a stage lives: "shaders/common/vertex.glsl" or
// "shaders/common/fragment.glsl", taken in ShaderDataDir.
std::string CommonShaderPath(GLenum stage);

// The file's leading #version and #extension lines (which must precede all code), then the
// common source, then the rest of the file. #line directives keep the driver's line numbers
// those of each file: source string 0 is the shader file, 1 the common source.
std::string JoinShaderSource(const std::string& file, const std::string& common);
