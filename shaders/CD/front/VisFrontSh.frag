// Capture pass 1: the depth test keeps the nearest or farthest splat; red = its depth.
layout(location = 0) out vec4 out_color;

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    gl_FragDepth = depth / DEPTH_RANGE;
    out_color = vec4(depth, 1.0, 0.0, 0.0);
}
