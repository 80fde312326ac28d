#version 130
// Layers: r,b = depth slab [min(r,b), max(r,b)] along the pixel ray in world units, g = 1 covered / 0 empty, a >= 1.5 marks "inside the other model", else the slab's mean facing (-1 = towards the eye).
// House-only peel pass 1: nearest fragment behind PrevLyr; red = its depth, g = 1.
const float DEPTH_RANGE = 256.0;  // gl_FragDepth = ray distance / DEPTH_RANGE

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
uniform int UseTexture;
uniform sampler2D PrevLyr;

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
    gl_FragData[0] = vec4(depth, 1.0, 0.0, 0.0);
}
