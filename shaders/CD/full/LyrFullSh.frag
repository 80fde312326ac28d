// Peel pass 2: out_color sets bit floor((depth - near) / MARK_STEP) of 128, OR-merged per pixel.

uniform sampler2D FrontLyr;
layout(location = 0) out uvec4 out_color;

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    vec4 near = texelFetch(FrontLyr, ivec2(gl_FragCoord.xy), 0);
    if (near.g < 0.5 || depth < near.r - DepthSlack(depth)) discard;
    int markIndex = int(max(depth - near.r, 0.0) / MARK_STEP);
    if (markIndex >= 128) discard;
    int word = markIndex / 32;
    uint bit = 1u << uint(markIndex - 32 * word);
    out_color = uvec4(word == 0 ? bit : 0u, word == 1 ? bit : 0u, word == 2 ? bit : 0u,
                      word == 3 ? bit : 0u);
}
