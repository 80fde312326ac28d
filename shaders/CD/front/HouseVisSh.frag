#version 130
// House capture pass 1: both extremes at once, by blending (red takes the least, alpha the
// largest): red = the nearest ball's depth, alpha = the farthest's. Cleared to HOUSE_EMPTY.

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    gl_FragData[0] = vec4(depth, 0.0, 0.0, depth);
}
