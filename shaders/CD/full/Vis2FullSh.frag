// House-only peel pass 1: nearest fragment behind PrevLyr; red = its depth, g = 1.
layout(location = 0) out vec4 out_color;
uniform int UseTexture;     // 1 after the first peel: PrevLyr holds the previous layer
uniform sampler2D PrevLyr;  // the house's previous finished layer

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    if (UseTexture == 1) {
        // Only what lies strictly behind the previous layer's far side: every walk ends.
        vec4 previous = texelFetch(PrevLyr, pixel, 0);
        if (previous.g < 0.5 || depth <= max(previous.r, previous.b) + DepthSlack(depth)) discard;
    }
    gl_FragDepth = depth / DEPTH_RANGE;
    out_color = vec4(depth, 1.0, 0.0, 0.0);
}
