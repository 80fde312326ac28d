#include "render/text.h"

#include <vector>

#include "render/font_9x15.h"
#include "render/programs.h"
#include "render/render_state.h"

GLuint TextProgram = 0;

// TextSh.vert's layout location of a corner's font texel; the corner itself is on
// AttribPosition like every other program's.
constexpr GLuint AttribGlyphTexel = 1;
constexpr int CornersPerChar = 6;   // two triangles
constexpr int FloatsPerCorner = 4;  // window x, y; font texel s, t

// The font texture, the text's vertex array and its buffer: made by the first DrawWindowText
// (a program that never draws text never makes them) and written only here.
static GLuint FontTexture = 0;
static GLuint TextVao = 0;
static GLuint TextVbo = 0;

// The glyphs side by side in one row of cells, R8 (ink 255), texel row 0 the cell's bottom.
static void CreateFontTexture() {
    const int width = FontGlyphCount * FontCellWidth;
    std::vector<unsigned char> texels(static_cast<size_t>(width) * FontCellHeight, 0);
    for (int g = 0; g < FontGlyphCount; ++g) {
        for (int r = 0; r < FontCellHeight; ++r) {
            for (int c = 0; c < FontCellWidth; ++c) {
                const int t = FontCellHeight - 1 - r;
                const bool ink = FontInk(static_cast<unsigned char>(FontFirstChar + g), c, r);
                texels[static_cast<size_t>(t) * width + g * FontCellWidth + c] = ink ? 255 : 0;
            }
        }
    }
    glGenTextures(1, &FontTexture);
    glActiveTexture(GL_TEXTURE0 + TextUnit);
    glBindTexture(GL_TEXTURE_2D, FontTexture);
    // texelFetch ignores filtering, but a texture that asks for mipmaps it lacks is incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows of 855 bytes: the upload reads them unpadded, then the default returns.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, FontCellHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
}

static void CreateTextBuffers() {
    glGenVertexArrays(1, &TextVao);
    glBindVertexArray(TextVao);
    glGenBuffers(1, &TextVbo);
    glBindBuffer(GL_ARRAY_BUFFER, TextVbo);
    const GLsizei stride = FloatsPerCorner * sizeof(float);
    glVertexAttribPointer(AttribPosition, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(AttribPosition);
    glVertexAttribPointer(AttribGlyphTexel, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(AttribGlyphTexel);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

// Two triangles per printable character, corners on pixel edges; blanks and characters the
// font lacks add none.
static std::vector<float> TextCorners(const std::string& text, int x, int baseline) {
    std::vector<float> corners;
    corners.reserve(text.size() * CornersPerChar * FloatsPerCorner);
    const float bottom = static_cast<float>(baseline - FontDescent);
    const float top = bottom + FontCellHeight;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == ' ' || ch < FontFirstChar || ch > FontLastChar) continue;
        const float left = static_cast<float>(x + static_cast<int>(i) * FontCellWidth);
        const float right = left + FontCellWidth;
        const float s0 = static_cast<float>((ch - FontFirstChar) * FontCellWidth);
        const float s1 = s0 + FontCellWidth;
        const float t1 = static_cast<float>(FontCellHeight);
        const float quad[CornersPerChar][FloatsPerCorner] = {
            {left, bottom, s0, 0.0f}, {right, bottom, s1, 0.0f}, {right, top, s1, t1},
            {left, bottom, s0, 0.0f}, {right, top, s1, t1},      {left, top, s0, t1}};
        for (const auto& corner : quad) corners.insert(corners.end(), corner, corner + 4);
    }
    return corners;
}

void DrawWindowText(const std::string& text, int x, int baseline, const float rgb[3]) {
    if (FontTexture == 0) CreateFontTexture();
    if (TextVao == 0) CreateTextBuffers();
    const std::vector<float> corners = TextCorners(text, x, baseline);
    if (corners.empty()) return;

    SelectProgram(TextProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, WindowWidth, WindowHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0 + TextUnit);
    glBindTexture(GL_TEXTURE_2D, FontTexture);
    glActiveTexture(GL_TEXTURE0);
    SetUniformInt("Font", TextUnit);
    SetUniformInt("WindowWidth", WindowWidth);
    SetUniformInt("WindowHeight", WindowHeight);
    glUniform3f(UniformLocation("TextColor"), rgb[0], rgb[1], rgb[2]);

    glBindVertexArray(TextVao);
    glBindBuffer(GL_ARRAY_BUFFER, TextVbo);
    // A fresh store each draw: the text changes from frame to frame and is a few kilobytes.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)),
                 corners.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners.size() / FloatsPerCorner));
    glBindVertexArray(0);
    SelectProgram(0);
}
