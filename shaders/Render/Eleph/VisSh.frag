// Elephant visibility, fragment stage: keeps the disc of the splat and writes layer 3 = (window depth pushed back by the depth band, 1 = covered); blue and alpha are masked.
// Splat size and depth band are applied in the vertex stage.
layout(location = 0) out vec4 out_color;
flat in float FrontDepth;

void main() {
    // Fragments beyond the layers (a window larger than the start size) have no texel.
    if (gl_FragCoord.x >= float(WidthF) || gl_FragCoord.y >= float(HeightF)) discard;
    vec2 offset = SplatSquareOffset();
    if (dot(offset, offset) > 1.0) discard;
    out_color = vec4(FrontDepth, 1.0, 0.0, 0.0);
}
