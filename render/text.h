// Text in the window, drawn by a program from a font texture (the 9x15 glyphs of
// font_9x15.h), so that it draws alike in a core profile, OpenGL ES and WebGL: one quad per
// character, each texel of its glyph either written in the text's colour or left alone.
#pragma once

#include <GL/glew.h>

#include <string>

// The text program (shaders/Render/TextSh.*). Written by BuildPrograms only.
extern GLuint TextProgram;

// The font texture's unit: no pass binds or reads it, so a pass never sees the font and the
// font is never replaced under the text.
constexpr int TextUnit = 14;

// Draws text into framebuffer 0 (the full window viewport, WindowWidth x WindowHeight), in
// colour rgb: the first character's cell has its left edge at window pixel column x and its
// baseline at row baseline (rows counted from the bottom, as GL does; FontDescent rows of
// the cell lie below it), and each next character lies one FontCellWidth to the right.
// Characters outside printable ASCII leave their cell blank. Depth test, blending and
// scissor are off for the draw; afterwards program 0 is current, no vertex array is bound,
// unit 0 is the active texture unit, and only TextUnit holds the font texture. A text without
// ink (empty, blanks) draws nothing and changes no state.
void DrawWindowText(const std::string& text, int x, int baseline, const float rgb[3]);
