// Text, vertex stage: a corner of a glyph's cell from window pixels to clip space, with the
// font texel at that corner.
uniform int WindowWidth;  // the viewport, in pixels
uniform int WindowHeight;
// The cell corner is in_position.xy; its texel coordinate comes on location 1 (text.cpp).
layout(location = 1) in vec2 glyph_texel;
out vec2 font_texel;

void main() {
    vec2 window = vec2(float(WindowWidth), float(WindowHeight));
    gl_Position = vec4(2.0 * in_position.xy / window - 1.0, 0.0, 1.0);
    font_texel = glyph_texel;
}
