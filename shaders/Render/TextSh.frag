// Text: a pixel of a glyph's cell takes the text's colour where the font has ink and is left
// alone elsewhere (no blending: each pixel is either the text or what lay under it).
layout(location = 0) out vec4 out_color;
uniform sampler2D Font;  // one byte per texel (R8), the glyphs side by side, row 0 at the bottom
uniform vec3 TextColor;
in vec2 font_texel;

void main() {
    // Cell corners lie on pixel edges, so each pixel centre falls half a texel inside its
    // texel and the floor is exact.
    if (texelFetch(Font, ivec2(floor(font_texel)), 0).r < 0.5) discard;
    out_color = vec4(TextColor, 1.0);
}
