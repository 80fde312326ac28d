#version 130
// Capture pass 1: the depth test keeps the nearest or farthest splat; red = its depth.

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    gl_FragDepth = depth / DEPTH_RANGE;
    gl_FragData[0] = vec4(depth, 1.0, 0.0, 0.0);
}
