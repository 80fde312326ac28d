#version 130
#extension GL_ARB_explicit_attrib_location : enable
// Layers: r,b = depth slab [min(r,b), max(r,b)] along the pixel ray in world units, g = 1 covered / 0 empty, a >= 1.5 marks "inside the other model", else the slab's mean facing (-1 = towards the eye).
// Peel pass 2: out_color sets bit floor((depth - near) / MARK_STEP) of 128, OR-merged per pixel.
const float MARK_STEP = 0.025;  // world units of depth per bit

uniform mat4 projection_matrix;
uniform int WidthF;
uniform int HeightF;
flat in vec3 splat_centre;
flat in float splat_radius;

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
uniform sampler2D FrontLyr;
#ifdef GL_ARB_explicit_attrib_location
layout(location = 0) out uvec4 out_color;
#else
out uvec4 out_color;  // the only output, so colour number 0
#endif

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
