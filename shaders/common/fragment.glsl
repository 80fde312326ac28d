// Shared by every fragment shader. The loader compiles each shader file as its #version (and
// #extension) lines, then this file, then the rest of the shader file. What a program does
// not use, its linker drops.
//
// Collision layers (the RGBA32F layers that the capture and peel passes write and the
// checkers read), per pixel:
//   r, b  depth slab [min(r,b), max(r,b)] along the pixel ray, in world units;
//   g     1 covered, 0 empty;
//   a     >= 1.5 marks "inside the other model", else the slab's mean facing
//         (-1 = towards the eye).
// The counting layer (RGBA32UI) holds 128 bits per pixel, bit i = a fragment lies
// i * MARK_STEP to (i + 1) * MARK_STEP behind the layer's near side.

const float DEPTH_RANGE = 256.0;  // gl_FragDepth = ray distance / DEPTH_RANGE
const float MARK_STEP = 0.025;    // world units of depth per bit of the counting layer

// Depth tolerance in world units, the one setting for every check that asks whether two
// surfaces touch.
uniform float ratio;

uniform mat4 projection_matrix;
uniform int WidthF;  // render-target size in pixels
uniform int HeightF;
flat in vec3 splat_centre;   // eye space (ProjectSplatBall)
flat in float splat_radius;  // world units

// Unit eye-space ray through the centre of this pixel.
vec3 PixelRay() {
    vec2 ndc = gl_FragCoord.xy / vec2(float(WidthF), float(HeightF)) * 2.0 - 1.0;
    return normalize(vec3((ndc.x + projection_matrix[2][0]) / projection_matrix[0][0],
                          (ndc.y + projection_matrix[2][1]) / projection_matrix[1][1], -1.0));
}

// A splat is a ball: the ray meets it when it passes within the radius of the centre, and
// its depth is the ray distance of the point nearest the centre.
bool SplatDepth(vec3 ray, out float depth, out float closeness) {
    depth = dot(splat_centre, ray);
    vec3 offset = splat_centre - depth * ray;
    closeness = dot(offset, offset) / (splat_radius * splat_radius);
    return closeness <= 1.0;
}

// Slack for depths of the same fragment computed by two programs.
float DepthSlack(float depth) { return 1e-4 + 1e-5 * abs(depth); }
