// A capture layer of the faces in one pass: the depth test keeps the nearest or farthest face,
// whose ray distance is both the extreme and the surface's depth (r = b), g = 1, a = 0.
layout(location = 0) out vec4 out_color;
in vec3 eye_point;

void main() {
    float depth = length(eye_point);
    gl_FragDepth = depth / DEPTH_RANGE;
    out_color = vec4(depth, 1.0, depth, 0.0);
}
