// House capture pass 2: the sums (w*depth, w, w*extreme) of the balls within BLEND_WINDOW
// behind each extreme of pass 1 (Extremes): the nearest surface's into the first target, the
// farthest's into the second. Every ball also goes to the front-back test in the third (the
// checks' target): green 1 when it lies within "ratio" of the elephant's depth span here, blue
// 1 for every ball, which proves the pass drew. All three are added up.
layout(location = 0) out vec4 out_color0;
layout(location = 1) out vec4 out_color1;
layout(location = 2) out vec4 out_color2;
uniform sampler2D Extremes;

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    vec4 extremes = texelFetch(Extremes, ivec2(gl_FragCoord.xy), 0);
    float w = 1.0 - 0.9 * closeness;
    out_color0 = WithinBlendWindow(depth - extremes.r, depth)
                         ? vec4(w * depth, w, w * extremes.r, 0.0) : vec4(0.0);
    out_color1 = WithinBlendWindow(extremes.a - depth, depth)
                         ? vec4(w * depth, w, w * extremes.a, 0.0) : vec4(0.0);
    out_color2 = vec4(0.0, WithinElephantSpan(depth, ivec2(gl_FragCoord.xy)) ? 1.0 : 0.0,
                          1.0, 0.0);
}
