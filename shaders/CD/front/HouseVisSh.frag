// House capture pass 1: both extremes at once, by blending (red takes the least, alpha the
// largest): red = the nearest ball's depth, alpha = the farthest's. Cleared to HOUSE_EMPTY.
layout(location = 0) out vec4 out_color;

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    out_color = vec4(depth, 0.0, 0.0, depth);
}
